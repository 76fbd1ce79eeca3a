/// Transform: the pose of a scene object relative to its parent.
///
/// Local position (metres), rotation (quaternion) and scale are stored; world
/// values are derived from the parent chain, and the world matrix and rotation
/// are kept between reads while nothing in the chain changed (each read checks
/// the chain: a comparison or two per level instead of a matrix product). Euler angles are in
/// degrees, applied in the order Z, then X, then Y (rotation = Ry * Rx * Rz);
/// reading gives each angle in [0, 360).
///
/// A Transform belongs to its Object and lives exactly as long as it.
/// Re-parenting goes through `Object::setParent`.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>

namespace rc {

class Object;

/// Euler helpers shared by transforms and tweens (degrees, Z-X-Y order).
glm::quat quatFromEuler(const glm::vec3& degrees);
glm::vec3 eulerFromQuat(const glm::quat& rotation); ///< each angle in [0, 360)
float wrapDegrees360(float degrees);                ///< into [0, 360)
float wrapDegrees180(float degrees);                ///< into (-180, 180]

class Transform {
  public:
    explicit Transform(Object& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }

    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }
    void setLocalScale(const glm::vec3& s);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setEulerAngles(const glm::vec3& degrees) { setRotation(quatFromEuler(degrees)); }

    /// Object-to-world and object-to-parent matrices.
    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;

    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    /// Moves by `delta` given in the object's own axes (e.g. {0, d, 0} along its up).
    void translateLocal(const glm::vec3& delta);
    /// Moves by `delta` in world axes.
    void translateWorld(const glm::vec3& delta) { setPosition(position() + delta); }
    /// Rotates by Euler degrees about the object's own axes.
    void rotateLocal(const glm::vec3& degrees) { setLocalRotation(localRotation_ * quatFromEuler(degrees)); }

    /// Incremented on every change of this transform (not of its parents);
    /// physics uses it to notice poses set from outside.
    uint64_t version() const { return version_; }

    Object& object() const { return owner_; }

  private:
    friend class Object; // re-parenting drops the kept world values

    /// World values as of the last read, with what they were worked out from.
    struct World {
        glm::mat4 matrix{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        uint64_t ownVersion = UINT64_MAX;  ///< this transform's version then (UINT64_MAX: none kept)
        const Transform* parent = nullptr; ///< compared only, never followed
        uint64_t parentStamp = 0;          ///< the parent's `stamp` then
        uint64_t stamp = 0;                ///< bumps every time these values are worked out again
    };
    /// This transform's world values, worked out again only when it, its parent or anything
    /// above changed since the last read.
    const World& world() const;
    void dropWorld() {
        if (world_) world_->ownVersion = UINT64_MAX;
    }
    void changed() { ++version_; }

    Object& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    uint64_t version_ = 0;
    mutable std::unique_ptr<World> world_; ///< made at the first world read (most objects never have one)
};

} // namespace rc
