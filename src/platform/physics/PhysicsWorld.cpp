/*
 * Runs the fixed physics step of one runtime and keeps the settings that steer it. The work is
 * done by the state object; this class fixes the order of its phases and guards the inputs. The
 * stepping and unloading flags kept there tell other code when a step or a scene unload is under
 * way.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/detail/BulletState.h"

#include <algorithm>

namespace rc {

PhysicsWorld::PhysicsWorld(Runtime& runtime)
    : runtime_(runtime), state_(std::make_unique<physics_detail::WorldState>(*this)) {
    runtime_.addSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
    // Unregisters first, because a step reaching this system after the reset would use a null
    // state.
    runtime_.removeSystem(this);
    state_.reset();
}

PhysicsWorld& PhysicsWorld::of(Runtime& runtime) {
    return runtime.service<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::find(const Runtime& runtime) {
    return runtime.findService<PhysicsWorld>();
}

const PhysicsSettings& PhysicsWorld::settings() const {
    return state_->settings;
}

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
    state_->settings.gravity = gravity;
    state_->world.setGravity(physics_detail::toBt(gravity));
    for (physics_detail::BodyState* b : state_->bodies) {
        // A body that has not been built yet has nothing to update here.
        if (!b->body) continue;
        state_->applyGravity(*b);
        // Bullet does not integrate sleeping bodies, so without waking them they would hang under
        // the old gravity.
        if (b->dynamic()) b->body->activate(true);
    }
}

void PhysicsWorld::setSubsteps(int substeps) {
    if (substeps < 1) {
        logError("physics sub-steps must be at least 1; kept " + std::to_string(state_->settings.substeps));
        return;
    }
    state_->settings.substeps = substeps;
}

void PhysicsWorld::requestSubsteps(int substeps) {
    // Requests only raise the value: 2, then 6, then 3 gives 2, 4 (clamped) and 4.
    state_->requestedSubsteps =
        std::max(state_->requestedSubsteps, std::clamp(substeps, 1, PhysicsSettings::kMaxSubsteps));
}

int PhysicsWorld::lastSubsteps() const {
    return state_->lastSubsteps;
}

size_t PhysicsWorld::bodyCount() const {
    return state_->bodies.size();
}
size_t PhysicsWorld::colliderCount() const {
    return state_->colliders.size();
}

void PhysicsWorld::physicsStep(float stepSeconds) {
    // Written as a negated test so that NaN is turned away along with zero and negative steps.
    if (!(stepSeconds > 0.0f)) return;
    state_->stepping = true;
    state_->prepare();
    state_->simulate(stepSeconds);
    state_->settle(stepSeconds);
    state_->writeBack();
    state_->contacts.collect(*state_);
    state_->contacts.dispatch();
    state_->stepping = false;
}

void PhysicsWorld::sceneUnloading() {
    state_->unloading = true;
}

void PhysicsWorld::sceneLoaded() {
    state_->unloading = false;
    // The new content's bodies and pairs are made while loading, not in its first frames. A
    // load asked for from a contact callback leaves that to the next step.
    if (!state_->stepping) state_->warm();
}

} // namespace rc
