/*
 * Checks a trigger that counts stones, shows dust and plays a sound on entry, and updates the
 * progress bar and the completion test. SpotRig wires the spot and its effect, and the tests put
 * balls in by velocity, by creating them inside, or by moving them. Entries and exits are noticed
 * in physics steps, so a step has to run after each placement before anything is checked.
 */
#include "machines/counter.h"

#include "TaskStage.h"
#include "platform/core/Runtime.h"
#include "platform/physics/SphereCollider.h"
#include "support/PlayCounter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using machinetest::makeBoxAt;
using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A breaking spot at the origin (a 2 m trigger cube with `counter`) and stones:
/// weightless balls that are pushed through it.
struct SpotRig {
    RuntimeTestContext ctx;
    rc::test::PlayCounter plays{ctx.runtime()};
    machinetest::TaskStage stage{ctx};
    Object& spot = makeBoxAt(ctx.scene(), "BreakingSpot", "Untagged", {0, 0, 0}, glm::vec3(2.0f), true);
    Object& dust = makeObject(ctx.scene(), "Dust", &spot, false);
    counter* c = spot.addComponent<counter>();

    // `startCount` is written before the first frame, so a test can begin just below or above the
    // completion count without feeding in stones.
    explicit SpotRig(float startCount = 0.0f) {
        auto* crack = makeObject(ctx.scene(), "Crack", &spot).addComponent<rc::AudioSource>();
        crack->clip = "crack";
        c->count = startCount;
        c->particle = dust.handle();
        c->stoneBreak = crack->handleAs<rc::AudioSource>();
        ctx.stepFrame();
    }
    // The spot reaches from z = -1 to 1 and the ball's radius is 0.2, so z = 0 or 0.5 creates a
    // stone inside, while -3 and 5 are clear of it.
    Object& stone(const std::string& tag, float z) {
        Object& s = ctx.scene().createObject("Stone");
        s.setTag(tag);
        s.transform().setPosition({0, 0, z});
        s.addComponent<rc::SphereCollider>()->setRadius(0.2f);
        machinetest::makeFloatingBody(s);
        return s;
    }
    void stepPhysics(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            const double before = ctx.time().fixedTime;
            // A frame need not contain a physics step, so frames run until the fixed clock has
            // moved.
            while (ctx.time().fixedTime == before)
                ctx.stepFrame();
        }
    }
};

} // namespace

TEST(counter, AStonePushedThroughCountsWithEffectAndSound) {
    SpotRig rig;
    Object& s = rig.stone(counter::kStoneTag, -3.0f);
    // At 4 m/s the ball touches the spot after 1.8 m, about 0.45 s, and leaves it after 4.2 m,
    // about 1.05 s; both fit the two-second limits.
    s.getComponent<rc::Rigidbody>()->setVelocity({0, 0, 4});
    ASSERT_TRUE(rig.ctx.runUntil([&] { return rig.c->count == 1.0f; }, 2.0));
    EXPECT_TRUE(rig.dust.activeSelf());
    EXPECT_EQ(rig.plays.plays("crack"), 1);
    EXPECT_EQ(rig.stage.shownPercent(), "1%");
    ASSERT_TRUE(rig.ctx.runUntil([&] { return !rig.dust.activeSelf(); }, 2.0)); // out the other side
    EXPECT_GT(s.transform().position().z, 1.0f);
    EXPECT_EQ(rig.c->count, 1.0f);
}

// Only the stone tag adds to the count, but any entry repeats the completion test and redraws the
// bar. With 100 already counted an untagged ball completes the level, and a count of 120 is shown
// as 100%.
TEST(counter, EveryEntryRepeatsTheCompletionTestAndTheBar) {
    const struct {
        float start;
        const char* tag;
        float after;
        bool completes;
        const char* shown;
    } cases[] = {
        {99.0f, counter::kStoneTag, 100.0f, true, "100%"},
        {100.0f, "Untagged", 100.0f, true, "100%"},
        {50.0f, "Untagged", 50.0f, false, "50%"},
        {120.0f, "Player", 120.0f, true, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.tag);
        SpotRig rig(c.start);
        // Armed before the ball enters, so that the music stopping can be put down to this entry.
        rig.stage.armMusic();
        rig.stone(c.tag, 0.0f);
        rig.stepPhysics();
        EXPECT_EQ(rig.c->count, c.after);
        EXPECT_EQ(rig.stage.completed(), c.completes);
        EXPECT_EQ(rig.stage.musicStopped(), c.completes);
        EXPECT_EQ(rig.stage.shownPercent(), c.shown);
        // Converting one side to std::string compares the text of the tags and not their
        // addresses.
        EXPECT_EQ(rig.dust.activeSelf(), c.tag == std::string(counter::kStoneTag));
    }
}

TEST(counter, TheFirstStoneOutHidesTheEffectWhileAnotherIsStillIn) {
    SpotRig rig;
    Object& first = rig.stone(counter::kStoneTag, 0.0f);
    rig.stone(counter::kStoneTag, 0.5f);
    rig.stepPhysics();
    EXPECT_EQ(rig.c->count, 2.0f);
    EXPECT_EQ(rig.plays.plays("crack"), 2);
    first.transform().setPosition({0, 0, 5});
    rig.stepPhysics();
    EXPECT_FALSE(rig.dust.activeSelf());
}

TEST(counter, AHundredStonesFromZeroCompleteTheLevel) {
    SpotRig rig;
    Object& s = rig.stone(counter::kStoneTag, 5.0f);
    // One ball serves for a hundred entries. The step after moving it out is needed, as without an
    // exit the next placement would not be a new entry.
    for (int i = 1; i <= 100; ++i) {
        s.transform().setPosition({0, 0, 0});
        rig.stepPhysics();
        s.transform().setPosition({0, 0, 5});
        rig.stepPhysics();
        ASSERT_EQ(rig.stage.completed(), i == 100) << i;
    }
    EXPECT_EQ(rig.stage.shownPercent(), "100%");
}
