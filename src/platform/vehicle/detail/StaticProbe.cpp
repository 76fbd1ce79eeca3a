/*
 * Casts one closest-hit ray through the Bullet world and measures the hit as a fraction of the
 * segment. Both public functions go through firstHit, so they share its filter and its result of 1
 * for a miss.
 */
#include "platform/vehicle/detail/StaticProbe.h"

#include "platform/physics/detail/BulletState.h"

namespace rc::vehicle_detail {

using physics_detail::toBt;

namespace {

/// The fraction along `from` → `to` of the first static solid hit, or 1 when none.
float firstHit(Runtime& runtime, const glm::vec3& from, const glm::vec3& to) {
    PhysicsWorld* world = PhysicsWorld::find(runtime);
    if (!world) return 1.0f;
    const glm::vec3 d = to - from;
    // A squared length under 1e-8 is a segment shorter than 0.0001, too short to cast along, so it
    // counts as clear.
    if (glm::dot(d, d) < 1e-8f) return 1.0f;
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
        // This replaces the base class's group and mask test, so these two flags alone decide what
        // the ray can hit.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o->isStaticObject() && o->hasContactResponse();
        }
    } hit(toBt(from), toBt(to));
    world->state().world.rayTest(toBt(from), toBt(to), hit);
    return hit.hasHit() ? float(hit.m_closestHitFraction) : 1.0f;
}

} // namespace

float clearShare(Runtime& runtime, const glm::vec3& from, const glm::vec3& to) {
    return firstHit(runtime, from, to);
}

bool groundBelow(Runtime& runtime, const glm::vec3& point, float rise, float depth, float& groundY) {
    const glm::vec3 from = point + glm::vec3(0.0f, rise, 0.0f);
    const glm::vec3 to = point - glm::vec3(0.0f, depth, 0.0f);
    const float share = firstHit(runtime, from, to);
    if (share >= 1.0f) return false;
    // With point.y 10, rise 2 and depth 8 the ray runs from 12 to 2, and a share of 0.3 gives 12 -
    // 10 * 0.3 = 9. On a miss groundY keeps the caller's value.
    groundY = from.y + (to.y - from.y) * share;
    return true;
}

} // namespace rc::vehicle_detail
