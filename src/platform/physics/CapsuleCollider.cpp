/*
 * Describes a capsule to the physics code through shape(), built from a radius, a height and an
 * axis. Each setter returns early when the value stays the same, so shapeChanged() follows real
 * changes only. Scene files go through the same setters, after stricter checks that report a bad
 * value as a load error.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Log.h"
#include "platform/physics/detail/ColliderDescribe.h"

#include <cmath>

namespace rc {

void CapsuleCollider::setRadius(float radius) {
    // Made absolute before the comparison, so -0.5 over a stored 0.5 counts as no change.
    radius = std::abs(radius);
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height = std::abs(height);
    if (height == height_) return;
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        logError("CapsuleCollider direction must be 0 (X), 1 (Y) or 2 (Z); got " + std::to_string(axis));
        return;
    }
    if (axis == direction_) return;
    direction_ = axis;
    shapeChanged();
}

ShapeDesc CapsuleCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.radius = radius_;
    d.height = height_;
    d.axis = direction_;
    return d;
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    using physics_detail::readAs;
    describeCommon(t);
    t.custom("radius", readAs<CapsuleCollider, float>([](CapsuleCollider& c, float v) {
                 // Checked before the setter, which would silently turn -0.5 into 0.5.
                 if (Status s = physics_detail::requirePositive(v, "radius"); !s) return s;
                 c.setRadius(v);
                 return Status{};
             }));
    t.custom("height", readAs<CapsuleCollider, float>([](CapsuleCollider& c, float v) {
                 // Zero is accepted here, unlike for the radius, since a short height still gives
                 // a sphere.
                 if (Status s = physics_detail::requireNonNegative(v, "height"); !s) return s;
                 c.setHeight(v);
                 return Status{};
             }));
    t.custom("direction", readAs<CapsuleCollider, int>([](CapsuleCollider& c, int v) {
                 // Tested here as well because setDirection() only logs a bad axis and returns
                 // nothing the loader could report.
                 if (v < 0 || v > 2) return Status::failure("direction must be 0 (X), 1 (Y) or 2 (Z)");
                 c.setDirection(v);
                 return Status{};
             }));
}

} // namespace rc
