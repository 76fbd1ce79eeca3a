/*
 * Bakes a scale into the dimensions of a new Bullet shape owned by the caller; a too-short capsule
 * becomes a sphere, and a hull with too few points a box.
 */
#include "platform/physics/detail/BulletState.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>

namespace rc::physics_detail {

namespace {
constexpr float kMinExtent = 0.001f;  // metres; degenerate shapes get at least this
constexpr float kHullMargin = 0.005f; // metres
} // namespace

std::unique_ptr<btCollisionShape> buildShape(const ShapeDesc& d, const glm::vec3& scale) {
    switch (d.kind) {
    case ShapeDesc::Kind::Sphere: {
        // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3) gives
        // 1.5.
        const float s = std::max(scale.x, std::max(scale.y, scale.z));
        return std::make_unique<btSphereShape>(std::max(kMinExtent, d.radius * s));
    }
    case ShapeDesc::Kind::Capsule: {
        const int a = std::clamp(d.axis, 0, 2);
        const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
        const float r = std::max(kMinExtent, d.radius * across);
        // Height runs tip to tip, but Bullet wants the distance between cap centres: radius 0.5
        // and height 2 leave 1 unscaled, and 0 when doubled across only.
        const float cylinder = d.height * scale[a] - 2.0f * r;
        if (cylinder <= 0.0f) return std::make_unique<btSphereShape>(r);
        if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
        if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case ShapeDesc::Kind::Hull:
        if (d.points && d.points->size() >= 4) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const glm::vec3& p : *d.points)
                hull->addPoint(toBt(p * scale), false);
            // Passing false above skipped the bounds update per point, so it runs once here.
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            hull->setMargin(kHullMargin); // a hull's margin lies outside its points
            return hull;
        }
        [[fallthrough]];
    case ShapeDesc::Kind::Box:
    default: {
        // abs keeps a mirrored scale from giving negative half extents.
        const glm::vec3 half = glm::max(glm::abs(d.size * scale) * 0.5f, glm::vec3(kMinExtent));
        return std::make_unique<btBoxShape>(toBt(half));
    }
    }
}

} // namespace rc::physics_detail
