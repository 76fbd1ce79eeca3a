/*
 * Each test wires a levelLoad component to plain scene objects, runs one frame, calls an operation
 * and then reads back which objects are active, where they stand and what was logged. The object
 * lists are filled before that first frame, and the operations are called after it. The dropping
 * tests also advance the simulated clock in uneven steps, so that each check falls clearly between
 * two drops. The shared rig supplies the runtime, the component and rows of objects, which the
 * lists refer to by handle.
 */
#include "machines/levelLoad.h"

#include "TaskStage.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

#include <vector>

using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

// The context must stay the first member, because the component's initialiser already creates an
// object in its scene.
struct SetsRig {
    RuntimeTestContext ctx;
    levelLoad* sets = makeObject(ctx.scene(), "LevelLoad").addComponent<levelLoad>();

    /// `n` inactive objects named `prefix`0.. at x = 0, 1, 2 ... and y = `y`.
    std::vector<Object*> objects(const std::string& prefix, int n, float y, bool active = false) {
        std::vector<Object*> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(&makeObject(ctx.scene(), prefix + std::to_string(i), nullptr, active));
            // The index becomes the x position, so objects of two rows with the same index differ
            // only in y. Drop 1 at (1, 1) therefore pairs with target 1 at (1, -4).
            out.back()->transform().setPosition({float(i), y, 0});
        }
        return out;
    }
    static levelLoad::ObjectList handles(const std::vector<Object*>& objects) {
        levelLoad::ObjectList out;
        for (Object* o : objects)
            out.push_back(o->handle());
        return out;
    }
};

bool allActive(const std::vector<Object*>& objects, bool active) {
    for (Object* o : objects)
        if (o->activeSelf() != active) return false;
    return true;
}

} // namespace

TEST(levelLoad, BecomesTheInstanceWhenItFirstRunsReplacingAnEarlierOne) {
    SetsRig rig;
    rig.ctx.stepFrame();
    EXPECT_EQ(levelLoad::instance.get(), rig.sets);
    // The first component is still alive here, so the second one has to take over the instance
    // rather than fill an empty slot.
    auto* later = makeObject(rig.ctx.scene(), "Later").addComponent<levelLoad>();
    rig.ctx.stepFrame();
    EXPECT_EQ(levelLoad::instance.get(), later);
}

TEST(levelLoad, EachLoadOperationShowsItsOwnSet) {
    using Op = void (levelLoad::*)();
    // Operations and lists are matched by index, so the order of this table must follow that of
    // the lists below.
    const Op ops[] = {&levelLoad::load1, &levelLoad::load2, &levelLoad::load3, &levelLoad::load4,
                      &levelLoad::load5, &levelLoad::load6, &levelLoad::load7, &levelLoad::load8};
    SetsRig rig;
    levelLoad::ObjectList* lists[] = {&rig.sets->load1st, &rig.sets->load2nd, &rig.sets->load3rd,
                                      &rig.sets->load4th, &rig.sets->load5th, &rig.sets->load6th,
                                      &rig.sets->load7th, &rig.sets->load8th};
    std::vector<std::vector<Object*>> sets;
    for (int i = 0; i < 8; ++i) {
        sets.push_back(rig.objects("Set" + std::to_string(i) + "_", 2, 0.0f));
        *lists[i] = SetsRig::handles(sets.back());
    }
    rig.ctx.stepFrame();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        (rig.sets->*ops[i])();
        // Sets add up: an operation shows its own set and leaves the earlier ones visible. After
        // load3 (i = 2), sets 0 to 2 are active and 3 to 7 are still hidden.
        for (int j = 0; j < 8; ++j)
            EXPECT_TRUE(allActive(sets[size_t(j)], j <= i));
    }
}

TEST(levelLoad, ObjectsOnOffSwapsTheDumperLoadAndSkipsMissingEntries) {
    SetsRig rig;
    auto dumper = rig.objects("Dumper", 3, 0.0f, true);
    // One drop fewer than the dumper has pieces. Index 2 has no partner, which is logged, yet
    // dumper piece 2 must still be hidden and the two existing drops shown.
    auto drops = rig.objects("Drop", 2, 1.0f);
    rig.sets->dumperObjects = SetsRig::handles(dumper);
    rig.sets->dropObjects = SetsRig::handles(drops);
    rig.ctx.stepFrame();
    rig.sets->objectsOnOffindumper();
    EXPECT_TRUE(allActive(dumper, false));
    EXPECT_TRUE(allActive(drops, true));
    EXPECT_TRUE(rig.ctx.logged("\"dropObjects\" has no entry 2"));
}

