/// Tweens: values of scene objects animated over game time.
///
/// Start one through `Tweens` (owned by the Runtime) and shape it with the
/// returned `TweenRef`:
///
///     runtime.tweens().localRotate(arm, {0, 0, 45}, 2.0f).setEase(Ease::Linear)
///         .onComplete([this] { ... });
///
/// Rules:
/// - A tween first updates in the first tween phase after it was started (the
///   same frame when started before that phase, e.g. from `update()`; the next
///   frame when started from a tween callback). That first update is its time
///   zero: progress counts from there, after any delay, and the start value is
///   read when the delay has passed.
/// - Durations and delays are game seconds: time scale 0 stops tweens.
/// - Default easing: OutQuad.
/// - Tweens on the same value run side by side, updated in start order, so the
///   newest writes last.
/// - A tween whose target (object or component) has been destroyed is dropped
///   without calling its callbacks. Unloading a scene destroys its objects, so
///   all its tweens end with it.
/// - Zero duration: reaches its end value and completes at its first update.
/// - Callbacks run inside the tween phase; they may start and kill tweens (and clear them all:
///   those then end at the end of the pass, without further callbacks).
/// - Local rotation goes per axis along the shortest way to the target Euler
///   angles (350° → 10° passes through 0°).
#pragma once

#include "platform/core/BlockPool.h"
#include "platform/core/Easing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

class Object;
class Component;

/// One tween. The fields the tween pass reads every frame come first, together; the object-pose
/// tweens (`kind` other than Custom) keep their values here and write the transform directly.
struct TweenState {
    enum class Kind : uint8_t { Custom, LocalMove, Move, LocalScale, LocalRotate };

    float duration = 0.0f;
    float delay = 0.0f;
    float elapsed = 0.0f;        ///< game seconds since the tween (incl. delay) began
    Ease ease = Ease::OutQuad;
    Kind kind = Kind::Custom;
    bool hasTarget = false;
    bool started = false;        ///< had its first update
    bool begun = false;          ///< start value captured
    bool killed = false;
    bool completed = false;
    bool paused = false;
    bool yoyo = false;
    int loops = 1; ///< -1 for ever; each loop restarts from the start value
    int loopIndex = 0;
    std::weak_ptr<void> target; ///< liveness of the animated thing
    Object* object = nullptr; ///< the posed object (kinds other than Custom); used only while `target` lives
    glm::vec3 from{0.0f};     ///< start value, read when the delay has passed
    glm::vec3 to{0.0f};       ///< end value (LocalRotate: the target Euler angles)
    glm::vec3 turn{0.0f};     ///< LocalRotate: the shortest turn from `from` to `to`, per axis
    uint64_t id = 0;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<void()> begin;      ///< Custom: captures the start value
    std::function<void(float)> apply; ///< Custom: writes the value for eased progress
};

/// A light reference to a started tween; harmless after the tween ended.
class TweenRef {
  public:
    TweenRef() = default;
    explicit TweenRef(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}
    TweenRef& setEase(Ease ease);
    TweenRef& setDelay(float seconds);
    TweenRef& setLoops(int loops, bool yoyo = false);
    TweenRef& onUpdate(std::function<void()> fn);
    TweenRef& onComplete(std::function<void()> fn);
    void kill();
    void pause();
    void play();
    bool isActive() const;
    uint64_t id() const;

  private:
    std::weak_ptr<TweenState> state_;
};

class Tweens {
  public:
    Tweens() = default;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // --- ready-made tweens of object poses
    TweenRef localRotate(Object& target, const glm::vec3& eulerDegrees, float duration);
    TweenRef localMove(Object& target, const glm::vec3& localPosition, float duration);
    TweenRef move(Object& target, const glm::vec3& worldPosition, float duration);
    TweenRef scale(Object& target, const glm::vec3& localScale, float duration);

    /// A float tween of any value: `get` reads the start, `set` writes. `liveness`
    /// is the object or component that owns the value (the tween drops with it).
    TweenRef floatTo(std::weak_ptr<void> liveness, std::function<float()> get, std::function<void(float)> set,
                     float end, float duration);
    TweenRef vec2To(std::weak_ptr<void> liveness, std::function<glm::vec2()> get,
                    std::function<void(glm::vec2)> set, glm::vec2 end, float duration);
    TweenRef vec3To(std::weak_ptr<void> liveness, std::function<glm::vec3()> get,
                    std::function<void(glm::vec3)> set, glm::vec3 end, float duration);
    /// A tween of nothing but time (a timer with callbacks).
    TweenRef delayedCall(float seconds, std::function<void()> fn);
    /// The same, dropped silently when `liveness` (an object or component) is destroyed.
    TweenRef delayedCall(std::weak_ptr<void> liveness, float seconds, std::function<void()> fn);

    /// Kills every tween on this liveness target (callbacks not called).
    void killTweensOf(const void* target);
    /// Advances all tweens by `deltaGameSeconds` (the runtime's tween phase).
    void advance(float deltaGameSeconds);
    void clear();
    size_t activeCount() const;

  private:
    /// A new tween's state, from the pool of tween states (they lie in start order, as the pass reads them).
    std::shared_ptr<TweenState> make();
    TweenRef add(std::shared_ptr<TweenState> state);
    TweenRef pose(TweenState::Kind kind, Object& target, const glm::vec3& to, float duration);
    static void captureStart(TweenState& t);
    static void write(TweenState& t, float easedProgress);

    std::shared_ptr<BlockPool> pool_ = std::make_shared<BlockPool>();
    std::vector<std::shared_ptr<TweenState>> tweens_;
    uint64_t nextId_ = 1;
    bool advancing_ = false;
};

} // namespace rc
