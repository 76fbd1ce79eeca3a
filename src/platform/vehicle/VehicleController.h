/// VehicleController: a drivable machine on wheels or tracks.
///
/// The controller sits on the machine's object and drives its Rigidbody (it
/// adds one when created, with the settings' mass, or uses the one there).
/// Wheels are suspension raycasts from mounts on the chassis (`settings().wheels`);
/// the chassis' own colliders (on the object and its children) give its shape.
///
/// Each physics step (`fixedUpdate`), while active and enabled:
///  1. a player vehicle (`isPlayer`) asks the active input source of
///     ControlSettings for its input record (with none, the record is kept);
///  2. throttle drives forward (a negative one backwards); brake slows the
///     machine while it rolls forward and drives it backwards from a standstill
///     (up to `reverseSpeedScale` of the top speed; with a negative throttle as
///     well, the stronger of the two drives it back); the handbrake holds the
///     handbrake wheels; boost adds engine force on machines that have one;
///     steering turns the steered wheels, or, on a tracked machine, turns the
///     whole machine on the spot by skidding; without throttle or brake a
///     machine that stands still is held there by its brakes;
///  3. while a wheel touches the ground, the speed never exceeds the top speed
///     (km/h), a hard limit checked every sub-step; changing it takes effect at
///     the next step;
///  4. a machine that rolls further than its smallest wheel's radius in one step
///     asks the physics world for as many sub-steps as keep each one within it
///     (at the game's speeds one step holds; see PhysicsWorld::requestSubsteps).
/// A frozen body (Rigidbody::freezeAll) does not move whatever the input.
///
/// Readings: `speedKmh` (how fast the machine moves in its own ground plane,
/// ≥ 0; bouncing on the suspension does not count), `throttleInput`
/// (the drive asked for this step: 0 when neither throttle nor reverse is
/// asked — a throttle below 0.05 either way counts as none — negative when
/// driving backwards), `wheelsOnGround`.
/// Units: km/h for the speed settings and readings, m/s for velocities, degrees for angles.
#pragma once

#include "platform/core/Component.h"
#include "platform/vehicle/VehicleInput.h"
#include "platform/vehicle/VehicleSettings.h"

#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rc {

template <class T> class TypeBuilder;
class Rigidbody;
class Scene;

namespace vehicle_detail {
class RaycastRig;
}

class VehicleController : public Component {
  public:
    VehicleController();
    ~VehicleController() override;

    const VehicleSettings& settings() const { return settings_; }
    /// New tuning; the wheels are rebuilt at the next physics step.
    void setSettings(const VehicleSettings& settings);

    float topSpeedKmh() const { return topSpeedKmh_; }
    /// Negative values are taken as 0 (the machine cannot move).
    void setTopSpeedKmh(float kmh);
    bool hasBoost() const { return hasBoost_; }
    void setHasBoost(bool hasBoost) { hasBoost_ = hasBoost; }
    /// Tracked machines (chain roller, excavator) steer by skidding.
    bool tracked() const { return tracked_; }
    void setTracked(bool tracked) { tracked_ = tracked; }
    /// Player vehicles read the active input source; others keep their record.
    bool isPlayer() const { return isPlayer_; }
    void setIsPlayer(bool isPlayer) { isPlayer_ = isPlayer; }

    /// The input record the controller drives with (sources write it).
    VehicleInput& input() { return input_; }
    const VehicleInput& input() const { return input_; }
    /// The drive asked for this step, −1..1 (see the header comment).
    float throttleInput() const { return throttleInput_; }

    float speedKmh() const;
    /// Along the machine's forward axis: negative while rolling backwards.
    float forwardSpeedKmh() const;
    int wheelsOnGround() const;
    /// Current angle of the steered wheels, degrees, right positive.
    float steerAngleDegrees() const { return steerDegrees_; }
    /// World pose of wheel `index` (centre, with steering and spin); the mount when not simulated.
    glm::vec3 wheelPosition(int index) const;
    glm::quat wheelRotation(int index) const;

    Rigidbody* rigidbody() const;

    /// The first vehicle controller of the scene that is active and enabled (in creation
    /// order, from the runtime's registry: no scene walk).
    static VehicleController* firstActive(const Scene& scene);
    /// The first active and enabled player vehicle of the scene.
    static VehicleController* activePlayer(const Scene& scene);

    static void describe(TypeBuilder<VehicleController>& t);

    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;
    void fixedUpdate() override;
    void update() override;

  private:
    void readInput();
    bool ensureRig();
    void drive(float stepSeconds);
    void poseWheelVisuals();

    VehicleSettings settings_;
    float topSpeedKmh_ = 40.0f;
    bool hasBoost_ = false;
    bool tracked_ = false;
    bool isPlayer_ = true;
    VehicleInput input_;
    float throttleInput_ = 0.0f;
    float steerDegrees_ = 0.0f;
    Handle<Rigidbody> body_;
    std::unique_ptr<vehicle_detail::RaycastRig> rig_;
    bool rigDirty_ = true;
    std::vector<Handle<Object>> wheelVisuals_;
    bool visualsResolved_ = false;
};

} // namespace rc
