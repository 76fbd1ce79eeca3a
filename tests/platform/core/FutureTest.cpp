/*
 * Pins down how a future hands over its outcome: the status changes at once, but the callback
 * waits for the queue to be drained and runs at most once. The tests complete, fail or abandon a
 * future, drain the queue and look at what ran.
 */
#include "platform/core/Future.h"

#include <gtest/gtest.h>

#include <string>

using namespace rc;

namespace {

struct FutureTest : ::testing::Test {
    // The clock stands still at 0, as these tests depend on drain() and not on due times.
    MainThreadQueue queue{[] { return 0.0; }};
};

} // namespace

TEST_F(FutureTest, CompletionRunsFromTheQueueNeverInsideTheCall) {
    Promise<int> p(queue);
    Future<int> f = p.future();
    int seen = 0;
    f.onCompletion([&](const Future<int>& done) { seen = *done.result(); });
    EXPECT_TRUE(f.pending());
    p.complete(7);
    EXPECT_EQ(seen, 0) << "completing must not call back synchronously";
    EXPECT_TRUE(f.ok());
    queue.drain();
    EXPECT_EQ(seen, 7);
    queue.drain();
    EXPECT_EQ(seen, 7);
}

TEST_F(FutureTest, CallbackSetAfterCompletionStillComesFromTheQueueOnce) {
    Future<void> f = completedFuture<void>(queue);
    int calls = 0;
    f.onCompletion([&](const Future<void>&) { ++calls; });
    EXPECT_EQ(calls, 0);
    queue.drain();
    queue.drain();
    EXPECT_EQ(calls, 1);
}

TEST_F(FutureTest, FailureCarriesCodeAndMessageAndNoResult) {
    std::string message;
    int code = 0;
    bool hadResult = true;
    // The future is a temporary, gone before the drain, so the queued callback has to keep the
    // outcome alive without it.
    failedFuture<std::string>(queue, 4, "no fill").onCompletion([&](const Future<std::string>& f) {
        code = f.error();
        message = f.errorMessage();
        hadResult = f.result() != nullptr;
    });
    queue.drain();
    EXPECT_EQ(code, 4);
    EXPECT_EQ(message, "no fill");
    EXPECT_FALSE(hadResult);
}

TEST_F(FutureTest, TheLastCallbackSetIsTheOneThatRuns) {
    Promise<int> p(queue);
    std::string calls;
    p.future().onCompletion([&](const Future<int>&) { calls += "first "; });
    // Set through a second Future object, yet it replaces the first callback: both objects refer
    // to the promise's one shared state.
    p.future().onCompletion([&](const Future<int>&) { calls += "second "; });
    p.complete(1);
    p.complete(2); // completes once
    queue.drain();
    EXPECT_EQ(calls, "second ");
}

TEST_F(FutureTest, InvalidAndAbandonedFuturesNeverCallBack) {
    Future<int> none;
    EXPECT_EQ(none.status(), FutureStatus::Invalid);
    none.onCompletion([](const Future<int>&) { FAIL(); });
    Promise<int> p(queue);
    Future<int> f = p.future();
    f.onCompletion([](const Future<int>&) { FAIL() << "abandoned"; });
    // Abandoning is not a failure: the future stays pending and its callback is never queued.
    p.abandon();
    queue.drain();
    EXPECT_TRUE(f.pending());
}
