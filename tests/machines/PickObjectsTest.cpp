/*
 * Pushes a floating crate along +Z into a box and checks what its PickObjects does at the level
 * stored in Preferences. A solid box, named as the destroyer or not, tests removal; a trigger box
 * tests the progress count. Each case builds its own context and sets the level before the crate
 * exists, then simulates long enough for the crate to arrive.
 */
#include "machines/PickObjects.h"

#include "TaskStage.h"
#include "flow/Preferences.h"
#include "flow/ProgressBar.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

using machinetest::makeBoxAt;
using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A floating crate with PickObjects that is pushed at `speed` m/s along +Z.
Object& pushedCrate(rc::Scene& scene, float speed) {
    Object& crate = makeBoxAt(scene, "Crate", "Untagged", {0, 0, -3}, glm::vec3(1.0f), false);
    crate.addComponent<PickObjects>();
    machinetest::makeFloatingBody(crate).setVelocity({0, 0, speed});
    return crate;
}

} // namespace

TEST(PickObjects, HittingTheDestroyerRemovesItInLevelThreeOnly) {
    const struct {
        int level;
        const char* wall;
        bool destroyed;
    } cases[] = {{3, PickObjects::kDestroyerName, true},
                 {1, PickObjects::kDestroyerName, false},
                 {4, PickObjects::kDestroyerName, false},
                 {3, "Wall", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.wall);
        RuntimeTestContext ctx;
        Preferences::Instance().Level(c.level);
        makeBoxAt(ctx.scene(), c.wall, "Untagged", {0, 0, 2}, {4, 4, 1}, false);
        // Held as a handle because the crate may be gone after the run; an empty handle is how
        // removal shows. Its front face starts at z -2.5 and the wall's near face is at 1.5, so at
        // 4 m/s contact comes after about 1 s of the 2 s.
        rc::Handle<Object> crate = pushedCrate(ctx.scene(), 4.0f).handle();
        ctx.simulate(2.0);
        EXPECT_EQ(crate.empty(), c.destroyed);
    }
}

TEST(PickObjects, ReachingTheFinalAdvancesTheProgressBarInLevelOneOnEveryEntry) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        RuntimeTestContext ctx;
        Preferences::Instance().Level(level);
        auto* bar = makeObject(ctx.scene(), "ObjectsBar").addComponent<ProgressBar>();
        bar->totalObjects = 3;
        makeBoxAt(ctx.scene(), PickObjects::kFinalName, "Untagged", {0, 0, 0}, {4, 4, 1}, true);
        Object& crate = pushedCrate(ctx.scene(), 4.0f);
        // In 1.5 s the crate covers about 6 m, from z -3 to 3, so it has left the 1 m thick
        // trigger before being put back. The second run is therefore a fresh entry.
        ctx.simulate(1.5);
        EXPECT_EQ(bar->currCount, level == 1 ? 1 : 0);
        crate.transform().setPosition({0, 0, -3});
        ctx.simulate(1.5);
        EXPECT_EQ(bar->currCount, level == 1 ? 2 : 0);
    }
}
