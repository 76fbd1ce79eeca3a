/*
 * Checks when and in which order posted and timed tasks run, using a clock that the tests move by
 * hand. The queue reads time through the function it is given, so setting `now` and draining is
 * enough to make a timed task due.
 */
#include "platform/core/MainThreadQueue.h"

#include "support/Recorder.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using rc::test::Journal;

namespace {

struct QueueTest : ::testing::Test {
    double now = 0.0;
    MainThreadQueue queue{[this] { return now; }};
    Journal j;
    MainThreadQueue::Task note(std::string s) {
        return [this, s] { j.entries.push_back(s); };
    }
};

} // namespace

TEST_F(QueueTest, TasksRunOnlyWhenDrainedAndTimedTasksOnlyWhenDue) {
    queue.post(note("a"));
    queue.postAt(1.0, note("t1"));
    // Due at 0.5, counted from the current time 0, so the drain at 0.75 runs it but not t1.
    queue.postAfter(0.5, note("t05"));
    EXPECT_TRUE(j.entries.empty());
    EXPECT_EQ(queue.drain(), 1);
    EXPECT_EQ(j.joined(), "a");
    now = 0.75;
    queue.drain();
    EXPECT_EQ(j.joined(), "a t05");
    now = 1.0;
    queue.drain();
    EXPECT_EQ(j.joined(), "a t05 t1");
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(QueueTest, DueTasksRunEarliestFirstAndWhatATaskPostsRunsRightAfterIt) {
    queue.postAt(2.0, [this] {
        j.entries.push_back("t2");
        queue.post(note("t2-event"));
        queue.postAt(0.0, note("late-timed")); // already due, but posted during the drain
    });
    queue.postAt(1.0, [this] {
        j.entries.push_back("t1");
        queue.post(note("t1-event"));
    });
    queue.postAt(1.0, note("t1b")); // same due time: posting order
    now = 5.0;
    queue.drain();
    // All three timed tasks are due at 5.0. The event posted by t1 slips in before t1b, while
    // late-timed waits for the next drain although its time has long passed.
    EXPECT_EQ(j.joined(), "t1 t1-event t1b t2 t2-event");
    queue.drain();
    EXPECT_EQ(j.joined(), "t1 t1-event t1b t2 t2-event late-timed");
}

TEST_F(QueueTest, ASelfRepostingTaskCannotFreezeTheFrame) {
    rc::test::RuntimeTestContext ctx; // captures the warning
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        queue.post(again);
    };
    queue.post(again);
    EXPECT_EQ(queue.drain(), MainThreadQueue::kMaxTasksPerDrain);
    EXPECT_EQ(runs, MainThreadQueue::kMaxTasksPerDrain);
    // The drain stops at its limit and the last repost stays queued for the next one.
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(ctx.log().count("more than"), 1);
}

TEST(MainThreadQueue, PostingToAQueueThatIsGoneIsSafe) {
    std::weak_ptr<MainThreadQueue::Core> core;
    {
        // The weak pointer does not keep the core alive, so it expires with this scope and postTo
        // reports false.
        MainThreadQueue q([] { return 0.0; });
        core = q.core();
        q.post([] { FAIL() << "dropped tasks never run"; });
    }
    EXPECT_FALSE(MainThreadQueue::postTo(core, [] {}));
}
