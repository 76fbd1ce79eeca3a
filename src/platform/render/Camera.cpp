/*
 * Computes the view and projection matrices from the object's transform and the public fields, and
 * enters the camera in the runtime's RenderWorld from onCreate() to onDestroy(). active() asks
 * that same RenderWorld which camera draws.
 */
#include "platform/render/Camera.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/RenderWorld.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace rc {

glm::mat4 Camera::viewMatrix() const {
    // The scene's axes are +X right, +Y up, +Z forward; GL views look down -Z,
    // so the camera's own +Z is mirrored onto the view's -Z.
    const Transform& t = transform();
    // Built from position and rotation only, so no scale gets into the view.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The mirror is applied after the inverse: a point 5 m ahead of an unrotated camera at the
    // origin goes from z = 5 to z = -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

// Out-of-range fields are limited here and keep their stored values. The far plane stays beyond
// the near one: near 0.3 with far 0.1 uses 0.303.
glm::mat4 Camera::projectionMatrix(float aspect) const {
    const float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
    const float n = std::max(nearClip, 0.001f);
    const float f = std::max(farClip, n * 1.01f);
    return glm::perspective(fov, std::max(aspect, 1e-3f), n, f);
}

Camera* Camera::active(Runtime& runtime) {
    return RenderWorld::of(runtime).activeCamera();
}

void Camera::onCreate() {
    RenderWorld::of(runtime()).add(this);
    registered_ = true;
}

void Camera::onDestroy() {
    if (registered_) RenderWorld::of(runtime()).remove(this);
    registered_ = false;
}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClip", &Camera::nearClip);
    t.field("farClip", &Camera::farClip);
    t.field("depth", &Camera::depth);
    t.enumField("clearMode", &Camera::clearMode,
                {{"Sky", CameraClear::Sky}, {"SolidColor", CameraClear::SolidColor}});
    t.color("clearColor", &Camera::clearColor);
}

} // namespace rc
