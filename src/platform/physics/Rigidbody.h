/// Rigidbody: puts its object under the physics simulation.
///
/// Types: dynamic (moved by gravity, forces and contacts; has a mass),
/// kinematic (moved only by its transform or `movePosition`/`moveRotation`;
/// pushes dynamic bodies, is not pushed) and static (does not move).
///
/// Shape: every enabled collider on this object and on its descendants (down
/// to the next Rigidbody) forms one compound body. Trigger colliders among
/// them do not collide; they follow the body and report overlaps.
///
/// Lifetime: the body takes part while the component is enabled and its object
/// is active (enabled/disabled with it; `onEnable` queues it, the next physics
/// step adds it at the object's world pose). It starts at rest. Added at run time
/// to a child of a moving object it falls on its own from its world pose.
///
/// Constraints lock movement per world axis (`kFreezePositionX`...). Freezing
/// all holds the body where it is (gravity, contacts and vehicle forces do not
/// move it); a pose set through its transform still moves it at once.
///
/// Traces (category "physics", the object's path as subject, its world position
/// [x, y, z] in metres as value): "added" when it joins the simulation, "removed"
/// when it leaves, "frozen" when every constraint is set, "released" when a
/// frozen body is let go.
///
/// Units: kg, metres, seconds; velocities m/s and rad/s; forces N, impulses N·s.
/// Linear drag d (1/s): without other forces the velocity decays as exp(−d·t).
/// Setters work before the body exists and while it runs; changes take effect
/// at once or in the next step.
#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rc {

template <class T> class TypeBuilder;
class Object;

namespace physics_detail {
struct BodyState;
}

enum class BodyType { Dynamic, Kinematic, Static };

/// How `addForce` reads its vector.
enum class ForceMode {
    Force,         ///< N, applied over the next physics step
    Impulse,       ///< N·s, at once
    Acceleration,  ///< m/s², over the next step, whatever the mass
    VelocityChange ///< m/s, at once, whatever the mass
};

/// Per-axis locks (world axes), combinable with |.
namespace BodyConstraints {
constexpr uint32_t kNone = 0;
constexpr uint32_t kFreezePositionX = 1u << 0;
constexpr uint32_t kFreezePositionY = 1u << 1;
constexpr uint32_t kFreezePositionZ = 1u << 2;
constexpr uint32_t kFreezeRotationX = 1u << 3;
constexpr uint32_t kFreezeRotationY = 1u << 4;
constexpr uint32_t kFreezeRotationZ = 1u << 5;
constexpr uint32_t kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ;
constexpr uint32_t kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ;
constexpr uint32_t kFreezeAll = kFreezePosition | kFreezeRotation;
} // namespace BodyConstraints

/// What a Rigidbody is set to; filled from scene files and by the setters.
struct BodySettings {
    BodyType type = BodyType::Dynamic;
    float mass = 1.0f;         ///< kg (dynamic bodies)
    float linearDrag = 0.0f;   ///< 1/s
    float angularDrag = 0.05f; ///< 1/s
    bool useGravity = true;
    uint32_t constraints = BodyConstraints::kNone;
    glm::vec3 centerOfMass{0.0f}; ///< object-local, metres
    bool keepAwake = false;       ///< never put to sleep (vehicles)
};

class Rigidbody : public Component {
  public:
    static constexpr float kDefaultMass = 1.0f;

    Rigidbody();
    ~Rigidbody() override;

    /// The Rigidbody on `object`: the one that is there, or a new one with
    /// `massIfAdded` kg. An existing body is left unchanged.
    static Rigidbody& ensure(Object& object, float massIfAdded = kDefaultMass);

    BodyType bodyType() const { return settings_.type; }
    void setBodyType(BodyType type);
    bool isKinematic() const { return settings_.type == BodyType::Kinematic; }
    void setKinematic(bool kinematic) { setBodyType(kinematic ? BodyType::Kinematic : BodyType::Dynamic); }

    float mass() const { return settings_.mass; }
    /// Refused (logged) unless > 0.
    void setMass(float kilograms);
    float linearDrag() const { return settings_.linearDrag; }
    void setLinearDrag(float perSecond);
    float angularDrag() const { return settings_.angularDrag; }
    void setAngularDrag(float perSecond);
    bool useGravity() const { return settings_.useGravity; }
    void setUseGravity(bool use);

    uint32_t constraints() const { return settings_.constraints; }
    void setConstraints(uint32_t flags);
    /// Locks every position and rotation axis (and stops the body).
    void freezeAll() { setConstraints(BodyConstraints::kFreezeAll); }
    /// Unlocks every axis (and wakes the body).
    void releaseAll() { setConstraints(BodyConstraints::kNone); }
    bool isFrozen() const { return settings_.constraints == BodyConstraints::kFreezeAll; }

    glm::vec3 centerOfMass() const { return settings_.centerOfMass; }
    void setCenterOfMass(const glm::vec3& local);
    void setKeepAwake(bool keepAwake);
    const BodySettings& bodySettings() const { return settings_; }

    /// Velocity of the centre of mass, m/s (the one that will be given, before the body exists).
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& metresPerSecond);
    glm::vec3 angularVelocity() const; ///< rad/s, world axes
    void setAngularVelocity(const glm::vec3& radiansPerSecond);

    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    /// Kinematic bodies: moves to the world pose over the next step, pushing what is in the way.
    void movePosition(const glm::vec3& world);
    void moveRotation(const glm::quat& world);

    /// The object's world pose as the simulation has it (the transform's before the body exists).
    glm::vec3 position() const;
    glm::quat rotation() const;

    bool isSleeping() const;
    void wakeUp();
    /// True while the body takes part in the simulation.
    bool isSimulated() const;

    static void describe(TypeBuilder<Rigidbody>& t);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    physics_detail::BodyState* state() const { return state_.get(); }
    std::weak_ptr<physics_detail::BodyState> stateHandle() const { return state_; }

  private:
    void changed(bool rebuild);

    BodySettings settings_;
    std::shared_ptr<physics_detail::BodyState> state_;
};

} // namespace rc
