/*
 * Keeps suspended coroutines in one list in start order and resumes the due ones each frame.
 * `start` takes over the coroutine frame and runs it to its first wait, where `beginWait` stores
 * an end time in the promise; `run` then copies that wait into the entry. Ending a routine only
 * empties its entry, and `compact` drops it once `resuming_` is back at 0, because indices into
 * the list are in use while routines run. The clock must be current before a routine starts, since
 * its waits are measured from it.
 */
#include "platform/core/Routine.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Prefetch.h"

#include <algorithm>
#include <cassert>

namespace rc {

// Measures from the scheduler's clock: a game wait of 0.5 s begun at game time 10.0 in frame 7
// ends at 10.5, and no earlier than frame 8. Even a wait of 0 seconds therefore costs one frame.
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
    entries_.push_back({id, &owner, h, {}});
    owned_[&owner].push_back(id);
    ++owner.liveRoutines_;
    run(entries_.size() - 1);
    if (resuming_ == 0) compact(true);
    return id;
}

void RoutineScheduler::run(size_t index) {
    // Resuming may start routines (push_back), so re-find the entry by index afterwards.
    // No compaction happens while any routine runs, so `index` stays valid.
    Routine::Handle h = entries_[index].handle;
    // Makes a `stop` called from inside the body only mark the entry, because a coroutine frame
    // must not be destroyed while it executes.
    entries_[index].running = true;
    ++resuming_;
    h.resume();
    --resuming_;
    Entry& e = entries_[index];
    e.running = false;
    if (e.cancelled || h.done()) {
        finish(e);
    } else {
        e.wait = h.promise().wait;
    }
}

// Separate from `finish` so that a routine still executing can let go of an owner that is being
// destroyed. The null owner makes the later call from `finish` do nothing.
void RoutineScheduler::release(Entry& e) {
    if (!e.owner) return;
    if (auto owned = owned_.find(e.owner); owned != owned_.end()) {
        std::vector<RoutineId>& ids = owned->second;
        if (auto it = std::find(ids.begin(), ids.end(), e.id); it != ids.end()) ids.erase(it);
        if (ids.empty()) owned_.erase(owned);
    }
    --e.owner->liveRoutines_;
    e.owner = nullptr;
}

void RoutineScheduler::finish(Entry& e) {
    if (!e.handle) return;
    e.handle.destroy();
    e.handle = {};
    release(e);
    ++dead_;
}

RoutineScheduler::Entry* RoutineScheduler::find(RoutineId id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, RoutineId wanted) { return e.id < wanted; });
    return it != entries_.end() && it->id == id ? &*it : nullptr;
}

void RoutineScheduler::stop(RoutineId id) {
    if (Entry* e = find(id); e && e->handle) {
        if (e->running) {
            e->cancelled = true;
        } else {
            finish(*e);
        }
    }
    if (resuming_ == 0) compact(true);
}

void RoutineScheduler::stopAllOf(const Component& owner) {
    if (owner.liveRoutines_ == 0) return;
    const auto owned = owned_.find(&owner);
    if (owned == owned_.end()) return;
    const std::vector<RoutineId> ids = owned->second; // finishing edits the list
    for (RoutineId id : ids) {
        Entry* e = find(id);
        if (!e || !e->handle) continue;
        if (e->running) {
            // The routine is executing right now (it deactivated or destroyed its own
            // owner): end it when it next suspends. Its owner is let go now.
            e->cancelled = true;
            release(*e);
        } else {
            finish(*e);
        }
    }
    if (resuming_ == 0) compact(true);
}

bool RoutineScheduler::due(const RoutineWait& w, const Clock& clock) {
    if (clock.frame <= w.afterFrame) return false;
    // A wait until 10.5 ends when the summed clock reads 10.4999995, instead of one frame late.
    constexpr double kEpsilon = 1e-6; // summed frame times must not cost a frame
    if (w.kind == RoutineWait::Kind::GameSeconds) return clock.gameTime + kEpsilon >= w.until;
    if (w.kind == RoutineWait::Kind::RealSeconds) return clock.realTime + kEpsilon >= w.until;
    return true;
}

void RoutineScheduler::resumeReady(const Clock& clock) {
    clock_ = clock;
    // Held above 0 for the whole pass, so a routine that ends or stops another cannot trigger a
    // compaction that would shift the entries under `i`.
    ++resuming_;
    const size_t count = entries_.size(); // routines started during this pass wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        // Each routine's frame is its own allocation: ask for the frame of one due a few places ahead.
        if (i + kPrefetchAhead < count) {
            const Entry& ahead = entries_[i + kPrefetchAhead];
            if (ahead.handle && due(ahead.wait, clock)) prefetchBytes<128>(ahead.handle.address());
        }
        const Entry& e = entries_[i];
        if (e.handle && !e.cancelled && due(e.wait, clock)) run(i);
    }
    --resuming_;
    if (resuming_ == 0) compact(false);
}

// With 10 entries and `onlyWhenMostlyDead`, 4 dead ones stay (8 < 10) and 5 are dropped. Erasing
// keeps the id order that `find` depends on.
void RoutineScheduler::compact(bool onlyWhenMostlyDead) {
    if (dead_ == 0 || (onlyWhenMostlyDead && dead_ * 2 < entries_.size())) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
    dead_ = 0;
}

size_t RoutineScheduler::liveCount() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (e.handle && !e.cancelled) ++n;
    return n;
}

} // namespace rc
