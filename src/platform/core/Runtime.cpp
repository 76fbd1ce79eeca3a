/*
 * Drives one run of the game: `tick` moves the clocks, then takes scene changes, first runs, fixed
 * steps, updates, routines, tweens, late updates, rendering and deferred destroys in a fixed
 * order. Components join `live_` and the phase lists when they first become active and remember
 * their indices, so removal just nulls a slot; `compactLive` closes the holes late in the frame.
 * `enabledCalled_` records whether a component is enabled, and the phase loops read it instead of
 * the object. Systems and listeners are called from copies of their lists, so a callback may add
 * or remove some.
 */
#include "platform/core/Runtime.h"

#include "platform/core/Component.h"
#include "platform/core/Prefetch.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace rc {

namespace {
Runtime* gCurrentRuntime = nullptr; // innermost live runtime (tests may nest them)
} // namespace

std::string eventValue(const PreferenceStore::Value& v) {
    if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&v)) {
        if (std::isnan(*f)) return "\"nan\"";
        if (std::isinf(*f)) return *f > 0 ? "\"inf\"" : "\"-inf\"";
        char buf[32];
        // Takes the fewest digits that read back as the same float: 0.1f gives 0.1 at once, while
        // 16777216 needs 8 digits because 6 give 1.67772e+07. Nine are enough for any finite
        // float.
        for (int digits = 6; digits <= 9; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*g", digits, double(*f));
            if (std::strtof(buf, nullptr) == *f) break;
        }
        return buf;
    }
    // The replace handler puts a substitute character where the text is not valid UTF-8; the
    // default handler would throw.
    return nlohmann::json(std::get<std::string>(v))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string eventVector(const glm::vec3& v) {
    // Adding 0.0 turns a negative zero into a plain one, so -0.0001 prints as 0.000 and not as
    // -0.000.
    auto milli = [](float x) { return std::round(double(x) * 1000.0) / 1000.0 + 0.0; };
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.3f,%.3f,%.3f]", milli(v.x), milli(v.y), milli(v.z));
    return buf;
}

Runtime::Runtime(RuntimeSettings settings) : settings_(std::move(settings)), previous_(gCurrentRuntime) {
    gCurrentRuntime = this;
    store_ = settings_.dataDir.empty() ? std::make_unique<PreferenceStore>()
                                       : std::make_unique<PreferenceStore>(settings_.dataDir);
    store_->setObserver([this](std::string_view what, std::string_view key) {
        if (!tracing()) return;
        const auto& values = store_->values();
        const auto it = what == "set" ? values.find(std::string(key)) : values.end();
        emit("store", key, what, it == values.end() ? std::string() : eventValue(it->second));
    });
    scene_ = std::make_unique<Scene>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
}

Runtime::~Runtime() {
    shutdown();
    while (!services_.empty()) services_.pop_back(); // newest first
    if (gCurrentRuntime == this) gCurrentRuntime = previous_;
}

Runtime* Runtime::current() { return gCurrentRuntime; }

// Runs once, whether called early or by the destructor. The store is saved first, and systems hear
// of the unloading while the scene's components still exist.
void Runtime::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    store_->save();
    notifySceneUnloading();
    scene_->destroyAll();
    tweens_.clear();
}

void Runtime::setTimeScale(float scale) {
    // The negated comparison also refuses NaN. An accepted scale takes effect at the next `tick`,
    // because `deltaTime` is computed at its start.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        logError("time scale must be a finite number >= 0; kept " + std::to_string(time_.timeScale));
        return;
    }
    if (scale == time_.timeScale) return;
    time_.timeScale = scale;
    if (tracing()) emit("timeScale", "", std::to_string(scale));
}

