/*
 * Converts between Euler angles and quaternions, and derives world poses from stored local ones.
 * Setters write a local value and raise the version; children are not told. Instead, a read
 * through world() climbs to the root and, on the way back down, recomputes each level whose
 * version, parent or parent stamp differs. World setters convert into the parent's space and end
 * in the local setters, so they raise the version too.
 */
#include "platform/core/Transform.h"

#include "platform/core/Object.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace rc {

// fmod keeps the sign of its input, so a negative remainder is shifted up: -30 becomes 330.
float wrapDegrees360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f; // fmod of a tiny negative can round up to 360
    return r;
}

float wrapDegrees180(float degrees) {
    float r = wrapDegrees360(degrees);
    return r > 180.0f ? r - 360.0f : r;
}

glm::quat quatFromEuler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 eulerFromQuat(const glm::quat& q) {
    // R = Ry * Rx * Rz; element (row, col) of glm's column-major matrix is m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    // Rounding can push the element slightly past 1, where asin would give NaN.
    const float sx = glm::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    // Near x = ±90 the elements that separate y from z vanish, as they all carry cos x. What
    // remains is one combined angle, so z stays 0: x 90, y 30, z 10 reads back as 90, 20, 0.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: fold the whole yaw into Y.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    // Snap values within float noise of a whole degree so 90 reads as 90, not 89.99999.
    for (int i = 0; i < 3; ++i) {
        const float rounded = std::round(deg[i]);
        // Snapping comes before wrapping: -0.0005 becomes 0 here, but wrapped first it would be
        // 359.9995 and then snap to 360, outside the range.
        if (std::abs(deg[i] - rounded) < 1e-3f) deg[i] = rounded;
        deg[i] = wrapDegrees360(deg[i]);
    }
    return deg;
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    changed();
}

void Transform::setLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    changed();
}

void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    changed();
}

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

const Transform::World& Transform::world() const {
    const Object* parentObject = owner_.parent();
    const Transform* parent = parentObject ? &parentObject->transform() : nullptr;
    const World* above = parent ? &parent->world() : nullptr;
    if (!world_) world_ = std::make_unique<World>();
    World& w = *world_;
    // The parent's stamp moves whenever its values are recomputed, so a change far above reaches
    // this level through each stamp in between.
    if (w.ownVersion == version_ && w.parent == parent && (!above || w.parentStamp == above->stamp)) return w;
    w.matrix = above ? above->matrix * localMatrix() : localMatrix();
    w.rotation = above ? glm::normalize(above->rotation * localRotation_) : localRotation_;
    w.ownVersion = version_;
    w.parent = parent;
    w.parentStamp = above ? above->stamp : 0;
    ++w.stamp;
    return w;
}

glm::mat4 Transform::worldMatrix() const {
    return world().matrix;
}

glm::vec3 Transform::position() const {
    const Object* parent = owner_.parent();
    if (!parent) return localPosition_;
    return glm::vec3(parent->transform().world().matrix * glm::vec4(localPosition_, 1.0f));
}

glm::quat Transform::rotation() const {
    return owner_.parent() ? world().rotation : localRotation_;
}

glm::vec3 Transform::lossyScale() const {
    const Object* parent = owner_.parent();
    return parent ? parent->transform().lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& world) {
    const Object* parent = owner_.parent();
    if (!parent) {
        setLocalPosition(world);
        return;
    }
    setLocalPosition(glm::vec3(glm::inverse(parent->transform().worldMatrix()) * glm::vec4(world, 1.0f)));
}

void Transform::setRotation(const glm::quat& world) {
    const Object* parent = owner_.parent();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    setLocalRotation(parent ? glm::inverse(parent->transform().rotation()) * world : world);
}

// The delta is rotated but not scaled, so its length is in world units even under a scaled parent.
void Transform::translateLocal(const glm::vec3& delta) { setPosition(position() + rotation() * delta); }

} // namespace rc
