/*
 * Drives a rigid body as a wheeled or tracked machine on a raycast wheel rig. In each fixed step
 * readInput() refreshes input_ for a player's vehicle, then drive() makes sure a rig fits the
 * current body and settings, turns the input into forces and steering, and hands them to the rig.
 * update() only copies the rig's wheel poses to the visual objects. The rig is built on demand and
 * rebuilt when rigDirty_ is set or the body's state has changed. The registry filled in onCreate()
 * lets cameras and other code find the active vehicle.
 */
#include "platform/vehicle/VehicleController.h"

#include "platform/core/ComponentRegistry.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/FieldReaders.h"
#include "platform/vehicle/ControlSettings.h"
#include "platform/vehicle/KeyboardDriving.h"
#include "platform/vehicle/detail/RaycastRig.h"

#include <algorithm>
#include <cmath>

namespace rc {

namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kRollingForward = 0.5f; ///< m/s: above this, brake slows instead of reversing
constexpr float kHoldBelow = 0.3f;      ///< m/s: an idle machine slower than this is held by its brakes
/// Throttle amounts this small count as none: a control running down may leave a
/// sliver behind, which would otherwise creep the machine and keep it "driving".
constexpr float kThrottleDeadZone = 0.05f;

// Fields absent from the JSON keep the defaults of WheelSettings, while an unknown key is an
// error. The failing key is put in front of the message, and the "wheels" reader adds the index,
// giving for example "[2].radius: ...".
Status readWheel(const nlohmann::json& j, WheelSettings& w, LoadContext& ctx) {
    if (!j.is_object()) return Status::failure("expected a wheel object, got " + j.dump());
    for (auto& [key, value] : j.items()) {
        Status s;
        if (key == "position") {
            s = FieldCodec<glm::vec3>::read(value, w.position, ctx);
        } else if (key == "radius") {
            s = FieldCodec<float>::read(value, w.radius, ctx);
            if (s) s = physics_detail::requirePositive(w.radius, "radius");
        } else if (key == "steer") {
            s = FieldCodec<bool>::read(value, w.steer, ctx);
        } else if (key == "drive") {
            s = FieldCodec<bool>::read(value, w.drive, ctx);
        } else if (key == "handbrake") {
            s = FieldCodec<bool>::read(value, w.handbrake, ctx);
        } else if (key == "visual") {
            s = FieldCodec<std::string>::read(value, w.visual, ctx);
        } else {
            s = Status::failure("unknown wheel field");
        }
        if (!s) return Status::failure(key + ": " + s.error);
    }
    return {};
}

} // namespace

VehicleController::VehicleController() = default;
// Defined here because destroying the rig needs the complete RaycastRig type, which this file
// includes.
VehicleController::~VehicleController() = default;

void VehicleController::setSettings(const VehicleSettings& settings) {
    settings_ = settings;
    // The rig was built from the old settings; the next drive() replaces it. Mass and centre of
    // mass go to the body at once.
    rigDirty_ = true;
    if (Rigidbody* rb = rigidbody()) {
        rb->setMass(settings_.mass);
        rb->setCenterOfMass(settings_.centerOfMass);
    }
}

void VehicleController::setTopSpeedKmh(float kmh) {
    // std::max would not reliably filter a NaN, so non-finite values are turned into 0 first.
    topSpeedKmh_ = std::isfinite(kmh) ? std::max(kmh, 0.0f) : 0.0f;
}

float VehicleController::speedKmh() const {
    const Rigidbody* rb = rigidbody();
    if (!rb) return 0.0f;
    const glm::vec3 v = rb->velocity();
    const glm::vec3 up = transform().up();
    // Removes the part of the velocity along the machine's own up axis, so bouncing on the
    // suspension does not count as speed, while sideways sliding does. A remainder of 10 m/s reads
    // as 36 km/h.
    return glm::length(v - up * glm::dot(v, up)) * kKmhPerMs;
}

float VehicleController::forwardSpeedKmh() const {
    const Rigidbody* rb = rigidbody();
    // Signed, unlike speedKmh(): negative while rolling backwards.
    return rb ? glm::dot(rb->velocity(), transform().forward()) * kKmhPerMs : 0.0f;
}

int VehicleController::wheelsOnGround() const {
    return rig_ ? rig_->wheelsOnGround() : 0;
}

