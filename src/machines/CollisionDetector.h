// CollisionDetector: keeps raising an object named "UpComing" that stays in its
// trigger volume, once that object has come up to a local height of 8.
//
// - trigger stay (every physics step): an object named "UpComing" becomes
//   `upCommingObject` and `moveUp` turns true.
// - trigger exit: when that object leaves, `upCommingObject` is cleared and
//   `moveUp` turns false.
// - every frame: while `moveUp`, the object still exists and its local Y is 8 or
//   more, it moves along its own up axis by 10 units per game second.
//
// Scene contract: a trigger collider on the same object; no fields to set.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class CollisionDetector : public rc::Component {
  public:
    static constexpr const char* kRisingName = "UpComing";
    static constexpr float kStartHeight = 8.0f; ///< local Y from which the object is lifted
    static constexpr float kRiseSpeed = 10.0f;  ///< units per game second

    bool moveUp = false;
    rc::Handle<rc::Object> upCommingObject;

    void onTriggerStay(const rc::Contact& contact) override;
    void onTriggerExit(const rc::Contact& contact) override;
    void update() override;

    static void describe(rc::TypeBuilder<CollisionDetector>& t);
};
