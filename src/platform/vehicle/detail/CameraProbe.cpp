/*
 * Casts one ray through the physics world and returns the share of the segment that lies before
 * the first static solid collider; with no world or no hit, the whole segment counts as clear.
 */
#include "platform/vehicle/detail/CameraProbe.h"

#include "platform/physics/detail/BulletState.h"

namespace rc::vehicle_detail {

using physics_detail::toBt;

float clearShare(Runtime& runtime, const glm::vec3& from, const glm::vec3& to) {
    PhysicsWorld* world = PhysicsWorld::find(runtime);
    if (!world) return 1.0f;
    const glm::vec3 d = to - from;
    // 1e-8 is a squared length, so points less than 0.1 mm apart skip the ray test.
    if (glm::dot(d, d) < 1e-8f) return 1.0f;
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o->isStaticObject() && o->hasContactResponse();
        }
    } hit(toBt(from), toBt(to));
    world->state().world.rayTest(toBt(from), toBt(to), hit);
    // A hit 3 m along a 4 m segment returns 0.75.
    return hit.hasHit() ? float(hit.m_closestHitFraction) : 1.0f;
}

} // namespace rc::vehicle_detail