glm::vec3 VehicleController::wheelPosition(int index) const {
    const auto& wheels = settings_.wheels.empty() ? defaultWheels() : settings_.wheels;
    // An index outside the wheel list yields the vehicle's own position.
    if (index < 0 || size_t(index) >= wheels.size()) return transform().position();
    if (rig_ && index < rig_->wheelCount()) return physics_detail::toGlm(rig_->wheelPose(index).getOrigin());
    // Without a rig the wheel is placed at its configured mounting point, carried along by the
    // vehicle's transform.
    return glm::vec3(transform().worldMatrix() * glm::vec4(wheels[size_t(index)].position, 1.0f));
}

glm::quat VehicleController::wheelRotation(int index) const {
    if (rig_ && index >= 0 && index < rig_->wheelCount())
        return physics_detail::toGlm(rig_->wheelPose(index).getRotation());
    return transform().rotation();
}

Rigidbody* VehicleController::rigidbody() const {
    return body_.get();
}

// The first match in registry order wins.
VehicleController* VehicleController::firstActive(const Scene& scene) {
    for (VehicleController* v : ComponentRegistry<VehicleController>::of(scene.runtime()).items())
        if (v->isActiveAndEnabled()) return v;
    return nullptr;
}

VehicleController* VehicleController::activePlayer(const Scene& scene) {
    for (VehicleController* v : ComponentRegistry<VehicleController>::of(scene.runtime()).items())
        if (v->isActiveAndEnabled() && v->isPlayer()) return v;
    return nullptr;
}

void VehicleController::onCreate() {
    ComponentRegistry<VehicleController>::of(runtime()).add(this);
    Rigidbody& rb = Rigidbody::ensure(object(), settings_.mass);
    // Set explicitly so that a body which was already on the object takes over the vehicle's
    // values too.
    rb.setMass(settings_.mass);
    rb.setCenterOfMass(settings_.centerOfMass);
    body_ = rb.handleAs<Rigidbody>();
}

void VehicleController::onDisable() {
    // The rig is kept but stopped; ensureRig() sets it running again on the next fixed step.
    // Clearing the throttle keeps readers such as EngineSound from seeing a stale value.
    if (rig_) rig_->setRunning(false);
    throttleInput_ = 0.0f;
}

void VehicleController::onDestroy() {
    ComponentRegistry<VehicleController>::of(runtime()).remove(this);
    rig_.reset();
}

void VehicleController::readInput() {
    // For other vehicles input_ stays as it was last set, so their driver is not overwritten by
    // the player's controls.
    if (!isPlayer_) return;
    ControlSettings& controls = ControlSettings::of(runtime());
    std::shared_ptr<VehicleInputSource> source = controls.activeInputSource();
    // In keyboard mode a missing source is installed on first use. In other modes no source means
    // input_ keeps its last values.
    if (!source && controls.inputMode == InputMode::KeyboardGamepad)
        source = KeyboardDriving::install(runtime()).shared_from_this();
    if (source) source->readVehicleInput(*this, input_);
}

// Returns true only with a simulated body and a running rig that matches it; drive() relies on
// this before it touches rig_.
bool VehicleController::ensureRig() {
    Rigidbody* rb = rigidbody();
    if (!rb) {
        rb = object().getComponent<Rigidbody>();
        if (!rb) return false;
        body_ = rb->handleAs<Rigidbody>();
        // A rig belongs to one body, so finding a new body makes the old rig unusable.
        rigDirty_ = true;
    }
    if (!rb->isSimulated()) {
        if (!rb->isActiveAndEnabled()) return false;
        PhysicsWorld::of(runtime()).state().prepare(); // a body added this frame joins now
        if (!rb->isSimulated()) return false;
    }
    // The old rig is destroyed before its replacement is built, so two rigs never act on the body
    // together.
    if (rig_ && (rigDirty_ || !rig_->drives(rb->state()))) rig_.reset();
    if (!rig_) {
        rig_ = std::make_unique<vehicle_detail::RaycastRig>(PhysicsWorld::of(runtime()).state(),
                                                            rb->stateHandle(), settings_);
        rigDirty_ = false;
        // The wheel list may have changed along with the rig, so the visual objects are looked up
        // again.
        visualsResolved_ = false;
    }
    rig_->setRunning(true);
    return true;
}

void VehicleController::fixedUpdate() {
    // Input comes first so that this step's forces already follow it.
    readInput();
    drive(runtime().time().fixedDeltaTime);
}

