/*
 * Supplies a point set and a box size as a hull description, and flags the shape when either is
 * set. Scene fields pass through the same setters.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/physics/detail/ColliderDescribe.h"

namespace rc {

void MeshCollider::setMeshPoints(std::vector<glm::vec3> points) {
    points_ = std::move(points);
    shapeChanged();
}

void MeshCollider::setSize(const glm::vec3& size) {
    const glm::vec3 s = glm::abs(size);
    if (s == size_) return;
    size_ = s;
    shapeChanged();
}

ShapeDesc MeshCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Hull;
    // Points at this collider's own vector without copying, so the description must not outlive
    // the collider or a later setMeshPoints().
    d.points = &points_;
    d.size = size_;
    return d;
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
    using physics_detail::readAs;
    describeCommon(t);
    t.custom("points",
             readAs<MeshCollider, std::vector<glm::vec3>>([](MeshCollider& c, std::vector<glm::vec3> v) {
                 c.setMeshPoints(std::move(v));
                 return Status{};
             }));
    t.custom("size", readAs<MeshCollider, glm::vec3>([](MeshCollider& c, glm::vec3 v) {
                 c.setSize(v);
                 return Status{};
             }));
}

} // namespace rc
