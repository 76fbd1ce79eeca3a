/// Future: the handle an asynchronous SDK call returns (ads, consent, analytics).
///
/// The call returns a `Future<T>` at once, `Pending`. It completes later, exactly once:
/// - success: `error()` is 0 and `result()` points at the value (for `Future<void>` a
///   placeholder);
/// - failure: `error()` is the SDK's non-zero error code, `errorMessage()` says what went
///   wrong, and `result()` is nullptr.
/// A default-constructed future is `Invalid` (no call behind it).
///
/// `onCompletion(fn)` sets the future's one completion callback; setting another replaces
/// it. The callback runs once, on the main thread, from the backend's `MainThreadQueue`
/// drain: never synchronously inside `onCompletion` or inside the call that made the
/// future, also when the future was already complete. Inside the callback the caller may
/// make new calls, destroy the ad the future belongs to, or drop every copy of the future.
///
/// Copies share one state. The state lives as long as a copy, the backend's promise or a
/// queued callback holds it, so `ad->load(...).onCompletion(...)` on a temporary works.
/// When the backend is destroyed first, pending callbacks are dropped without running.
///
/// Main thread only.
#pragma once

#include "platform/core/MainThreadQueue.h"

#include <cassert>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace rc {

enum class FutureStatus { Invalid, Pending, Complete };

template <class T> class Future;
template <class T> class Promise;

namespace detail {
template <class T> struct FutureValue { using type = T; };
template <> struct FutureValue<void> { using type = std::monostate; };

template <class T> struct FutureState {
    FutureStatus status = FutureStatus::Pending;
    int error = 0;
    std::string message;
    std::optional<typename FutureValue<T>::type> value;
    std::function<void(const Future<T>&)> callback;
    std::weak_ptr<MainThreadQueue::Core> queue;
};
} // namespace detail

template <class T> class Future {
  public:
    using Value = typename detail::FutureValue<T>::type;
    using Callback = std::function<void(const Future&)>;

    Future() = default;

    FutureStatus status() const { return state_ ? state_->status : FutureStatus::Invalid; }
    bool pending() const { return status() == FutureStatus::Pending; }
    bool complete() const { return status() == FutureStatus::Complete; }
    /// Completed without error.
    bool ok() const { return complete() && state_->error == 0; }
    int error() const { return state_ ? state_->error : 0; }
    const std::string& errorMessage() const {
        static const std::string kNone;
        return state_ ? state_->message : kNone;
    }
    const Value* result() const { return state_ && state_->value ? &*state_->value : nullptr; }

    void onCompletion(Callback fn) {
        if (!state_) return;
        state_->callback = std::move(fn);
        if (state_->status == FutureStatus::Complete) deliver(state_);
    }

  private:
    friend class Promise<T>;
    using State = detail::FutureState<T>;
    explicit Future(std::shared_ptr<State> state) : state_(std::move(state)) {}

    static void deliver(const std::shared_ptr<State>& state) {
        if (!state->callback) return;
        MainThreadQueue::postTo(state->queue, [state] {
            if (!state->callback) return;
            auto callback = std::move(state->callback);
            state->callback = nullptr;
            callback(Future(state));
        });
    }

    std::shared_ptr<State> state_;
};

/// The backend's side of a future: it completes it once. Empty (default) promises ignore
/// every call.
template <class T> class Promise {
  public:
    using Value = typename Future<T>::Value;

    Promise() = default;
    explicit Promise(const MainThreadQueue& queue) : state_(std::make_shared<State>()) {
        state_->queue = queue.core();
    }

    Future<T> future() const { return Future<T>(state_); }
    bool pending() const { return state_ && state_->status == FutureStatus::Pending; }

    void complete(Value value = Value{}) {
        if (!pending()) return;
        state_->value = std::move(value);
        finish();
    }
    void fail(int error, std::string message) {
        assert(error != 0 && "Promise failed with error code 0 (0 means success)");
        if (!pending()) return;
        state_->error = error;
        state_->message = std::move(message);
        finish();
    }
    /// Drops the callback without running it (the backend is going away). The future
    /// stays pending.
    void abandon() {
        if (state_) state_->callback = nullptr;
        state_.reset();
    }

  private:
    using State = detail::FutureState<T>;
    void finish() {
        state_->status = FutureStatus::Complete;
        Future<T>::deliver(state_);
    }
    std::shared_ptr<State> state_;
};

/// A future that is already complete (success), for calls that have nothing to wait for.
template <class T>
Future<T> completedFuture(const MainThreadQueue& queue, typename Future<T>::Value value = {}) {
    Promise<T> p(queue);
    p.complete(std::move(value));
    return p.future();
}

/// A future that already failed, for calls refused at once (the callback still comes
/// from the queue).
template <class T> Future<T> failedFuture(const MainThreadQueue& queue, int error, std::string message) {
    Promise<T> p(queue);
    p.fail(error, std::move(message));
    return p.future();
}

} // namespace rc
