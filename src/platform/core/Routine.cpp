#include "platform/core/Routine.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Prefetch.h"

#include <cassert>

namespace rc {

void beginWait(Routine::promise_type& promise, RoutineWait::Kind kind, double seconds) {
    assert(promise.scheduler && "Routine awaited a wait without having been started on a component");
    const auto& clock = promise.scheduler->clock();
    promise.wait.kind = kind;
    promise.wait.afterFrame = clock.frame;
    switch (kind) {
    case RoutineWait::Kind::NextFrame:
        promise.wait.until = 0.0;
        break;
    case RoutineWait::Kind::GameSeconds:
        promise.wait.until = clock.gameTime + seconds;
        break;
    case RoutineWait::Kind::RealSeconds:
        promise.wait.until = clock.realTime + seconds;
        break;
    }
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return 0;
    Routine::Handle h = routine.release();
    h.promise().scheduler = this;
    const RoutineId id = nextId_++;
    entries_.push_back({id, &owner, h});
    ++owner.liveRoutines_;
    run(entries_.size() - 1);
    if (resuming_ == 0) compact();
    return id;
}

void RoutineScheduler::run(size_t index) {
    // Resuming may start routines (push_back), so re-find the entry by index afterwards.
    // No compaction happens while any routine runs, so `index` stays valid.
    Routine::Handle h = entries_[index].handle;
    entries_[index].running = true;
    ++resuming_;
    h.resume();
    --resuming_;
    Entry& e = entries_[index];
    e.running = false;
    if (e.cancelled || h.done()) finish(e);
}

void RoutineScheduler::finish(Entry& e) {
    if (!e.handle) return;
    e.handle.destroy();
    e.handle = {};
    if (e.owner) --e.owner->liveRoutines_;
    e.owner = nullptr;
    needsCompact_ = true;
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e.id != id || !e.handle) continue;
        if (e.running) {
            e.cancelled = true;
        } else {
            finish(e);
        }
    }
    if (resuming_ == 0) compact();
}

void RoutineScheduler::stopAllOf(const Component& owner) {
    if (owner.liveRoutines_ == 0) return;
    for (auto& e : entries_) {
        if (e.owner != &owner || !e.handle) continue;
        if (e.running) {
            // The routine is executing right now (it deactivated or destroyed its own
            // owner): end it when it next suspends. Its owner pointer is dropped so the
            // count is settled now.
            e.cancelled = true;
            --e.owner->liveRoutines_;
            e.owner = nullptr;
        } else {
            finish(e);
        }
    }
    if (resuming_ == 0) compact();
}

void RoutineScheduler::resumeReady(const Clock& clock) {
    clock_ = clock;
    ++resuming_;
    const size_t count = entries_.size(); // routines started during this pass wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        // Each routine's frame is its own allocation: ask for one a few places ahead (its promise and wait).
        if (i + kPrefetchAhead < count) prefetchBytes<128>(entries_[i + kPrefetchAhead].handle.address());
        Entry& e = entries_[i];
        if (!e.handle || e.cancelled) continue;
        const RoutineWait& w = e.handle.promise().wait;
        if (clock.frame <= w.afterFrame) continue;
        bool ready = true;
        constexpr double kEpsilon = 1e-6; // summed frame times must not cost a frame
        if (w.kind == RoutineWait::Kind::GameSeconds) ready = clock.gameTime + kEpsilon >= w.until;
        if (w.kind == RoutineWait::Kind::RealSeconds) ready = clock.realTime + kEpsilon >= w.until;
        if (ready) run(i);
    }
    --resuming_;
    if (resuming_ == 0) compact();
}

void RoutineScheduler::compact() {
    if (!needsCompact_) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
    needsCompact_ = false;
}

size_t RoutineScheduler::liveCount() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (e.handle && !e.cancelled) ++n;
    return n;
}

} // namespace rc