void Runtime::addSystem(RuntimeSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Runtime::removeSystem(RuntimeSystem* system) { std::erase(systems_, system); }

void Runtime::setAppInBackground(bool background) {
    if (background == inBackground_) return;
    inBackground_ = background;
    if (tracing()) emit("app", "", background ? "background" : "foreground");
    if (background) store_->save();
    // Iterating over a copy means a listener removed by an earlier one is still called this time,
    // and one added now is not.
    const auto listeners = appStateListeners_;
    for (auto& [id, fn] : listeners) fn(background);
}

int Runtime::addAppStateListener(std::function<void(bool)> fn) {
    appStateListeners_.emplace_back(nextListenerId_, std::move(fn));
    return nextListenerId_++;
}

void Runtime::removeAppStateListener(int id) {
    std::erase_if(appStateListeners_, [id](const auto& l) { return l.first == id; });
}

int Runtime::addEventListener(EventListener listener) {
    eventListeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void Runtime::removeEventListener(int id) {
    std::erase_if(eventListeners_, [id](const auto& l) { return l.first == id; });
}

void Runtime::emit(std::string_view category, std::string_view subject, std::string_view detail,
                   std::string_view value) {
    if (eventListeners_.empty()) return;
    const RuntimeEvent e{category, subject, detail, value};
    const auto listeners = eventListeners_;
    for (auto& [id, fn] : listeners) fn(e);
}

// --- component lifecycle

void Runtime::componentBecameActive(Component& c) {
    // Registration and `onCreate` happen at the first activation only, so a component that was
    // never active gets neither `onCreate` nor `onDestroy`.
    if (!c.created_) {
        c.created_ = true;
        c.registryIndex_ = uint32_t(live_.size());
        live_.push_back(&c);
        for (int ph = 0; ph < kPhaseCount; ++ph) {
            c.phaseIndex_[ph] = uint32_t(phases_[ph].size());
            phases_[ph].push_back(&c);
        }
        ++liveCount_;
        c.onCreate();
    }
    // Tested after `onCreate`, which may itself have disabled or destroyed the component or
    // deactivated its object.
    if (c.enabled_ && !c.destroyed_ && c.object_->activeInHierarchy()) enableComponent(c);
}

void Runtime::componentBecameInactive(Component& c) {
    disableComponent(c);
    // Comes after `onDisable`, so a routine started there is ended too.
    routines_.stopAllOf(c);
}

void Runtime::enableComponent(Component& c) {
    if (c.enabledCalled_) return;
    c.enabledCalled_ = true;
    c.onEnable();
    // `startIndex_` shows that the component already waits in the queue, so switching it off and
    // on before its first run does not queue it twice. If `onEnable` disabled it again, it is
    // still queued, but `runStartPhase` passes over it.
    if (!c.started_ && c.startIndex_ == Component::kNoIndex) {
        c.startIndex_ = uint32_t(startQueue_.size());
        startQueue_.push_back(&c);
    }
}

void Runtime::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.onDisable();
}

void Runtime::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    disableComponent(c);
    routines_.stopAllOf(c);
    if (c.created_) c.onDestroy();
    routines_.stopAllOf(c); // onDestroy may have started one
    c.destroyed_ = true;
    // Slots are nulled and not erased, since a phase loop further up the call stack may be walking
    // these lists by index.
    if (c.registryIndex_ < live_.size() && live_[c.registryIndex_] == &c) {
        live_[c.registryIndex_] = nullptr;
        --liveCount_;
        liveHoles_ = true;
    }
    c.registryIndex_ = Component::kNoIndex;
    for (int ph = 0; ph < kPhaseCount; ++ph) {
        const size_t i = c.phaseIndex_[ph];
        if (i < phases_[ph].size() && phases_[ph][i] == &c) phases_[ph][i] = nullptr;
        c.phaseIndex_[ph] = Component::kNoIndex;
    }
    if (c.startIndex_ < startQueue_.size() && startQueue_[c.startIndex_] == &c)
        startQueue_[c.startIndex_] = nullptr;
    c.startIndex_ = Component::kNoIndex;
}

// Turns [A, null, B] into [A, B] and moves B's stored index from 2 to 1. It must not run during a
// phase loop, whose position would then point at another component.
void Runtime::compactLive() {
    if (!liveHoles_ || iterating_ > 0) return;
    std::erase(live_, nullptr);
    for (size_t i = 0; i < live_.size(); ++i)
        live_[i]->registryIndex_ = uint32_t(i);
    for (int ph = 0; ph < kPhaseCount; ++ph) {
        std::erase(phases_[ph], nullptr);
        for (size_t i = 0; i < phases_[ph].size(); ++i)
            phases_[ph][i]->phaseIndex_[ph] = uint32_t(i);
    }
    liveHoles_ = false;
}

void Runtime::runStartPhase() {
    // Read in order while it grows: what a first run enables joins the end and starts in this
    // same phase. A component destroyed meanwhile has left a null behind.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        // A scene's components come here together, cold after its load: ask for one a few places ahead.
        if (i + kPrefetchAhead < startQueue_.size()) prefetchBytes<128>(startQueue_[i + kPrefetchAhead]);
        Component* c = startQueue_[i];
        if (!c) continue;
        // Cleared even when the component is passed over below, so that enabling it later can
        // queue it again.
        c->startIndex_ = Component::kNoIndex;
        // `enabledCalled_` says enabled and on an object active in the hierarchy, as in the
        // frame passes, without reading the object.
        if (c->started_ || c->destroyed_ || !c->enabledCalled_) continue;
        c->started_ = true;
        c->onFirstRun();
    }
    startQueue_.clear();
}

