// PickObjects: an object to be picked up or moved in the early levels.
//
// - collision enter: in level 3, touching the object named "Destroyer" destroys
//   the object that carries this component.
// - trigger enter: in level 1, reaching the object named "Final" advances the
//   scene's ProgressBar (looked up among active objects) with `Progress(100)`,
//   on every such entry.
// Other contacts and other levels do nothing. The level is Preferences' `Level`.
#pragma once

#include "platform/core/Component.h"

namespace rc {
template <class T> class TypeBuilder;
}

class PickObjects : public rc::Component {
  public:
    static constexpr const char* kDestroyerName = "Destroyer";
    static constexpr const char* kFinalName = "Final";
    static constexpr int kDestroyerLevel = 3;
    static constexpr int kFinalLevel = 1;
    static constexpr int kCompleteValue = 100;

    void onCollisionEnter(const rc::Contact& contact) override;
    void onTriggerEnter(const rc::Contact& contact) override;

    static void describe(rc::TypeBuilder<PickObjects>& t);
};