TEST(levelLoad, DropsOneObjectPerDelayMovingItToItsTarget) {
    SetsRig rig;
    auto dumper = rig.objects("Dumper", 2, 0.0f, true);
    auto drops = rig.objects("Drop", 2, 1.0f, true);
    auto targets = rig.objects("Dropped", 2, -4.0f);
    rig.sets->dumperObjects = SetsRig::handles(dumper);
    rig.sets->dropObjects = SetsRig::handles(drops);
    rig.sets->dropedObjects = SetsRig::handles(targets);
    rig.sets->delay = 0.5f;
    rig.ctx.stepFrame();
    rig.sets->dropedableObjects();
    // With a delay of 0.5 s the drops fall due at 0.5 and 1.0 s. The checks come at 0.45, 0.55 and
    // 1.10 s, so a frame more or less cannot change the result.
    rig.ctx.simulate(0.45);
    EXPECT_TRUE(drops[0]->activeSelf());
    EXPECT_FALSE(targets[0]->activeSelf());
    rig.ctx.simulate(0.1);
    EXPECT_FALSE(drops[0]->activeSelf());
    EXPECT_TRUE(targets[0]->activeSelf());
    EXPECT_TRUE(drops[1]->activeSelf());
    rig.ctx.simulate(0.55);
    EXPECT_FALSE(drops[1]->activeSelf());
    EXPECT_TRUE(targets[1]->activeSelf());
    EXPECT_NEAR(drops[0]->transform().position().y, -4.0f, 1e-3f); // its move ran on while it was hidden
    rig.ctx.simulate(0.5);
    EXPECT_NEAR(drops[1]->transform().position().y, -4.0f, 1e-3f);
    EXPECT_NEAR(drops[1]->transform().position().x, 1.0f, 1e-3f);
}

TEST(levelLoad, DroppingWithAnEmptyDumperEndsAtOnce) {
    SetsRig rig;
    rig.ctx.stepFrame();
    // The baseline is taken after the first frame, so that routines already running by then do not
    // count. An equal count afterwards means that no drop routine was left waiting.
    const size_t before = rig.ctx.runtime().routines().liveCount();
    rig.sets->dropedableObjects();
    EXPECT_EQ(rig.ctx.runtime().routines().liveCount(), before);
}

TEST(levelLoad, DroppingReportsTheShareDroppedAfterEachPieceAndItsEndOnce) {
    SetsRig rig;
    auto dumper = rig.objects("Dumper", 4, 0.0f, true);
    auto drops = rig.objects("Drop", 4, 1.0f, true);
    auto targets = rig.objects("Dropped", 3, -4.0f); // the fourth is missing: skipped, still counted
    rig.sets->dumperObjects = SetsRig::handles(dumper);
    rig.sets->dropObjects = SetsRig::handles(drops);
    rig.sets->dropedObjects = SetsRig::handles(targets);
    rig.sets->delay = 0.5f;
    std::vector<float> shares;
    std::vector<size_t> sharesAtEnd;
    rig.sets->onDropping.addListener([&](float v) { shares.push_back(v); });
    // Storing how many shares had arrived, rather than a plain flag, lets one list prove two
    // things: a single entry means one end event, and its value 4 means it came after the last
    // share.
    rig.sets->onDropped.addListener([&](float) { sharesAtEnd.push_back(shares.size()); });
    rig.ctx.stepFrame();
    rig.sets->dropedableObjects();
    // Two of the four pieces are due by 1.1 s, at 0.5 and 1.0 s, giving 1/4 and 2/4 as
    // percentages. The other two follow at 1.5 and 2.0 s, before the next check at 2.1 s.
    rig.ctx.simulate(1.1);
    EXPECT_EQ(shares, (std::vector<float>{25.0f, 50.0f}));
    EXPECT_TRUE(sharesAtEnd.empty());
    rig.ctx.simulate(1.0);
    EXPECT_EQ(shares, (std::vector<float>{25.0f, 50.0f, 75.0f, 100.0f}));
    EXPECT_EQ(sharesAtEnd, std::vector<size_t>{4});
    EXPECT_TRUE(rig.ctx.logged("\"dropedObjects\" has no entry 3"));
    // One more second, twice the delay, would expose a routine that kept running and reported its
    // end again.
    rig.ctx.simulate(1.0);
    EXPECT_EQ(sharesAtEnd.size(), 1u);
}
