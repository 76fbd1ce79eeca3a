/*
 * Runs tweens as shared states in one list, kept in start order. Starting one fills a state and
 * appends it; the caller gets a weak reference that can still shape it before its first update.
 * advance() then takes each state through delay, capture of the start value, eased writes, loops
 * and completion. Kills and completions just set flags, and the list is pruned at the end of the
 * pass, so callbacks may start or kill tweens while it is being walked.
 */
#include "platform/core/Tween.h"

#include "platform/core/Object.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace rc {

// --- TweenRef

TweenRef& TweenRef::setEase(Ease ease) {
    // The list holds the state, this reference does not: once the tween has been removed, lock()
    // gives null and the setters do nothing but still chain.
    if (auto s = state_.lock()) s->ease = ease;
    return *this;
}
TweenRef& TweenRef::setDelay(float seconds) {
    if (auto s = state_.lock()) s->delay = std::max(0.0f, seconds);
    return *this;
}
TweenRef& TweenRef::setLoops(int loops, bool yoyo) {
    if (auto s = state_.lock()) {
        // A count of 0 is taken as one pass; a negative count repeats for ever.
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
// A paused tween still counts as active.
bool TweenRef::isActive() const {
    auto s = state_.lock();
    return s && !s->killed && !s->completed;
}
uint64_t TweenRef::id() const {
    auto s = state_.lock();
    // Ids start at 1, so 0 stands for a tween that is gone.
    return s ? s->id : 0;
}

// --- Tweens

std::shared_ptr<TweenState> Tweens::make() {
    return makePooled<TweenState>(pool_);
}

TweenRef Tweens::add(std::shared_ptr<TweenState> state) {
    state->id = nextId_++;
    // A negative duration becomes 0, which advance() treats as complete at once instead of
    // dividing by it.
    state->duration = std::max(0.0f, state->duration);
    tweens_.push_back(state);
    return TweenRef(std::move(state));
}

namespace {
/// `s` as a tween from the value `get` reads when it begins to `end`, written through `set`.
template <class V>
std::shared_ptr<TweenState> lerp(std::shared_ptr<TweenState> s, std::weak_ptr<void> liveness,
                                 std::function<V()> get, std::function<void(V)> set, V end, float duration) {
    // Must be read before the move below empties the pointer. With an empty liveness this is
    // false, and advance() skips the target check.
    s->hasTarget = !liveness.expired();
    s->target = std::move(liveness);
    s->duration = duration;
    // Both lambdas need the same start value, one to fill it and one to read it, so it lives on
    // the heap; captured by value, each would have its own copy.
    auto start = std::make_shared<V>();
    s->begin = [start, get] { *start = get(); };
    s->apply = [start, set, end](float p) { set(*start + (end - *start) * p); };
    return s;
}
} // namespace

TweenRef Tweens::floatTo(std::weak_ptr<void> liveness, std::function<float()> get, std::function<void(float)> set,
                         float end, float duration) {
    return add(lerp<float>(make(), std::move(liveness), std::move(get), std::move(set), end, duration));
}

TweenRef Tweens::vec2To(std::weak_ptr<void> liveness, std::function<glm::vec2()> get,
                        std::function<void(glm::vec2)> set, glm::vec2 end, float duration) {
    return add(lerp<glm::vec2>(make(), std::move(liveness), std::move(get), std::move(set), end, duration));
}

TweenRef Tweens::vec3To(std::weak_ptr<void> liveness, std::function<glm::vec3()> get,
                        std::function<void(glm::vec3)> set, glm::vec3 end, float duration) {
    return add(lerp<glm::vec3>(make(), std::move(liveness), std::move(get), std::move(set), end, duration));
}

TweenRef Tweens::pose(TweenState::Kind kind, Object& target, const glm::vec3& to, float duration) {
    auto s = make();
    s->kind = kind;
    s->object = &target;
    s->hasTarget = true;
    // advance() tests this weak pointer before captureStart() or write() follows the raw object
    // pointer, so the two must be set together.
    s->target = target.weak_from_this();
    s->to = to;
    s->duration = duration;
    return add(std::move(s));
}

TweenRef Tweens::localMove(Object& target, const glm::vec3& p, float duration) {
    return pose(TweenState::Kind::LocalMove, target, p, duration);
}

TweenRef Tweens::move(Object& target, const glm::vec3& p, float duration) {
    return pose(TweenState::Kind::Move, target, p, duration);
}

TweenRef Tweens::scale(Object& target, const glm::vec3& sc, float duration) {
    return pose(TweenState::Kind::LocalScale, target, sc, duration);
}

TweenRef Tweens::localRotate(Object& target, const glm::vec3& euler, float duration) {
    return pose(TweenState::Kind::LocalRotate, target, euler, duration);
}

void Tweens::captureStart(TweenState& t) {
    switch (t.kind) {
    case TweenState::Kind::Custom:
        t.begin();
        break;
    case TweenState::Kind::LocalMove:
        t.from = t.object->transform().localPosition();
        break;
    case TweenState::Kind::Move:
        t.from = t.object->transform().position();
        break;
    case TweenState::Kind::LocalScale:
        t.from = t.object->transform().localScale();
        break;
    case TweenState::Kind::LocalRotate:
        t.from = t.object->transform().localEulerAngles();
        for (int i = 0; i < 3; ++i)
            t.turn[i] = wrapDegrees180(t.to[i] - t.from[i]);
        break;
    }
}

void Tweens::write(TweenState& t, float p) {
    switch (t.kind) {
    case TweenState::Kind::Custom:
        t.apply(p);
        break;
    case TweenState::Kind::LocalMove:
        t.object->transform().setLocalPosition(t.from + (t.to - t.from) * p);
        break;
    case TweenState::Kind::Move:
        // The path is fixed in world space: each write converts through the parent's current pose,
        // so the object keeps to it even while the parent moves.
        t.object->transform().setPosition(t.from + (t.to - t.from) * p);
        break;
    case TweenState::Kind::LocalScale:
        t.object->transform().setLocalScale(t.from + (t.to - t.from) * p);
        break;
    case TweenState::Kind::LocalRotate:
        // The sum may leave [0, 360): 350 plus a turn of 20 ends at 370, which is the same
        // rotation as 10.
        t.object->transform().setLocalEulerAngles(t.from + t.turn * p);
        break;
    }
}

TweenRef Tweens::delayedCall(float seconds, std::function<void()> fn) {
    auto s = make();
    s->duration = 0.0f;
    s->delay = std::max(0.0f, seconds);
    // Custom tweens have begin and apply called without a check, and calling an empty
    // std::function throws, so a pure timer needs these stubs.
    s->begin = [] {};
    s->apply = [](float) {};
    s->onComplete = std::move(fn);
    return add(std::move(s));
}

TweenRef Tweens::delayedCall(std::weak_ptr<void> liveness, float seconds, std::function<void()> fn) {
    TweenRef ref = delayedCall(seconds, std::move(fn));
    // The call above has just appended its state, so it is the last entry; nothing may be added in
    // between.
    auto& s = tweens_.back();
    s->hasTarget = !liveness.expired();
    s->target = std::move(liveness);
    return ref;
}

void Tweens::killTweensOf(const void* target) {
    for (auto& t : tweens_) {
        auto p = t->target.lock();
        // A target already destroyed locks to null and is skipped here; a null argument therefore
        // matches nothing. Matches are only flagged, and leave the list at the end of a pass.
        if (p && p.get() == target) t->killed = true;
    }
}

void Tweens::advance(float dt) {
    advancing_ = true;
    const size_t count = tweens_.size(); // tweens started from callbacks begin next frame
    for (size_t i = 0; i < count; ++i) {
        // The states lie in start order; the posed objects do not: ask for one a few places ahead,
        // its transform and the line before the object, where the shared count its liveness check
        // reads sits (objects are made with make_shared, the count just ahead of the object).
        if (i + kPrefetchAhead < count) {
            if (const Object* o = tweens_[i + kPrefetchAhead]->object) {
                prefetchBytes<1>(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(o) - 16));
                prefetchBytes<sizeof(Transform)>(&o->transform());
            }
        }
        // Entries leave the list only after the pass (clear() inside it kills instead), so the
        // state outlives any callback below.
        TweenState* t = tweens_[i].get();
        // Skipping before elapsed is touched is what stops a paused tween's clock.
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
            // The tolerance keeps a sum of frame times that lands just short of the delay from
            // costing one more frame.
            if (t->elapsed + 1e-6f < t->delay) continue;
            captureStart(*t);
            t->begun = true;
        }
        // With delay 0.5, duration 1 and frames of 0.25, updates see elapsed 0, 0.25, 0.5 and so
        // on: the third captures the start at progress 0, and the seventh, at 1.5, finishes.
        const float local = t->duration > 0.0f ? (t->elapsed - t->delay) / t->duration : 1.0f;
        bool done = local + 1e-6f >= 1.0f;
        // Progress is set to exactly 1 on the last step, so a long frame cannot carry the value
        // past its end.
        float p = done ? 1.0f : local;
        // Odd passes run backwards, so two loops with yoyo finish at the start value.
        const bool reverse = t->yoyo && (t->loopIndex % 2 == 1);
        write(*t, applyEase(t->ease, reverse ? 1.0f - p : p));
        // The write may run a caller's setter, which can kill this tween; the flag is tested again
        // after each callback.
        if (t->killed) continue;
        if (t->onUpdate) t->onUpdate();
        if (!done || t->killed) continue;
        // With loops 3, the index goes 0, 1, 2 and the third pass falls through to completion.
        if (t->loops < 0 || t->loopIndex + 1 < t->loops) {
            ++t->loopIndex;
            // Going back to the delay rather than to 0 means later loops do not wait again. begun
            // stays true, so they reuse the first start value.
            t->elapsed = t->delay;
            continue;
        }
        // Set before the callback, so isActive() already reads false inside it.
        t->completed = true;
        if (t->onComplete) t->onComplete();
    }
    advancing_ = false;
    // erase_if keeps the order of the remaining entries, which preserves start order for the next
    // pass.
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) { return t->killed || t->completed; });
}

// Emptying the list during the pass would destroy the state whose callback is running and leave
// advance() indexing past the end.
void Tweens::clear() {
    if (advancing_) { // inside a callback of the pass: end them all when it is over
        for (auto& t : tweens_)
            t->killed = true;
        return;
    }
    tweens_.clear();
}

// Includes paused tweens, and those whose target has died but which advance() has not yet dropped.
size_t Tweens::activeCount() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (!t->killed && !t->completed) ++n;
    return n;
}

} // namespace rc
