/// Routine: timed routines as C++20 coroutines.
///
/// A behaviour writes a routine as a member function returning `Routine` and
/// starts it with `Component::startRoutine(f())`:
///
///     Routine GameManager::lateMenuGo() {
///         co_await WaitSeconds{0.5f};       // game time
///         co_await WaitRealSeconds{1.0f};   // real time, also while time scale is 0
///         co_await NextFrame{};             // resume at the next frame
///     }
///
/// Rules:
/// - Starting runs the routine synchronously up to its first wait.
/// - Routines resume in the routine phase of the frame (after per-frame updates,
///   before tweens), in the order they were started. A wait always lasts at least
///   until the next frame; it ends in the first frame whose clock has reached its
///   end time.
/// - A routine ends (and its frame is freed) when it returns, when its component is
///   destroyed, or when its component's object becomes inactive. It never resumes
///   on a dead component. Ending a routine from inside itself (e.g. it deactivates
///   its own object) takes effect as soon as it next suspends.
/// - Exceptions are not used: an exception escaping a routine terminates.
#pragma once

#include "platform/core/Coroutine.h"

#include <cstdint>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rc {

class Component;
class RoutineScheduler;

using RoutineId = uint64_t;

/// What a suspended routine is waiting for.
struct RoutineWait {
    enum class Kind { NextFrame, GameSeconds, RealSeconds } kind = Kind::NextFrame;
    double until = 0.0;     ///< clock value at which the wait ends
    int64_t afterFrame = 0; ///< the wait ends no earlier than the frame after this one
};

class Routine {
  public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineWait wait;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return bool(handle_); }
    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle release() { return std::exchange(handle_, {}); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Resolves the clock values of a wait; implemented by the scheduler.
void beginWait(Routine::promise_type& promise, RoutineWait::Kind kind, double seconds);

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { beginWait(h.promise(), RoutineWait::Kind::GameSeconds, seconds); }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { beginWait(h.promise(), RoutineWait::Kind::RealSeconds, seconds); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { beginWait(h.promise(), RoutineWait::Kind::NextFrame, 0.0); }
    void await_resume() const noexcept {}
};

/// Owns every live routine of a runtime and resumes them once per frame.
class RoutineScheduler {
  public:
    struct Clock {
        double gameTime = 0.0;
        double realTime = 0.0;
        int64_t frame = 0;
    };

    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAllOf(const Component& owner);
    /// Resumes every routine whose wait has ended, in start order.
    void resumeReady(const Clock& clock);
    void setClock(const Clock& clock) { clock_ = clock; }
    const Clock& clock() const { return clock_; }
    size_t liveCount() const;

  private:
    struct Entry {
        RoutineId id;
        Component* owner;
        Routine::Handle handle;
        /// A copy of the routine's wait, taken when it suspends: the frame pass decides from
        /// this list alone and touches the routine's own frame only when it resumes it.
        RoutineWait wait;
        bool running = false;
        bool cancelled = false;
    };
    void run(size_t index);
    void finish(Entry& e);
    void release(Entry& e);
    Entry* find(RoutineId id);
    static bool due(const RoutineWait& w, const Clock& clock);
    /// Drops finished entries; with `onlyWhenMostlyDead` only when they outnumber the live ones,
    /// so ending routines one by one (thousands of owners destroyed in a row) stays linear.
    void compact(bool onlyWhenMostlyDead);

    /// In start order, which is also id order (ids only grow), so an id is found by bisection.
    std::vector<Entry> entries_;
    Clock clock_;
    RoutineId nextId_ = 1;
    int resuming_ = 0;
    size_t dead_ = 0; ///< entries whose routine has ended, not yet dropped
    /// The live routines of each component that has any, in start order.
    std::unordered_map<const Component*, std::vector<RoutineId>> owned_;
};

} // namespace rc
