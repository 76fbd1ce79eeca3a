/*
 * Shapes a looping engine clip from the state of a vehicle. On each update the code finds its
 * AudioSource and vehicle, aim() turns speed and throttle into a target pitch and gain, and
 * update() eases the current values towards them before writing them to the source. Both lookups
 * are cached in handles and repeated once a handle runs empty.
 */
#include "platform/vehicle/EngineSound.h"

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace rc {

namespace {
// NaN and infinity become 0, since std::clamp would pass a NaN straight on into the pitch and
// gain.
float unit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
} // namespace

VehicleController* EngineSound::vehicle() {
    if (VehicleController* v = vehicle_.get()) return v;
    for (Object* o = &object(); o; o = o->parent()) {
        if (auto* v = o->getComponent<VehicleController>()) {
            vehicle_ = v->handleAs<VehicleController>();
            return v;
        }
    }
    return nullptr;
}

AudioSource* EngineSound::source() {
    if (AudioSource* s = source_.get()) return s;
    if (auto* s = object().getComponent<AudioSource>()) {
        source_ = s->handleAs<AudioSource>();
        return s;
    }
    if (!sourceReported_) {
        logError("EngineSound on " + object().path() +
                 ": no AudioSource on the object; the engine is silent");
        sourceReported_ = true;
    }
    return nullptr;
}

void EngineSound::onEnable() {
    fresh_ = true;
}

void EngineSound::aim(const VehicleController* v) {
    const Rigidbody* body = v ? v->rigidbody() : nullptr;
    const Time& time = runtime().time();
    silenced_ = !v || !v->isActiveAndEnabled() || time.timeScale <= 0.0f ||
                AudioSystem::of(runtime()).paused() || (body && body->isFrozen());
    // Only the gain target is cleared; targetPitch_ keeps its last value, so the pitch does not
    // drop during a pause.
    if (silenced_) {
        targetGain_ = 0.0f;
        return;
    }
    const float top = v->topSpeedKmh();
    const float speed = top > 0.0f ? unit(v->speedKmh() / top) : 0.0f;
    const float throttle = unit(std::abs(v->throttleInput()));
    targetPitch_ = idlePitch + (topPitch - idlePitch) * speed + throttlePitch * throttle;
    const float share = unit(speedShare);
    const float idle = unit(idleGain);
    // With idleGain 0.3, speedShare 0.6, half speed and full throttle, the load is 0.6 × 0.5 + 0.4
    // × 1 = 0.7 and the gain 0.3 + 0.7 × 0.7 = 0.79.
    targetGain_ = idle + (1.0f - idle) * unit(share * speed + (1.0f - share) * throttle);
}

void EngineSound::update() {
    AudioSource* s = source();
    if (!s) return;
    aim(vehicle());
    const float dt = runtime().time().unscaledDeltaTime;
    if (fresh_) {
        pitch_ = targetPitch_;
        gain_ = 0.0f; // fades in
        fresh_ = false;
    }
    // A response of 0 or less gives k = 1, which jumps to the target and avoids the division.
    const float k = response > 0.0f ? 1.0f - std::exp(-dt / response) : 1.0f;
    pitch_ += (targetPitch_ - pitch_) * k;
    gain_ = silenced_ ? 0.0f : gain_ + (targetGain_ - gain_) * k;
    s->pitch = pitch_;
    s->setGain(gain_);
    if (!s->isPlaying() && !silenced_) s->play();
}

void EngineSound::describe(TypeBuilder<EngineSound>& t) {
    t.field("idlePitch", &EngineSound::idlePitch);
    t.field("topPitch", &EngineSound::topPitch);
    t.field("throttlePitch", &EngineSound::throttlePitch);
    t.field("idleGain", &EngineSound::idleGain);
    t.field("speedShare", &EngineSound::speedShare);
    t.field("response", &EngineSound::response);
}

} // namespace rc
