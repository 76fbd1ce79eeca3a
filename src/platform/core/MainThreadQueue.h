/// MainThreadQueue: the hand-over point where asynchronous SDK work (ad loads, consent,
/// the analytics dependency check) comes back to the game's main thread.
///
/// A backend posts tasks; its frame hook calls `drain()` once per frame (in `beginFrame`),
/// and every task runs there, on the main thread, never inside the caller of `post`.
///
/// - `post(task)`: runs at the next drain. May be called from any thread (a phone
///   backend's SDK calls back on its own threads); everything else is main thread only.
/// - `postAt(dueSeconds, task)`: runs at the first drain whose clock has reached
///   `dueSeconds` (seconds on the queue's clock: the runtime's real-time clock, which is
///   virtual in headless runs, so it also runs while the time scale is 0).
/// - `drain()`: runs, in this order, the tasks posted with `post` (first posted, first
///   run) and the tasks posted with `postAt` that are due (earliest due first, ties in
///   posting order). A task posted with `post` while the drain runs is run in the same
///   drain, before the next due timed task, so the events a task causes arrive right after
///   it. A task posted with `postAt` while the drain runs waits for the next drain even if
///   it is already due. At most `kMaxTasksPerDrain` tasks run per drain; the rest wait
///   for the next one (a warning is logged), so a callback that keeps re-posting itself
///   cannot freeze the frame.
///
/// Tasks still queued when the queue is destroyed are dropped without running.
/// Promises (Future.h) hold the queue weakly, so completing a promise after its queue is
/// gone is safe and does nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace rc {

class MainThreadQueue {
  public:
    using Task = std::function<void()>;
    /// The queue's clock: seconds, never going back.
    using Clock = std::function<double()>;
    static constexpr int kMaxTasksPerDrain = 10000;

    explicit MainThreadQueue(Clock clock);
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    void post(Task task);
    void postAt(double dueSeconds, Task task);
    void postAfter(double seconds, Task task) { postAt(now() + seconds, std::move(task)); }

    /// Runs what is due (see the header). Returns the number of tasks run.
    int drain();

    double now() const { return clock_(); }
    /// Tasks waiting (immediate and timed).
    size_t pendingCount() const;

    /// The shared part that promises keep a weak reference to.
    struct Core {
        mutable std::mutex mutex;
        std::deque<Task> immediate;
        std::multimap<std::pair<double, uint64_t>, Task> timed;
        uint64_t nextSequence = 0;
    };
    std::weak_ptr<Core> core() const { return core_; }

    /// Posts to a queue through its weak core (used by promises); false when it is gone.
    static bool postTo(const std::weak_ptr<Core>& core, Task task);

  private:
    Clock clock_;
    std::shared_ptr<Core> core_;
    bool warnedOverflow_ = false;
};

} // namespace rc
