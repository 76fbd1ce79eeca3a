/*
 * Holds the settings common to the collision shapes and ties a collider to the simulation. A
 * setter stores its value only if it differs, then flags the state that the collider shares with
 * the world. Enabling and disabling add that state to the world or take it out.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletState.h"

#include <algorithm>
#include <cmath>

namespace rc {

Collider::Collider() : state_(std::make_shared<physics_detail::ColliderState>()) {
    state_->component = this;
}

Collider::~Collider() {
    if (state_->world) state_->world->removeCollider(*state_);
}

void Collider::setIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setCenter(const glm::vec3& center) {
    if (center == center_) return;
    center_ = center;
    shapeChanged();
}

void Collider::setFriction(float friction) {
    // NaN and infinity become 0 and negatives are raised to 0. Cleaning comes before the
    // comparison, so setting -0.5 on a frictionless collider changes nothing.
    friction = std::isfinite(friction) ? std::max(friction, 0.0f) : 0.0f;
    if (friction == friction_) return;
    friction_ = friction;
    shapeChanged();
}

void Collider::setRestitution(float restitution) {
    restitution = std::isfinite(restitution) ? std::max(restitution, 0.0f) : 0.0f;
    if (restitution == restitution_) return;
    restitution_ = restitution;
    shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    return state_->placed && state_->owner ? state_->owner->component : nullptr;
}

void Collider::shapeChanged() {
    if (state_->world) state_->needsPlace = true;
}

void Collider::onEnable() {
    PhysicsWorld::of(runtime()).state().addCollider(*state_);
}

void Collider::onDisable() {
    if (state_->world) state_->world->removeCollider(*state_);
}

void Collider::onDestroy() {
    // Leaves the world before ending its pairs. The lookup below uses find() rather than of(), so
    // destroying a collider does not install a world.
    onDisable();
    // Overlaps end now, while both objects still exist, rather than at the next step.
    if (PhysicsWorld* world = PhysicsWorld::find(runtime()))
        world->state().contacts.endPairsOf(state_->id, world->state().unloading);
}

} // namespace rc
