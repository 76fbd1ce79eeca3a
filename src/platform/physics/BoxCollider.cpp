/*
 * Describes a box to the physics code. Sizes from code and scene files both pass through
 * setSize().
 */
#include "platform/physics/BoxCollider.h"

#include "platform/physics/detail/ColliderDescribe.h"

namespace rc {

void BoxCollider::setSize(const glm::vec3& size) {
    const glm::vec3 s = glm::abs(size);
    // Compared after the sign is dropped, so (-1, 2, 1) over (1, 2, 1) does not trigger
    // shapeChanged().
    if (s == size_) return;
    size_ = s;
    shapeChanged();
}

ShapeDesc BoxCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.size = size_;
    return d;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    describeCommon(t);
    t.custom("size", physics_detail::readAs<BoxCollider, glm::vec3>([](BoxCollider& c, glm::vec3 v) {
                 c.setSize(v);
                 return Status{};
             }));
}

} // namespace rc
