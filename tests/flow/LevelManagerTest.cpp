/*
 * Checks which level root LevelManager opens, what it writes back to the store, and what Ok does
 * in each level. LevelScene puts the stored level in first, then builds the manager and its fields
 * under an inactive holder. start() activates the holder, which switches the environment on, and
 * runs one frame, in which the level opens. Changes to the hooks or the store therefore belong
 * before start(), and results are read after it. The outcome is read from the scene, the store,
 * the log, and the static LevelManager::instance and Preferences::Instance().
 */
#include "flow/LevelManager.h"

#include "flow/LevelFlowHooks.h"
#include "flow/Preferences.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>

using rc::test::RuntimeTestContext;

namespace {

/// A gameplay scene with `levels` inactive level roots, built inactive and then
/// switched on, so the manager's fields are set before it is created.
struct LevelScene {
    // The raw pointers below refer to objects in this context's scene, so they are good only while
    // the struct lives.
    RuntimeTestContext ctx;
    rc::Object* holder = nullptr;
    rc::Object* env = nullptr;
    rc::Object* panel = nullptr;
    rc::Text* number = nullptr;
    LevelManager* manager = nullptr;

    explicit LevelScene(int levels, int storedLevel = 1, bool testLevel = false, int testLevelNum = 1) {
        // A stored level of 1 leaves the key absent, so those tests also cover a store in which no
        // level was ever saved.
        if (storedLevel != 1) ctx.runtime().store().setInt(PrefKeys::kLevel, storedLevel);
        rc::Scene& s = ctx.scene();
        holder = &s.createInactiveObject("GamePlay");
        env = &s.createObject("Environment", holder);
        env->setActive(false);
        panel = &s.createObject("InstructionPanel", holder);
        number = s.createObject("LevelNumber", holder).addComponent<rc::Text>();
        manager = s.createObject("LevelManager", holder).addComponent<LevelManager>();
        manager->envirnment = env->handle();
        manager->instructionPanel = panel->handle();
        manager->levelNumber = number->handleAs<rc::Text>();
        manager->testLevel = testLevel;
        manager->testLevelNum = testLevelNum;
        // Names count from 1 and the list from 0: level n is "Level" n and sits at Levels[n - 1].
        for (int i = 1; i <= levels; ++i) {
            rc::Object& root = s.createObject("Level" + std::to_string(i), holder);
            root.setActive(false);
            manager->Levels.push_back(root.handle());
        }
    }
    void start() {
        holder->setActive(true);
        ctx.stepFrame();
    }
    int activeLevel() const {
        // Gives the 1-based number of the open level, or 0 when none is open. With roots 2 and 3
        // active, found goes 0, 2, -1, and a further active root keeps it at -1, because -1 also
        // counts as true.
        int found = 0;
        for (size_t i = 0; i < manager->Levels.size(); ++i)
            if (manager->Levels[i]->activeSelf()) found = found ? -1 : static_cast<int>(i) + 1;
        return found; // -1 when more than one is active
    }
};

} // namespace

TEST(LevelManager, CreationActivatesTheEnvironmentBeforeTheFirstRun) {
    LevelScene scene(3);
    // start() would run both phases together, so the holder is activated by hand to look at the
    // state between creation and the first frame.
    scene.holder->setActive(true);
    EXPECT_TRUE(scene.env->activeSelf());
    EXPECT_EQ(scene.activeLevel(), 0); // the level opens in the start phase
    scene.ctx.stepFrame();
    EXPECT_EQ(scene.activeLevel(), 1);
    EXPECT_EQ(LevelManager::instance.get(), scene.manager);
}

struct OpenCase {
    const char* name;
    int levels, stored;
    bool testLevel;
    int testNum;
    int opened;     // level root that is active afterwards
    int savedLevel; // "level" in the store afterwards
    // True expects exactly one log entry of warning level or above, false expects none.
    bool warned;
};

TEST(LevelManager, OpensTheSavedTestOrNearestValidLevel) {
    // A number outside the list is moved to the nearest end and that corrected number is saved:
    // with 10 levels, 14 becomes 10 and 0 becomes 1. Test mode goes through the same limit, so
    // test level 9 of 5 opens and saves 5.
    const OpenCase cases[] = {
        {"saved level", 10, 4, false, 1, 4, 4, false},
        {"last level", 10, 10, false, 1, 10, 10, false},
        {"test mode overwrites the saved level", 10, 2, true, 7, 7, 7, false},
        {"stored 0 opens level 1", 10, 0, false, 1, 1, 1, true},
        {"stored past the end opens the last", 10, 14, false, 1, 10, 10, true},
        {"test level out of range", 5, 1, true, 9, 5, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelScene scene(c.levels, c.stored, c.testLevel, c.testNum);
        scene.start();
        EXPECT_EQ(scene.activeLevel(), c.opened);
        EXPECT_EQ(scene.manager->currentLevel, c.opened);
        // The fallback of -1 matches no expected level, so a key that was never written fails the
        // check.
        EXPECT_EQ(scene.ctx.runtime().store().getInt(PrefKeys::kLevel, -1), c.savedLevel);
        EXPECT_EQ(Preferences::Instance().Level(), c.savedLevel);
        EXPECT_EQ(scene.number->text, std::to_string(c.savedLevel));
        EXPECT_EQ(scene.ctx.log().countAtLeast(rc::LogLevel::Warning), c.warned ? 1 : 0);
    }
}

TEST(LevelManager, EmptyLevelListIsReportedAndOpensNothing) {
    // With no roots there is no nearest level to fall back to, so the stored 3 has to end in a log
    // entry and not in an index into the empty list.
    LevelScene scene(0, 3);
    scene.start();
    EXPECT_TRUE(scene.ctx.logged("\"Levels\" is empty"));
}

TEST(LevelManager, OkHidesThePanelOnlyInTheFirstThreeLevelsAndReleasesTheTruckInLevel3) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        LevelScene scene(5, level);
        int releases = 0;
        // The hook belongs to this scene's runtime and is set before start(). It counts through a
        // reference to the local variable, so it must not be called once this pass of the loop is
        // over.
        LevelFlowHooks::of(scene.ctx.runtime()).releaseTrailerTruck = [&] {
            ++releases;
            return true;
        };
        scene.start();
        scene.manager->Ok();
        EXPECT_EQ(scene.panel->activeSelf(), level > 3);
        EXPECT_EQ(releases, level == 3 ? 1 : 0);
    }
}

// The missing hook is logged, but it must not keep Ok from reaching the step that hides the panel.
TEST(LevelManager, OkInLevel3WithoutTruckHookStillHidesThePanel) {
    LevelScene scene(5, 3);
    scene.start();
    scene.manager->Ok();
    EXPECT_FALSE(scene.panel->activeSelf());
    EXPECT_TRUE(scene.ctx.logged("no trailer-truck hook"));
}

TEST(LevelManager, ALaterManagerAlwaysBecomesTheInstance) {
    LevelScene scene(2);
    scene.start();
    auto* second = scene.ctx.scene().createObject("Second").addComponent<LevelManager>();
    // The scene is already running, so the list is filled right after creation and before the next
    // frame, in which the second manager opens its level.
    second->Levels = scene.manager->Levels;
    scene.ctx.stepFrame();
    EXPECT_EQ(LevelManager::instance.get(), second);
}
