// roadRoller: the road roller's effects. Every physics step: with a throttle
// input other than 0 on the vehicle of `player`, every element of
// `silencerParticles` (first to last) and then `sirenLights` show; otherwise
// they hide in the same order. No task logic.
//
// Scene contract (fields): "player" (with the VehicleController), "sirenLights"
// (object), "silencerParticles" (array of objects).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class roadRoller : public rc::Component {
  public:
    rc::Handle<rc::Object> player;
    rc::Handle<rc::Object> sirenLights;
    std::vector<rc::Handle<rc::Object>> silencerParticles;

    void fixedUpdate() override;

    static void describe(rc::TypeBuilder<roadRoller>& t);

  private:
    bool throttleReported_ = false;
    bool sirenReported_ = false;
    bool particleReported_ = false;
};
