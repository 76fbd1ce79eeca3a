/// Collider: the base of the collision shapes (box, sphere, capsule, mesh).
///
/// A collider belongs to the nearest enabled Rigidbody on its object or an
/// ancestor; without one it is static (a wall, the ground, a zone marker) and
/// a pose set through its transform moves it. A trigger collider (`isTrigger`)
/// does not collide: it reports overlaps (see PhysicsWorld.h for the events).
///
/// Shapes are given in the object's own axes, offset by `center`, and scaled by
/// the object's world scale (absolute values). Dimensions in metres before scale.
///
/// Lifetime: the collider takes part while it is enabled and its object active;
/// disabling, deactivating or destroying it ends its overlaps (exit events in
/// the next step). Every setter may be called at any time; shape, trigger flag
/// and offset changes take effect in the next step.
///
/// Friction and restitution: a body uses those of its first solid collider.
#pragma once

#include "platform/core/Component.h"

#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;
class Rigidbody;

namespace physics_detail {
struct ColliderState;
}

/// A shape as the physics layer builds it (object axes, unscaled metres).
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, Hull };
    Kind kind = Kind::Box;
    glm::vec3 size{1.0f};                           ///< box: full edge lengths
    float radius = 0.5f;                            ///< sphere, capsule
    float height = 2.0f;                            ///< capsule: total length, caps included
    int axis = 1;                                   ///< capsule: 0 X, 1 Y, 2 Z
    const std::vector<glm::vec3>* points = nullptr; ///< hull
};

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger);
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& center);
    float friction() const { return friction_; }
    void setFriction(float friction);
    float restitution() const { return restitution_; }
    void setRestitution(float restitution);

    /// The body this collider belongs to in the simulation now (nullptr: static or not simulated).
    Rigidbody* attachedRigidbody() const;

    virtual ShapeDesc shape() const = 0;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    physics_detail::ColliderState* state() const { return state_.get(); }

  protected:
    /// Subclasses call this when their dimensions change.
    void shapeChanged();
    /// Registers the fields every collider has ("isTrigger", "center", "friction", "restitution").
    template <class T> static void describeCommon(TypeBuilder<T>& t);

  private:
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    float friction_ = 0.6f;
    float restitution_ = 0.0f;
    std::shared_ptr<physics_detail::ColliderState> state_;
};

} // namespace rc
