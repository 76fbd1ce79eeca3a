/*
 * Keeps a sphere's radius, hands it out as a ShapeDesc and reads it from scene files. The file
 * reader rejects radii that are not positive; the setter itself folds the sign away.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/physics/detail/ColliderDescribe.h"

#include <cmath>

namespace rc {

void SphereCollider::setRadius(float radius) {
    radius = std::abs(radius);
    // Setting -0.5 on a default collider ends here, since its magnitude equals the stored 0.5.
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

ShapeDesc SphereCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.radius = radius_;
    return d;
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    describeCommon(t);
    t.custom("radius", physics_detail::readAs<SphereCollider, float>([](SphereCollider& c, float v) {
                 if (Status s = physics_detail::requirePositive(v, "radius"); !s) return s;
                 c.setRadius(v);
                 return Status{};
             }));
}

} // namespace rc
