/*
 * Runs coroutines on components inside a simulated runtime and checks when they resume, in what
 * order, and what ends them. A component method containing co_await makes the routine,
 * startRoutine runs it up to its first wait, and the test then moves the clock by seconds or by
 * frames. Each resumption leaves a trace in a list or string owned by the component or the test,
 * and the expectations compare that trace with the exact sequence wanted.
 */
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace rc;
using namespace rc::test;

namespace {

// Each routine appends to marks as it goes, so the list shows both how far a routine got and the
// time or frame at which it resumed.
class Waiter : public Component {
  public:
    std::vector<std::string> marks;
    Routine gameWait(float s) {
        marks.push_back("begin");
        co_await WaitSeconds{s};
        // Adding 0.5 before the cast rounds to whole hundredths, so a time of 0.4999999 still
        // gives "game@50" rather than "game@49".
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
        // The coroutine is executing here, so its frame cannot be freed yet. Deactivation takes
        // effect at the following co_await.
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
    // 0.48 s is short of the 0.5 s wait. The next 0.02 s completes it.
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
    // None of the 3 s at scale zero counted towards the game wait, so its full 0.5 s is still due
    // and 0.6 s covers it.
    ctx.simulate(0.6);
    EXPECT_EQ(w->marks.size(), 3u);
}

TEST(Routine, OneFrameWaitsResumeOncePerFrame) {
    RuntimeTestContext ctx;
    auto* w = ctx.scene().createObject("W").addComponent<Waiter>();
    ctx.stepFrame(); // frame 1
    w->startRoutine(w->frames());
    ctx.stepFrames(5);
    // Started after frame 1, the loop resumes on frames 2, 3 and 4. The two remaining steps find
    // it finished and add nothing.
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
    // Reactivating the object does not revive the ended routine, so marks still holds just "begin"
    // after 0.5 s.
    o.setActive(true);
    ctx.simulate(0.5);
    EXPECT_EQ(w->marks.size(), 1u);

    w->startRoutine(w->gameWait(0.1f));
    ctx.scene().destroy(o);
    ctx.simulate(0.5); // asan: the routine must not touch the freed component
    // The component went with its object, so w must not be read any more. The check goes through
    // the runtime's count instead.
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
    // An id of 0 means refusal. Calling gameWait only creates the coroutine; its body has not run,
    // so even "begin" is missing.
    EXPECT_EQ(w->startRoutine(w->gameWait(0.1f)), 0u);
    EXPECT_TRUE(w->marks.empty());
    EXPECT_TRUE(ctx.logged("routine not started"));
}

namespace {
// Writes its name into a shared line each frame.
class Ticking : public Component {
  public:
    explicit Ticking(std::string& line) : line_(line) {}
    // The name is taken by value so that it lives in the coroutine frame. A reference would dangle
    // after the first wait, because callers pass temporaries.
    Routine tick(std::string name) {
        for (;;) {
            co_await NextFrame{};
            line_ += line_.empty() ? name : " " + name;
        }
    }

  private:
    std::string& line_;
};
} // namespace

TEST(Routine, StoppingSomeAmongManyLeavesTheOthersResumingInStartOrder) {
    struct Case {
        const char* stop;       ///< routines stopped by id, by name
        const char* deactivate; ///< objects deactivated, by name
        const char* expected;   ///< the next frame's resumptions, then those after two more routines start
    };
    // In the third case A0 and C1 are stopped and deactivating B ends B0 and B1, which leaves C0
    // A1. A2 and C2 then join at the end. In the fourth, A and C are inactive, so no new routine
    // starts.
    const Case cases[] = {
        {"", "", "A0 B0 C0 A1 B1 C1|A0 B0 C0 A1 B1 C1 A2 C2"},
        {"B0", "", "A0 C0 A1 B1 C1|A0 C0 A1 B1 C1 A2 C2"},
        {"A0 C1", "B", "C0 A1|C0 A1 A2 C2"},
        {"", "A C", "B0 B1|B0 B1"},
        {"A0 A1 B0 B1 C0", "", "C1|C1 A2 C2"},
    };
    for (const Case& c : cases) {
        RuntimeTestContext ctx;
        std::string line;
        std::map<std::string, Ticking*> owners;
        std::map<std::string, RoutineId> ids;
        for (const char* name : {"A", "B", "C"})
            owners[name] = ctx.scene().createObject(name).addComponent<Ticking>(line);
        // The digit is the outer loop and the map iterates by name, which gives the start order A0
        // B0 C0 A1 B1 C1.
        for (const char* n : {"0", "1"})
            for (auto& [name, t] : owners)
                ids[name + n] = t->startRoutine(t->tick(name + n));
        std::istringstream stops(c.stop), offs(c.deactivate);
        for (std::string s; stops >> s;)
            owners[s.substr(0, 1)]->stopRoutine(ids[s]);
        for (std::string s; offs >> s;)
            owners[s]->object().setActive(false);
        ctx.stepFrame();
        const std::string first = line;
        line.clear();
        for (const char* name : {"A", "C"})
            if (Ticking* t = owners[name]; t->object().activeInHierarchy())
                t->startRoutine(t->tick(name + std::string("2")));
        ctx.stepFrame();
        EXPECT_EQ(first + "|" + line, c.expected) << c.stop << " / " << c.deactivate;
    }
}