// Runs to the steering even without a usable body: throttleInput_ and the wheel angle still follow
// the input, and only the part that needs the rig is left out.
void VehicleController::drive(float dt) {
    Rigidbody* rb = ensureRig() ? rigidbody() : nullptr;
    const glm::vec3 velocity = rb ? rb->velocity() : glm::vec3(0.0f);
    const float forward = glm::dot(velocity, transform().forward());
    float throttle = std::clamp(input_.throttle, -1.0f, 1.0f);
    if (std::abs(throttle) < kThrottleDeadZone) throttle = 0.0f;
    const float brake = std::clamp(input_.brake, 0.0f, 1.0f);
    const float steer = std::clamp(input_.steer, -1.0f, 1.0f);
    const float handbrake = std::clamp(input_.handbrake, 0.0f, 1.0f);

    float driveForce = 0.0f;
    float brakeForce = 0.0f;
    // Moving forward, the brake takes precedence over the throttle: no drive force is set, though
    // throttleInput_ still reports the pedal.
    if (brake > 0.0f && forward > kRollingForward) {
        brakeForce = brake * settings_.brakeForce;
        throttleInput_ = throttle;
    } else if (throttle > 0.0f) {
        // Reached with the brake pressed only at 0.5 m/s or slower; there a positive throttle wins
        // and the brake is ignored.
        driveForce = throttle * settings_.engineForce;
        throttleInput_ = throttle;
    } else if (throttle < 0.0f || brake > 0.0f) {
        // Backwards: a negative throttle and the brake both ask for it, and the stronger wins, so
        // that a small leftover of a throttle running down does not mask the brake.
        const float back = std::max(-throttle, brake);
        driveForce = -back * settings_.engineForce * settings_.reverseForceScale;
        throttleInput_ = -back;
    } else {
        throttleInput_ = 0.0f;
        // Without pedals the rolling resistance slows the machine, and below the hold speed the
        // full brake force takes over so that it does not creep on a slope.
        brakeForce = glm::length(velocity) < kHoldBelow ? settings_.brakeForce : settings_.rollingResistance;
    }
    // Cuts the reverse drive at its own limit: a top speed of 36 km/h is 10 m/s, and a
    // reverseSpeedScale of 0.3 makes that 3 m/s.
    if (driveForce < 0.0f && -forward >= topSpeedKmh_ / kKmhPerMs * settings_.reverseSpeedScale)
        driveForce = 0.0f;
    // Boost acts on forward drive only and fades in linearly: a scale of 1.5 at half boost
    // multiplies the force by 1.25.
    if (hasBoost_ && input_.boost > 0.0f && driveForce > 0.0f)
        driveForce *= 1.0f + (settings_.boostForceScale - 1.0f) * std::clamp(input_.boost, 0.0f, 1.0f);

    // Tracked machines keep their wheels straight and turn through the yaw rate set below.
    if (tracked_) {
        steerDegrees_ = 0.0f;
    } else {
        const float target = steer * settings_.maxSteerDegrees;
        const float stepDegrees = settings_.steerSpeedDegrees * dt;
        // Moves towards the target by at most one step and stops exactly on it. At 60 degrees per
        // second and a 0.02 s step that is 1.2 degrees.
        steerDegrees_ += std::clamp(target - steerDegrees_, -stepDegrees, stepDegrees);
    }
    if (!rb) return;
    // A resting body may have been put to sleep by the physics and would not respond to the new
    // controls.
    if (throttle != 0.0f || brake > 0.0f || steer != 0.0f || handbrake > 0.0f) rb->wakeUp();

    const int driven = rig_->drivenWheels();
    vehicle_detail::RigControls c;
    // The drive force is shared out, so 8000 over 4 driven wheels is 2000 each, and no driven
    // wheels means no drive. The brake forces below are per wheel already and are not divided.
    c.drivePerWheel = driven > 0 ? driveForce / float(driven) : 0.0f;
    c.brakePerWheel = brakeForce;
    c.handbrakePerWheel = handbrake * settings_.handbrakeForce;
    c.steerRadians = glm::radians(steerDegrees_);
    // The yaw is held only while steering, so a tracked machine going straight can still be turned
    // by the ground or a collision.
    c.holdYaw = tracked_ && steer != 0.0f;
    c.yawRate = glm::radians(steer * settings_.trackTurnDegrees);
    c.topSpeed = topSpeedKmh_ / kKmhPerMs;
    rig_->setControls(c);
    // A wheel rolls at most its radius per sub-step, so that its ray cannot pass over a kerb
    // or a stone between two casts: a fast machine asks the world for more sub-steps.
    const float perStep = glm::length(velocity) * dt;
    // At 30 m/s and a 0.02 s step the machine covers 0.6 m; with a smallest radius of 0.25 m that
    // is 2.4 radii, rounded up to 3 sub-steps.
    if (perStep > rig_->smallestRadius())
        PhysicsWorld::of(runtime()).requestSubsteps(int(std::ceil(perStep / rig_->smallestRadius())));
}

void VehicleController::update() {
    poseWheelVisuals();
}

