/*
 * Wraps Bullet's raycast vehicle so that forces set once per physics step act correctly in each
 * sub-step. The constructor builds the wheels from the settings, setRunning hooks the rig into the
 * world, and setControls stores what the wheels should do. The world then calls updateAction,
 * which turns brake forces into impulses, lets Bullet cast the wheel rays through Raycaster, and
 * finally corrects yaw rate and speed on the chassis body itself.
 */
#include "platform/vehicle/detail/RaycastRig.h"

#include <algorithm>

namespace rc::vehicle_detail {

using physics_detail::toBt;

void* RaycastRig::Raycaster::castRay(const btVector3& from, const btVector3& to,
                                     btVehicleRaycasterResult& result) {
    // Wheels stand on solid colliders only: not on triggers, not on their own chassis.
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b, const btCollisionObject* self)
            : ClosestRayResultCallback(a, b), self_(self) {}
        // This override replaces Bullet's collision group and mask test, so those filters have no
        // effect on wheel rays.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o != self_ && o->hasContactResponse();
        }
        const btCollisionObject* self_;
    } hit(from, to, chassis_);
    world_.rayTest(from, to, hit);
    // A null result tells Bullet that the wheel hangs in the air, which is also the answer when
    // the closest hit is not a rigid body.
    if (!hit.hasHit()) return nullptr;
    const btRigidBody* ground = btRigidBody::upcast(hit.m_collisionObject);
    if (!ground) return nullptr;
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
    result.m_distFraction = hit.m_closestHitFraction;
    return const_cast<btRigidBody*>(ground);
}

// The chassis must be alive here, because the locked pointer is dereferenced unchecked. raycaster_
// takes body_, so body_ has to stay declared before it.
RaycastRig::RaycastRig(physics_detail::WorldState& world, std::weak_ptr<physics_detail::BodyState> chassis,
                       const VehicleSettings& s)
    : world_(world), chassis_(chassis), body_(chassis.lock()->body.get()),
      wheels_(s.wheels.empty() ? defaultWheels() : s.wheels), raycaster_(world.world, body_) {
    tuning_.m_suspensionStiffness = s.suspensionStiffness;
    tuning_.m_suspensionCompression = s.suspensionCompressionDamping;
    tuning_.m_suspensionDamping = s.suspensionReboundDamping;
    // Bullet wants this one in centimetres: 0.25 m becomes 25.
    tuning_.m_maxSuspensionTravelCm = s.suspensionTravel * 100.0f;
    tuning_.m_frictionSlip = s.tyreGrip;
    tuning_.m_maxSuspensionForce = s.mass * 60.0f; // per wheel: far above what a loaded machine needs
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning_, body_, &raycaster_);
    vehicle_->setCoordinateSystem(0, 1, 2);
    // Wheel mounts are given in object axes; the chassis frame sits at the centre of mass.
    const btVector3 com = chassis.lock()->comOffset.getOrigin();
    for (const WheelSettings& w : wheels_) {
        btWheelInfo& info =
            vehicle_->addWheel(toBt(w.position) - com, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                               s.suspensionRestLength, std::max(w.radius, 0.01f), tuning_, w.steer);
        info.m_rollInfluence = s.rollInfluence;
        drivenWheels_ += w.drive ? 1 : 0;
    }
    vehicle_->resetSuspension();
    brakeForces_.assign(wheels_.size(), 0.0f);
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const float r = std::max(wheels_[i].radius, 0.01f);
        smallestRadius_ = i == 0 ? r : std::min(smallestRadius_, r);
    }
}

RaycastRig::~RaycastRig() {
    // The world holds a plain pointer to this action, so it must be removed before the rig goes
    // away.
    setRunning(false);
}

// False once the chassis state is gone, is a different one, or has had its Bullet body replaced,
// since the vehicle still points at the old body.
bool RaycastRig::drives(const physics_detail::BodyState* chassis) const {
    auto c = chassis_.lock();
    return c && c.get() == chassis && c->body.get() == body_;
}

