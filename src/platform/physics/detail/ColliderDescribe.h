/// Internal: the scene-file fields every collider type shares.
#pragma once

#include "platform/physics/Collider.h"
#include "platform/physics/detail/FieldReaders.h"

namespace rc {

// T is the concrete collider type, so one template serves each type's own builder.
// SphereCollider::describe calls it before adding its radius.
template <class T> void Collider::describeCommon(TypeBuilder<T>& t) {
    using physics_detail::readAs;
    t.custom("isTrigger", readAs<T, bool>([](T& c, bool v) {
                 c.setIsTrigger(v);
                 return Status{};
             }));
    t.custom("center", readAs<T, glm::vec3>([](T& c, glm::vec3 v) {
                 c.setCenter(v);
                 return Status{};
             }));
    t.custom("friction", readAs<T, float>([](T& c, float v) {
                 // Zero passes. A negative or NaN value fails the >= 0 test and returns before the
                 // setter runs, so the collider keeps its friction.
                 if (Status s = physics_detail::requireNonNegative(v, "friction"); !s) return s;
                 c.setFriction(v);
                 return Status{};
             }));
    t.custom("restitution", readAs<T, float>([](T& c, float v) {
                 // Only the lower end is checked: 1.5 is accepted as it stands.
                 if (Status s = physics_detail::requireNonNegative(v, "restitution"); !s) return s;
                 c.setRestitution(v);
                 return Status{};
             }));
}

} // namespace rc
