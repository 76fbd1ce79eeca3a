/// PhysicsWorld: the rigid-body simulation of a runtime, and where contacts come from.
///
/// One per runtime, a runtime service (`PhysicsWorld::of(runtime)` makes it on
/// first use; bodies and colliders do that themselves, so a scene with physics
/// components simply simulates). It registers itself as a `RuntimeSystem` and
/// is destroyed with the runtime, after the scene.
///
/// Each fixed step (`physicsStep`, after every component's `fixedUpdate`):
///  1. structure: bodies and colliders enabled since the last step join the
///     simulation; colliders find their body (the nearest enabled `Rigidbody`
///     on their own object or an ancestor; none: a static collider);
///  2. transforms → physics: a pose set through a transform since the last step
///     (its `Transform::version()` changed) moves the body or static collider
///     there at once (a teleport: no sweep, no velocity from the jump). For a
///     kinematic, static or fully frozen body a move of a parent counts too;
///     a dynamic body follows only a pose set on its own transform;
///  3. the simulation runs `substeps` equal sub-steps (gravity, forces added
///     since the last step, vehicles, contacts, continuous collision detection
///     for fast bodies), or more when a component asked for more in this step
///     (`requestSubsteps`: a fast vehicle does, see VehicleController.h);
///  4. bodies that have been still for a few steps go to sleep (PhysicsSettings::stillSteps);
///     a sleeping body wakes when something touches it, moves it or pushes it;
///  5. physics → transforms: every awake dynamic body writes its world pose
///     back (parents first), so children of a moving object keep falling on
///     their own;
///  6. contacts: this step's overlapping collider pairs are compared with the
///     last step's. New trigger pairs raise trigger-enter, lasting ones
///     trigger-stay (every step), ended ones trigger-exit — also when the
///     overlap ended because a collider was disabled, deactivated or destroyed.
///     New touching pairs of two solid colliders, one of them on a dynamic body,
///     raise collision-enter. A trigger pair needs one side on a dynamic or
///     kinematic body. All enters are sent first, then stays, then exits; within
///     each, pairs in the order of their colliders' registration (stable from
///     run to run, not pointer order).
///
/// A collider that is destroyed ends its overlaps at once (its exits are sent
/// while it is being destroyed, so `other` still names it); a scene load ends
/// the overlaps of the content it destroys silently.
///
/// Each event of a pair goes to both sides: to the object of the collider and,
/// when that collider belongs to a body on an ancestor, to the body's object too
/// (each object once per pair), also to disabled components (see Object::send*).
/// In the `Contact`, `self` is the object of the receiving side's collider,
/// `other` the other collider's object (always set: a side whose partner is
/// gone is not told), `normal` points from the other collider towards `self`
/// (world space), and `relativeSpeed` (collision enter) is the speed of the two
/// bodies relative to each other before the step, m/s. Callbacks may enable, disable, move, add and
/// destroy anything; changes take effect in the next step.
///
/// Units: metres, seconds, kilograms, newtons; angles in radians where a
/// velocity is given (rad/s).
#pragma once

#include "platform/core/Runtime.h"

#include <cstddef>
#include <memory>

#include <glm/glm.hpp>

namespace rc {

namespace physics_detail {
struct WorldState;
}

struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f}; ///< m/s²
    /// Simulation sub-steps per fixed step (at least 1). One holds for everything that
    /// moves at the game's speeds; fast vehicles ask for more (`requestSubsteps`).
    int substeps = 1;
    /// The most sub-steps a request can get, per fixed step.
    static constexpr int kMaxSubsteps = 4;
    /// A contact point counts while the colliders are closer than this, metres
    /// (a small allowance so that resting contacts do not flicker).
    float contactSlop = 0.01f;
    /// A dynamic body that stays slower than these for `stillSteps` steps in a row (both its
    /// velocity and how far it went: contacts push a body out of another without giving it
    /// velocity) goes to
    /// sleep (with whatever it touches, once all of that is still too) instead of after
    /// Bullet's two seconds: a body that comes to rest costs nothing from then on.
    float stillSpeed = 0.05f;        ///< m/s
    float stillAngularSpeed = 0.05f; ///< rad/s
    /// Two: a body in free fall is never this slow twice in a row. A body that joins at rest
    /// counts its joining as one (one that is not held up falls in its first step).
    int stillSteps = 2;
};

class PhysicsWorld : public RuntimeSystem {
  public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of a runtime, installed on first use.
    static PhysicsWorld& of(Runtime& runtime);
    /// The world of a runtime, or nullptr when none was installed.
    static PhysicsWorld* find(const Runtime& runtime);

    Runtime& runtime() const { return runtime_; }

    const PhysicsSettings& settings() const;
    void setGravity(const glm::vec3& gravity);
    glm::vec3 gravity() const { return settings().gravity; }
    /// Sub-steps per fixed step; values below 1 are refused (logged).
    void setSubsteps(int substeps);
    /// At least `substeps` sub-steps (up to PhysicsSettings::kMaxSubsteps) for the coming
    /// simulation of this fixed step only; asked from `fixedUpdate`. The largest request wins.
    void requestSubsteps(int substeps);
    /// Sub-steps of the last simulated fixed step.
    int lastSubsteps() const;

    /// Bodies and colliders taking part now (enabled, on active objects).
    size_t bodyCount() const;
    size_t colliderCount() const;

    void physicsStep(float stepSeconds) override;
    void sceneUnloading() override;
    void sceneLoaded() override;

    /// Internal state for the physics and vehicle implementation files.
    physics_detail::WorldState& state() { return *state_; }

  private:
    Runtime& runtime_;
    std::unique_ptr<physics_detail::WorldState> state_;
};

} // namespace rc
