#include "platform/vehicle/FollowCamera.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/vehicle/VehicleController.h"

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

namespace rc {

namespace {

float headingOf(const Transform& t, float fallback) {
    const glm::vec3 f = t.forward();
    if (f.x * f.x + f.z * f.z < 1e-8f) return fallback; // looking straight up or down
    return std::atan2(f.x, f.z);
}

float wrapPi(float a) {
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    a = std::fmod(a + std::numbers::pi_v<float>, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    return a - std::numbers::pi_v<float>;
}

float closeShare(float damping, float dt) {
    return 1.0f - std::exp(-std::max(damping, 0.0f) * dt);
}

} // namespace

Object* FollowCamera::currentTarget() {
    if (Object* t = target.get()) return t;
    VehicleController* v = followed_.get();
    if (!v || !v->isActiveAndEnabled()) {
        v = VehicleController::activePlayer(scene());
        followed_ = v ? v->handleAs<VehicleController>() : Handle<VehicleController>();
    }
    return v ? &v->object() : nullptr;
}

void FollowCamera::lateUpdate() {
    Object* t = currentTarget();
    if (!t) return;
    const Transform& tt = t->transform();
    const glm::vec3 targetPos = tt.position();
    const float heading = headingOf(tt, yaw_);
    const float dt = runtime().time().deltaTime;
    if (!placed_) {
        yaw_ = heading;
    } else {
        yaw_ = wrapPi(yaw_ + wrapPi(heading - yaw_) * closeShare(rotationDamping, dt));
    }
    const glm::vec3 wanted = targetPos - glm::vec3(std::sin(yaw_), 0.0f, std::cos(yaw_)) * distance +
                             glm::vec3(0.0f, height, 0.0f);
    position_ = placed_ ? position_ + (wanted - position_) * closeShare(positionDamping, dt) : wanted;
    placed_ = true;

    Transform& me = transform();
    me.setPosition(position_);
    const glm::vec3 look = targetPos + glm::vec3(0.0f, lookAtHeight, 0.0f) - position_;
    if (glm::dot(look, look) > 1e-8f) {
        const glm::vec3 dir = glm::normalize(look);
        const glm::vec3 up =
            std::abs(dir.y) > 0.999f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        me.setRotation(glm::quatLookAtLH(dir, up));
    }
}

void FollowCamera::describe(TypeBuilder<FollowCamera>& t) {
    t.field("distance", &FollowCamera::distance);
    t.field("height", &FollowCamera::height);
    t.field("lookAtHeight", &FollowCamera::lookAtHeight);
    t.field("positionDamping", &FollowCamera::positionDamping);
    t.field("rotationDamping", &FollowCamera::rotationDamping);
    t.field("target", &FollowCamera::target);
}

} // namespace rc
