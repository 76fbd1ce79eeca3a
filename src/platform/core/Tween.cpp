#include "platform/core/Tween.h"

#include "platform/core/Object.h"
#include "platform/core/Prefetch.h"

#include <algorithm>

namespace rc {

// --- TweenRef

TweenRef& TweenRef::setEase(Ease ease) {
    if (auto s = state_.lock()) s->ease = ease;
    return *this;
}
TweenRef& TweenRef::setDelay(float seconds) {
    if (auto s = state_.lock()) s->delay = std::max(0.0f, seconds);
    return *this;
}
TweenRef& TweenRef::setLoops(int loops, bool yoyo) {
    if (auto s = state_.lock()) {
        s->loops = loops == 0 ? 1 : loops;
        s->yoyo = yoyo;
    }
    return *this;
}
TweenRef& TweenRef::onUpdate(std::function<void()> fn) {
    if (auto s = state_.lock()) s->onUpdate = std::move(fn);
    return *this;
}
TweenRef& TweenRef::onComplete(std::function<void()> fn) {
    if (auto s = state_.lock()) s->onComplete = std::move(fn);
    return *this;
}
void TweenRef::kill() {
    if (auto s = state_.lock()) s->killed = true;
}
void TweenRef::pause() {
    if (auto s = state_.lock()) s->paused = true;
}
void TweenRef::play() {
    if (auto s = state_.lock()) s->paused = false;
}
bool TweenRef::isActive() const {
    auto s = state_.lock();
    return s && !s->killed && !s->completed;
}
uint64_t TweenRef::id() const {
    auto s = state_.lock();
    return s ? s->id : 0;
}

// --- Tweens

TweenRef Tweens::add(std::shared_ptr<TweenState> state) {
    state->id = nextId_++;
    state->duration = std::max(0.0f, state->duration);
    tweens_.push_back(state);
    return TweenRef(std::move(state));
}

namespace {
template <class V>
std::shared_ptr<TweenState> makeLerp(std::weak_ptr<void> liveness, std::function<V()> get,
                                     std::function<void(V)> set, V end, float duration) {
    auto s = std::make_shared<TweenState>();
    s->hasTarget = !liveness.expired();
    s->target = std::move(liveness);
    s->duration = duration;
    auto start = std::make_shared<V>();
    s->begin = [start, get] { *start = get(); };
    s->apply = [start, set, end](float p) { set(*start + (end - *start) * p); };
    return s;
}
} // namespace

TweenRef Tweens::floatTo(std::weak_ptr<void> liveness, std::function<float()> get, std::function<void(float)> set,
                         float end, float duration) {
    return add(makeLerp<float>(std::move(liveness), std::move(get), std::move(set), end, duration));
}

TweenRef Tweens::vec2To(std::weak_ptr<void> liveness, std::function<glm::vec2()> get,
                        std::function<void(glm::vec2)> set, glm::vec2 end, float duration) {
    return add(makeLerp<glm::vec2>(std::move(liveness), std::move(get), std::move(set), end, duration));
}

TweenRef Tweens::vec3To(std::weak_ptr<void> liveness, std::function<glm::vec3()> get,
                        std::function<void(glm::vec3)> set, glm::vec3 end, float duration) {
    return add(makeLerp<glm::vec3>(std::move(liveness), std::move(get), std::move(set), end, duration));
}

TweenRef Tweens::localMove(Object& target, const glm::vec3& p, float duration) {
    Object* t = &target; // used only while the liveness check passes
    return vec3To(target.weak_from_this(), [t] { return t->transform().localPosition(); },
                  [t](glm::vec3 v) { t->transform().setLocalPosition(v); }, p, duration);
}

TweenRef Tweens::move(Object& target, const glm::vec3& p, float duration) {
    Object* t = &target;
    return vec3To(target.weak_from_this(), [t] { return t->transform().position(); },
                  [t](glm::vec3 v) { t->transform().setPosition(v); }, p, duration);
}

TweenRef Tweens::scale(Object& target, const glm::vec3& sc, float duration) {
    Object* t = &target;
    return vec3To(target.weak_from_this(), [t] { return t->transform().localScale(); },
                  [t](glm::vec3 v) { t->transform().setLocalScale(v); }, sc, duration);
}

TweenRef Tweens::localRotate(Object& target, const glm::vec3& euler, float duration) {
    Object* t = &target;
    auto s = std::make_shared<TweenState>();
    s->hasTarget = true;
    s->target = target.weak_from_this();
    s->duration = duration;
    auto from = std::make_shared<glm::vec3>();
    auto delta = std::make_shared<glm::vec3>();
    s->begin = [t, from, delta, euler] {
        *from = t->transform().localEulerAngles();
        for (int i = 0; i < 3; ++i) (*delta)[i] = wrapDegrees180(euler[i] - (*from)[i]);
    };
    s->apply = [t, from, delta](float p) { t->transform().setLocalEulerAngles(*from + *delta * p); };
    return add(std::move(s));
}

TweenRef Tweens::delayedCall(float seconds, std::function<void()> fn) {
    auto s = std::make_shared<TweenState>();
    s->duration = 0.0f;
    s->delay = std::max(0.0f, seconds);
    s->begin = [] {};
    s->apply = [](float) {};
    s->onComplete = std::move(fn);
    return add(std::move(s));
}

TweenRef Tweens::delayedCall(std::weak_ptr<void> liveness, float seconds, std::function<void()> fn) {
    TweenRef ref = delayedCall(seconds, std::move(fn));
    auto& s = tweens_.back();
    s->hasTarget = !liveness.expired();
    s->target = std::move(liveness);
    return ref;
}

void Tweens::killTweensOf(const void* target) {
    for (auto& t : tweens_) {
        auto p = t->target.lock();
        if (p && p.get() == target) t->killed = true;
    }
}

void Tweens::advance(float dt) {
    advancing_ = true;
    const size_t count = tweens_.size(); // tweens started from callbacks begin next frame
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count) prefetchBytes<sizeof(TweenState)>(tweens_[i + kPrefetchAhead].get());
        std::shared_ptr<TweenState> t = tweens_[i]; // keep alive across callbacks
        if (t->killed || t->completed || t->paused) continue;
        if (t->hasTarget && t->target.expired()) {
            t->killed = true; // dropped silently with its target
            continue;
        }
        if (!t->started) {
            t->started = true; // the first update is the tween's time zero
        } else {
            t->elapsed += dt;
        }
        if (!t->begun) {
            if (t->elapsed + 1e-6f < t->delay) continue;
            t->begin();
            t->begun = true;
        }
        const float local = t->duration > 0.0f ? (t->elapsed - t->delay) / t->duration : 1.0f;
        bool done = local + 1e-6f >= 1.0f;
        float p = done ? 1.0f : local;
        const bool reverse = t->yoyo && (t->loopIndex % 2 == 1);
        t->apply(applyEase(t->ease, reverse ? 1.0f - p : p));
        if (t->killed) continue;
        if (t->onUpdate) t->onUpdate();
        if (!done || t->killed) continue;
        if (t->loops < 0 || t->loopIndex + 1 < t->loops) {
            ++t->loopIndex;
            t->elapsed = t->delay;
            continue;
        }
        t->completed = true;
        if (t->onComplete) t->onComplete();
    }
    advancing_ = false;
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) { return t->killed || t->completed; });
}

void Tweens::clear() { tweens_.clear(); }

size_t Tweens::activeCount() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (!t->killed && !t->completed) ++n;
    return n;
}

} // namespace rc