void VehicleController::poseWheelVisuals() {
    if (!rig_) return;
    // Uses the configured list only: when it is empty and the default wheels are in use, there are
    // no visuals to pose.
    const auto& wheels = settings_.wheels;
    if (!visualsResolved_) {
        wheelVisuals_.clear();
        for (const WheelSettings& w : wheels) {
            Object* o = w.visual.empty() ? nullptr : object().find(w.visual);
            // A wheel without a visual, or with a name not found, still gets an empty handle, so
            // that index i means the same wheel here and in the rig.
            wheelVisuals_.push_back(o ? o->handle() : Handle<Object>());
        }
        visualsResolved_ = true;
    }
    for (size_t i = 0; i < wheelVisuals_.size() && int(i) < rig_->wheelCount(); ++i) {
        Object* o = wheelVisuals_[i].get();
        if (!o) continue;
        const btTransform pose = rig_->wheelPose(int(i));
        o->transform().setPosition(physics_detail::toGlm(pose.getOrigin()));
        o->transform().setRotation(physics_detail::toGlm(pose.getRotation()));
    }
}

// Binds the scene fields to the settings. The number checks run before the assignment, so a
// rejected value leaves the earlier one in place.
void VehicleController::describe(TypeBuilder<VehicleController>& t) {
    using physics_detail::readAs;
    using V = VehicleController;
    t.custom("topSpeed", readAs<V, float>([](V& v, float x) {
                 if (Status s = physics_detail::requireNonNegative(x, "topSpeed"); !s) return s;
                 v.setTopSpeedKmh(x);
                 return Status{};
             }));
    t.field("hasBoost", &V::hasBoost_);
    t.field("tracked", &V::tracked_);
    t.field("isPlayer", &V::isPlayer_);
    t.custom("mass", readAs<V, float>([](V& v, float x) {
                 if (Status s = physics_detail::requirePositive(x, "mass"); !s) return s;
                 // Changes the settings only; the body receives the mass in onCreate() or
                 // setSettings().
                 v.settings_.mass = x;
                 return Status{};
             }));
    t.custom("centerOfMass", readAs<V, glm::vec3>([](V& v, glm::vec3 x) {
                 v.settings_.centerOfMass = x;
                 return Status{};
             }));
    static const std::pair<const char*, float VehicleSettings::*> kFloats[] = {
        {"engineForce", &VehicleSettings::engineForce},
        {"reverseForceScale", &VehicleSettings::reverseForceScale},
        {"reverseSpeedScale", &VehicleSettings::reverseSpeedScale},
        {"brakeForce", &VehicleSettings::brakeForce},
        {"handbrakeForce", &VehicleSettings::handbrakeForce},
        {"rollingResistance", &VehicleSettings::rollingResistance},
        {"boostForceScale", &VehicleSettings::boostForceScale},
        {"maxSteerDegrees", &VehicleSettings::maxSteerDegrees},
        {"steerSpeedDegrees", &VehicleSettings::steerSpeedDegrees},
        {"trackTurnDegrees", &VehicleSettings::trackTurnDegrees},
        {"suspensionRestLength", &VehicleSettings::suspensionRestLength},
        {"suspensionTravel", &VehicleSettings::suspensionTravel},
        {"suspensionStiffness", &VehicleSettings::suspensionStiffness},
        {"suspensionCompressionDamping", &VehicleSettings::suspensionCompressionDamping},
        {"suspensionReboundDamping", &VehicleSettings::suspensionReboundDamping},
        {"tyreGrip", &VehicleSettings::tyreGrip},
        {"rollInfluence", &VehicleSettings::rollInfluence}};
    for (const auto& [name, member] : kFloats) {
        // Plain copies of the table entry, which the reader captures by value because it is used
        // after this loop has ended.
        const char* fieldName = name;
        float VehicleSettings::*field = member;
        t.custom(fieldName, readAs<V, float>([fieldName, field](V& v, float x) {
                     if (Status s = physics_detail::requireNonNegative(x, fieldName); !s) return s;
                     v.settings_.*field = x;
                     return Status{};
                 }));
    }
    t.custom("wheels", [](V& v, const nlohmann::json& j, LoadContext& ctx) -> Status {
        if (!j.is_array()) return Status::failure("expected an array of wheels, got " + j.dump());
        // Wheels are read into a separate list and moved over only once all are valid, so one bad
        // entry leaves the previous wheels untouched.
        std::vector<WheelSettings> wheels(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (Status s = readWheel(j[i], wheels[i], ctx); !s)
                return Status::failure("[" + std::to_string(i) + "]." + s.error);
        v.settings_.wheels = std::move(wheels);
        return Status{};
    });
}

} // namespace rc
