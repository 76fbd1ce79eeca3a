/// Internal to the vehicle implementation: Bullet's raycast vehicle on a
/// chassis body, run as an action of the physics world every sub-step.
///
/// After Bullet's wheel update each sub-step, tracked machines get their turn
/// rate (they steer by skidding: the yaw rate is held at the target while
/// enough of the wheels touch the ground), and, while a wheel touches the
/// ground, the speed in the chassis plane is held at or below the top speed
/// (a hard limit; bouncing on the suspension and falling are not limited).
///
/// Ownership: the VehicleController owns the rig; the rig watches its chassis
/// weakly and does nothing once the body is gone or out of the world.
#pragma once

#include "platform/physics/detail/BulletState.h"
#include "platform/vehicle/VehicleSettings.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <memory>

namespace rc::vehicle_detail {

/// What the controller asks of the wheels for the coming physics step.
struct RigControls {
    float drivePerWheel = 0.0f;     ///< N on each driven wheel, signed (forward positive)
    float brakePerWheel = 0.0f;     ///< N on each wheel
    float handbrakePerWheel = 0.0f; ///< N on each handbrake wheel (replaces brake and drive there)
    float steerRadians = 0.0f;      ///< angle of the steered wheels, right positive
    bool holdYaw = false;           ///< tracked: hold the turn rate at `yawRate`
    float yawRate = 0.0f;           ///< rad/s about the up axis, right turn positive
    float topSpeed = 1e9f;          ///< m/s in the chassis plane
};

class RaycastRig : public btActionInterface {
  public:
    RaycastRig(physics_detail::WorldState& world, std::weak_ptr<physics_detail::BodyState> chassis,
               const VehicleSettings& settings);
    ~RaycastRig() override;
    RaycastRig(const RaycastRig&) = delete;
    RaycastRig& operator=(const RaycastRig&) = delete;

    bool drives(const physics_detail::BodyState* chassis) const;
    void setRunning(bool running);
    void setControls(const RigControls& controls);

    int wheelCount() const { return vehicle_->getNumWheels(); }
    /// The smallest wheel radius, m.
    float smallestRadius() const { return smallestRadius_; }
    int drivenWheels() const { return drivenWheels_; }
    int wheelsOnGround() const;
    /// World pose of wheel `i` (centre, with steering and spin).
    btTransform wheelPose(int i);

    void updateAction(btCollisionWorld* world, btScalar step) override;
    void debugDraw(btIDebugDraw*) override {}

  private:
    class Raycaster : public btVehicleRaycaster {
      public:
        Raycaster(btDynamicsWorld& world, const btCollisionObject* chassis)
            : world_(world), chassis_(chassis) {}
        void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

      private:
        btDynamicsWorld& world_;
        const btCollisionObject* chassis_;
    };

    physics_detail::WorldState& world_;
    std::weak_ptr<physics_detail::BodyState> chassis_;
    btRigidBody* body_;
    std::vector<WheelSettings> wheels_;
    Raycaster raycaster_;
    btRaycastVehicle::btVehicleTuning tuning_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    RigControls controls_;
    std::vector<float> brakeForces_; ///< N per wheel; Bullet takes them as impulses per sub-step
    float smallestRadius_ = 1.0f;
    bool running_ = false;
    int drivenWheels_ = 0;
};

} // namespace rc::vehicle_detail