void RaycastRig::setRunning(bool running) {
    // Keeps the action from being added to the world twice.
    if (running == running_) return;
    running_ = running;
    if (running) {
        world_.world.addAction(this);
    } else {
        world_.world.removeAction(this);
    }
}

void RaycastRig::setControls(const RigControls& c) {
    controls_ = c;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        const WheelSettings& w = wheels_[size_t(i)];
        float engine = w.drive ? c.drivePerWheel : 0.0f;
        float brake = c.brakePerWheel;
        // The handbrake cuts the drive on its wheels and the stronger brake wins: 4000 N of brake
        // with 8000 N of handbrake holds with 8000 N.
        if (w.handbrake && c.handbrakePerWheel > 0.0f) {
            engine = 0.0f;
            brake = std::max(brake, c.handbrakePerWheel);
        }
        // Bullet uses engine force as an impulse only while no brake acts on the wheel.
        if (engine != 0.0f) brake = 0.0f;
        vehicle_->applyEngineForce(engine, i);
        // Kept as a force, because the matching impulse depends on the sub-step length known only
        // in updateAction.
        brakeForces_[size_t(i)] = brake;
        vehicle_->setSteeringValue(w.steer ? c.steerRadians : 0.0f, i);
    }
}

int RaycastRig::wheelsOnGround() const {
    int n = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i)
        n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return n;
}

btTransform RaycastRig::wheelPose(int i) {
    // False asks for the pose from the body's current transform instead of the interpolated one.
    vehicle_->updateWheelTransform(i, false);
    return vehicle_->getWheelTransformWS(i);
}

void RaycastRig::updateAction(btCollisionWorld*, btScalar step) {
    auto chassis = chassis_.lock();
    if (!chassis || !chassis->inWorld || chassis->body.get() != body_ || !chassis->dynamic()) return;
    // A sleeping chassis is not integrated: wheel impulses would pile up in its velocity.
    if (!body_->isActive()) return;
    // Force times time gives the impulse: 4000 N over a sub-step of 0.01 s is 40 N·s. It has to be
    // set before updateVehicle, which uses it up.
    for (int i = 0; i < vehicle_->getNumWheels(); ++i)
        vehicle_->setBrake(brakeForces_[size_t(i)] * step, i);
    // Refreshes the wheel contacts and applies suspension and tyre impulses, so the corrections
    // below must come after it to have the last word.
    vehicle_->updateVehicle(step);

    const btVector3 up(0, 1, 0);
    // At least half of the wheels must touch: two of four, or three of five.
    if (controls_.holdYaw && 2 * wheelsOnGround() >= wheelCount()) {
        btVector3 w = body_->getAngularVelocity();
        // Changes only the spin about the world's vertical axis, leaving pitch and roll rates
        // alone; an angular factor of 0 there leaves the yaw rate untouched as well.
        w += up * (btScalar(controls_.yawRate) - w.dot(up)) * body_->getAngularFactor().y();
        body_->setAngularVelocity(w);
    }
    // Speed along the ground: the part of the velocity in the chassis plane,
    // limited while the machine stands on at least one wheel.
    if (wheelsOnGround() == 0) return;
    const btVector3 chassisUp = body_->getWorldTransform().getBasis().getColumn(1);
    const btVector3 v = body_->getLinearVelocity();
    const btVector3 across = chassisUp * v.dot(chassisUp);
    const btVector3 along = v - across;
    const btScalar speed = along.length();
    // Only the part along the ground is scaled: at 20 m/s with a top speed of 10 it is halved,
    // while the suspension's movement is kept.
    if (speed > btScalar(controls_.topSpeed) && speed > 0)
        body_->setLinearVelocity(across + along * (btScalar(controls_.topSpeed) / speed));
}

} // namespace rc::vehicle_detail
