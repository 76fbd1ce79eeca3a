/*
 * Collects tasks in a deque for immediate work and in a map ordered by due time, both guarded by
 * the mutex of a shared core. A drain first takes out the timed tasks that are due, then runs one
 * task at a time, looking at the immediate queue before each timed one. The mutex is released
 * while a task runs, so a task can post without deadlocking.
 */
#include "platform/core/MainThreadQueue.h"

#include "platform/core/Log.h"

#include <vector>

namespace rc {

namespace {
constexpr double kDueEpsilon = 1e-9; // clocks are sums of frame times; forgive rounding
}

MainThreadQueue::MainThreadQueue(Clock clock) : clock_(std::move(clock)), core_(std::make_shared<Core>()) {}

MainThreadQueue::~MainThreadQueue() {
    // Tasks may own objects whose destructors post again: move them out first.
    std::deque<Task> immediate;
    std::multimap<std::pair<double, uint64_t>, Task> timed;
    {
        std::lock_guard lock(core_->mutex);
        immediate.swap(core_->immediate);
        timed.swap(core_->timed);
    }
    // The core goes before the two local containers do, so a post made by a dying task's
    // destructor finds no core and is dropped.
    core_.reset();
}

void MainThreadQueue::post(Task task) {
    postTo(core_, std::move(task));
}

bool MainThreadQueue::postTo(const std::weak_ptr<Core>& weak, Task task) {
    auto core = weak.lock();
    // Empty tasks are refused because drain reads an empty Task as "no immediate work left".
    if (!core || !task) return false;
    std::lock_guard lock(core->mutex);
    core->immediate.push_back(std::move(task));
    return true;
}

void MainThreadQueue::postAt(double dueSeconds, Task task) {
    if (!task) return;
    std::lock_guard lock(core_->mutex);
    // The sequence number in the key keeps tasks with equal due times in posting order.
    core_->timed.emplace(std::make_pair(dueSeconds, core_->nextSequence++), std::move(task));
}

size_t MainThreadQueue::pendingCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->immediate.size() + core_->timed.size();
}

int MainThreadQueue::drain() {
    const double t = now();
    std::vector<Task> due;
    {
        std::lock_guard lock(core_->mutex);
        auto end = core_->timed.begin();
        // Ten steps of 0.1 add up to slightly less than 1.0; the epsilon still lets a task due at
        // 1.0 run on that frame.
        while (end != core_->timed.end() && end->first.first <= t + kDueEpsilon)
            ++end;
        for (auto it = core_->timed.begin(); it != end; ++it)
            due.push_back(std::move(it->second));
        core_->timed.erase(core_->timed.begin(), end);
    }
    int ran = 0;
    size_t nextDue = 0;
    while (ran < kMaxTasksPerDrain) {
        Task task;
        {
            std::lock_guard lock(core_->mutex);
            if (!core_->immediate.empty()) {
                task = std::move(core_->immediate.front());
                core_->immediate.pop_front();
            }
        }
        if (!task) {
            if (nextDue == due.size()) break;
            task = std::move(due[nextDue++]);
        }
        ++ran;
        task();
    }
    if (nextDue < due.size()) {
        // Over the cap: the due timed tasks not run yet go back, due now, in their order.
        std::lock_guard lock(core_->mutex);
        // Rising sequence numbers keep the order under the shared due time t.
        for (; nextDue < due.size(); ++nextDue)
            core_->timed.emplace(std::make_pair(t, core_->nextSequence++), std::move(due[nextDue]));
    }
    if (ran == kMaxTasksPerDrain && !warnedOverflow_) {
        warnedOverflow_ = true;
        logWarning("MainThreadQueue: more than " + std::to_string(kMaxTasksPerDrain) +
                   " tasks in one frame; the rest run in the next frames");
    }
    return ran;
}

} // namespace rc
