// SceneLoad: moves on to the scene at build position 1 as soon as it first runs,
// from whatever scene holds it.
#pragma once

#include "platform/core/Component.h"

namespace rc {
template <class T> class TypeBuilder;
}

class SceneLoad : public rc::Component {
  public:
    static constexpr int kNextScene = 1;

    void onFirstRun() override;

    static void describe(rc::TypeBuilder<SceneLoad>& t);
};