template <class F> void Runtime::forEachRunnable(F&& f, Phase phase) {
    // Indexed by `phase`, so the order of the flags must follow the `Phase` values.
    static constexpr bool Component::*kSkip[kPhaseCount] = {&Component::skipFixed_, &Component::skipUpdate_,
                                                            &Component::skipLate_};
    bool Component::*skip = kSkip[phase];
    std::vector<Component*>& list = phases_[phase];
    ++iterating_;
    const size_t count = list.size(); // components created meanwhile start next frame
    for (size_t i = 0; i < count; ++i) {
        // A phase list runs through the pools of many types in turn: ask for the component a few
        // places ahead (its vtable pointer, the flags read here and the start of its own fields).
        if (i + kPrefetchAhead < count) prefetchBytes<128>(list[i + kPrefetchAhead]);
        Component* c = list[i];
        if (!c) continue;
        if (c->*skip) { // no such callback (its base ran once): out of this phase's list for good
            list[i] = nullptr;
            c->phaseIndex_[phase] = Component::kNoIndex;
            liveHoles_ = true;
            continue;
        }
        // Enabled, not destroyed and on an object active in the hierarchy is what `enabledCalled_`
        // says (it goes with every onEnable / onDisable), so the loop does not read the object.
        if (!c->started_ || !c->enabledCalled_ || c->destroyed_) continue;
        f(*c);
    }
    --iterating_;
}

void Runtime::notifySceneUnloading() {
    const auto systems = systems_;
    for (auto* s : systems) s->sceneUnloading();
}

void Runtime::notifySceneLoaded() {
    const auto systems = systems_;
    for (auto* s : systems) s->sceneLoaded();
}

void Runtime::runFixedSteps() {
    const float step = time_.fixedDeltaTime;
    if (step <= 0.0f) return;
    accumulator_ += double(time_.deltaTime);
    int steps = 0;
    // Lets a remainder that rounding left just short of a step count as one. The subtraction can
    // then go slightly below zero, which the last line resets.
    constexpr double kEpsilon = 1e-7;
    while (accumulator_ + kEpsilon >= step && steps < time_.maxStepsPerFrame) {
        accumulator_ -= step;
        time_.fixedTime += step;
        ++steps;
        forEachRunnable([](Component& c) { c.fixedUpdate(); }, kFixedPhase);
        const auto systems = systems_;
        for (auto* s : systems) s->physicsStep(step);
    }
    // After a long frame the whole steps beyond the limit are dropped. With a limit of 5 and a
    // step of 0.02, 0.25 s runs 5 steps, and of the remaining 0.15 only about 0.01 is kept, so the
    // backlog does not grow from frame to frame.
    if (steps == time_.maxStepsPerFrame && accumulator_ >= step) accumulator_ = std::fmod(accumulator_, double(step));
    if (accumulator_ < 0.0) accumulator_ = 0.0;
}

void Runtime::tick(double realSeconds) {
    if (!(realSeconds >= 0.0)) realSeconds = 0.0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = float(realSeconds);
    time_.unscaledTime += realSeconds;
    time_.deltaTime = float(realSeconds * time_.timeScale);
    // Adds the rounded float, so `time` stays the sum of the deltas that callbacks see.
    time_.time += double(time_.deltaTime);
    // Set before any callback runs, so a wait begun in this frame's start phase or updates counts
    // from this frame and is not yet due in the routine pass below.
    routines_.setClock({time_.time, time_.unscaledTime, time_.frameCount});

    {
        const auto systems = systems_;
        for (auto* s : systems) s->beginFrame();
    }
    // 1. scene change
    scenes_->applyPending();
    // 2. start phase
    runStartPhase();
    // 3. physics
    runFixedSteps();
    // 4. input, per-frame updates
    {
        const auto systems = systems_;
        for (auto* s : systems) s->sampleInput();
    }
    forEachRunnable([](Component& c) { c.update(); }, kUpdatePhase);
    // 5. routines, then tweens
    routines_.resumeReady({time_.time, time_.unscaledTime, time_.frameCount});
    tweens_.advance(time_.deltaTime);
    // 6. late updates, rendering, deferred destroys
    forEachRunnable([](Component& c) { c.lateUpdate(); }, kLatePhase);
    {
        const auto systems = systems_;
        for (auto* s : systems) s->render();
    }
    // Destroying comes before compacting, so the holes it leaves are closed in the same frame.
    scene_->flushDestroys();
    compactLive();
    {
        const auto systems = systems_;
        for (auto* s : systems) s->endFrame();
    }
}

} // namespace rc
