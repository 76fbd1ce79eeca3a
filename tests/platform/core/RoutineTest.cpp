#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

class Waiter : public Component {
  public:
    std::vector<std::string> marks;
    Routine gameWait(float s) {
        marks.push_back("begin");
        co_await WaitSeconds{s};
        marks.push_back("game@" + std::to_string(int(runtime().time().time * 100 + 0.5)));
    }
    Routine realWait(float s) {
        co_await WaitRealSeconds{s};
        marks.push_back("real@" + std::to_string(int(runtime().time().unscaledTime * 100 + 0.5)));
    }
    Routine frames() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame{};
            marks.push_back("f" + std::to_string(runtime().time().frameCount));
        }
    }
    Routine selfDeactivate() {
        co_await NextFrame{};
        object().setActive(false);
        marks.push_back("after-deactivate"); // still runs to the next suspension
        co_await NextFrame{};
        marks.push_back("never");
    }
};

} // namespace

TEST(Routine, StartsSynchronouslyAndResumesAfterGameSeconds) {
    RuntimeTestContext ctx;
    auto* w = ctx.scene().createObject("W").addComponent<Waiter>();
    w->startRoutine(w->gameWait(0.5f));
    EXPECT_EQ(w->marks, std::vector<std::string>{"begin"});
    ctx.simulate(0.48);
    EXPECT_EQ(w->marks.size(), 1u);
    ctx.simulate(0.02);
    ASSERT_EQ(w->marks.size(), 2u);
    EXPECT_EQ(w->marks[1], "game@50");
}

TEST(Routine, TimeScaleZeroStopsGameWaitsButNotRealWaits) {
    RuntimeTestContext ctx;
    auto* w = ctx.scene().createObject("W").addComponent<Waiter>();
    ctx.runtime().setTimeScale(0.0f);
    w->startRoutine(w->gameWait(0.5f));
    w->startRoutine(w->realWait(1.0f));
    ctx.simulate(3.0);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"begin", "real@100"}));
    ctx.runtime().setTimeScale(1.0f);
    ctx.simulate(0.6);
    EXPECT_EQ(w->marks.size(), 3u);
}

TEST(Routine, OneFrameWaitsResumeOncePerFrame) {
    RuntimeTestContext ctx;
    auto* w = ctx.scene().createObject("W").addComponent<Waiter>();
    ctx.stepFrame(); // frame 1
    w->startRoutine(w->frames());
    ctx.stepFrames(5);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"f2", "f3", "f4"}));
}

TEST(Routine, EndsWithDeactivationAndNeverResumesOnADestroyedComponent) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("W");
    auto* w = o.addComponent<Waiter>();
    w->startRoutine(w->gameWait(0.1f));
    EXPECT_EQ(ctx.runtime().routines().liveCount(), 1u);
    o.setActive(false);
    EXPECT_EQ(ctx.runtime().routines().liveCount(), 0u); // frame freed at once
    o.setActive(true);
    ctx.simulate(0.5);
    EXPECT_EQ(w->marks.size(), 1u);

    w->startRoutine(w->gameWait(0.1f));
    ctx.scene().destroy(o);
    ctx.simulate(0.5); // asan: the routine must not touch the freed component
    EXPECT_EQ(ctx.runtime().routines().liveCount(), 0u);
}

TEST(Routine, ARoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("W");
    auto* w = o.addComponent<Waiter>();
    w->startRoutine(w->selfDeactivate());
    ctx.stepFrames(4);
    EXPECT_EQ(w->marks, std::vector<std::string>{"after-deactivate"});
    EXPECT_EQ(ctx.runtime().routines().liveCount(), 0u);
}

TEST(Routine, RefusedOnAnInactiveObject) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("W");
    auto* w = o.addComponent<Waiter>();
    o.setActive(false);
    EXPECT_EQ(w->startRoutine(w->gameWait(0.1f)), 0u);
    EXPECT_TRUE(w->marks.empty());
    EXPECT_TRUE(ctx.logged("routine not started"));
}
