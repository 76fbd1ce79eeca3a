// Autopilot: what it does around the level plans — from the completion panel on
// to the next level (Next where the panel has it, else through the menu), and
// giving up with an error when a level does not complete or nothing happens.
// Scenes are stood in for by a few objects and the "scene" event.
#include "app/Autopilot.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using rc::Object;
using rc::app::Autopilot;

namespace {

struct AutopilotRig : ::testing::Test {
    rc::test::RuntimeTestContext ctx;
    std::filesystem::path plans = rc::test::RuntimeTestContext::makeTempDir("plans");
    std::vector<std::string> clicks;
    int listener = 0;

    AutopilotRig() {
        listener = ctx.runtime().addEventListener([this](const rc::RuntimeEvent& e) {
            if (e.category == "button") clicks.push_back(std::string(e.subject));
        });
    }
    ~AutopilotRig() override {
        ctx.runtime().removeEventListener(listener);
        std::filesystem::remove_all(plans);
    }

    void plan(int level, const std::string& text) {
        std::ofstream(plans / ("level" + std::to_string(level) + ".txt")) << text;
    }
    Object& button(const std::string& name, Object& parent) {
        Object& o = ctx.scene().createObject(name, &parent);
        o.addComponent<rc::Button>();
        return o;
    }
    /// The gameplay scene's completion panel, hidden, with or without its Next button shown.
    Object& completionPanel(bool withNext) {
        Object& panel = ctx.scene().createObject("LevelComplete", &ctx.scene().createObject("Canvas"));
        panel.setActive(false);
        button("NextButton", panel).setActive(withNext);
        button("MainMenuButton", panel);
        return panel;
    }
    /// Opens level `level` as the level selection does.
    void openLevel(int level) {
        ctx.runtime().store().setInt("level", level);
        ctx.runtime().emit("scene", "GamePlay", "loaded");
    }
    /// Frames until the autopilot has finished or `seconds` have passed; `each` runs before every frame.
    template <class F> void run(Autopilot& pilot, double seconds, F each) {
        const double end = ctx.time().unscaledTime + seconds;
        while (!pilot.finished() && ctx.time().unscaledTime < end) {
            each();
            pilot.update();
            ctx.stepFrame();
        }
    }
    int errors() { return ctx.log().countAtLeast(rc::LogLevel::Error); }
};

} // namespace

TEST_F(AutopilotRig, FromTheCompletionPanelOnByNextOrThroughTheMenu) {
    struct Case {
        int level, first, last;
        bool nextShown;
        const char* tapped;
    };
    const Case cases[] = {
        {1, 1, 2, true, "Canvas/LevelComplete/NextButton"},
        {9, 9, 10, false, "Canvas/LevelComplete/MainMenuButton"}, // the last levels have no Next
        {2, 1, 2, true, "Canvas/LevelComplete/MainMenuButton"},   // the run ends there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        clicks.clear();
        Object& panel = completionPanel(c.nextShown);
        plan(c.level, "after 0.5 log working\n");
        Autopilot pilot(ctx.runtime(), plans, c.first, c.last);
        openLevel(c.level);
        int frame = 0;
        run(pilot, 5.0, [&] {
            if (++frame == 60) panel.setActive(true);
        });
        EXPECT_FALSE(pilot.finished());
        EXPECT_EQ(pilot.levelsCompleted(), 1);
        EXPECT_EQ(clicks, std::vector<std::string>{c.tapped});
        ctx.scene().destroy(*panel.parent());
        ctx.stepFrame();
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(AutopilotRig, AfterTheMenuWayTheNextLevelIsOpenedFromTheLevelSelection) {
    Object& panel = completionPanel(false);
    plan(9, "after 0.5 log working\n");
    Autopilot pilot(ctx.runtime(), plans, 9, 10);
    openLevel(9);
    int frame = 0;
    run(pilot, 5.0, [&] {
        if (++frame == 60) panel.setActive(true);
    });
    ASSERT_EQ(clicks, std::vector<std::string>{"Canvas/LevelComplete/MainMenuButton"});

    // The main menu: Play, the first mode, page 2 of the level selection, level 10.
    ctx.scene().destroy(*panel.parent());
    Object& canvas = ctx.scene().createObject("Canvas");
    button("PlayButton", ctx.scene().createObject("MainMenu", &canvas));
    button("Mode1Button", ctx.scene().createObject("ModeSelection", &canvas));
    Object& selection = ctx.scene().createObject("LevelSelection", &canvas);
    button("RightButton", selection);
    button("Level1", ctx.scene().createObject("Page1", &selection));
    button("Level10", ctx.scene().createObject("Page2", &selection));
    ctx.runtime().emit("scene", "MainMenu", "loaded");
    clicks.clear();
    run(pilot, 10.0, [] {});
    EXPECT_EQ(clicks, (std::vector<std::string>{
                          "Canvas/MainMenu/PlayButton", "Canvas/ModeSelection/Mode1Button",
                          "Canvas/LevelSelection/RightButton", "Canvas/LevelSelection/Page2/Level10"}));
    EXPECT_FALSE(pilot.finished());
    EXPECT_EQ(errors(), 0);
}

TEST_F(AutopilotRig, ALevelThatDoesNotCompleteWithinItsPlanEndsTheRun) {
    completionPanel(true);
    plan(3, "after 0.5 log working\n");
    Autopilot pilot(ctx.runtime(), plans, 3, 4);
    openLevel(3);
    run(pilot, 40.0, [] {});
    EXPECT_TRUE(pilot.finished());
    EXPECT_TRUE(ctx.runtime().device().quitRequested());
    EXPECT_EQ(pilot.levelsCompleted(), 0);
    EXPECT_TRUE(ctx.logged("autopilot: level 3 did not complete within its plan"));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(AutopilotRig, ARunThatShowsNoNewSceneEndsWithAnError) {
    Autopilot pilot(ctx.runtime(), plans, 1, 1);
    run(pilot, Autopilot::kStuckSeconds - 1.0, [] {});
    EXPECT_FALSE(pilot.finished());
    run(pilot, 2.0, [] {});
    EXPECT_TRUE(pilot.finished());
    EXPECT_TRUE(ctx.runtime().device().quitRequested());
    EXPECT_TRUE(ctx.logged("autopilot: no new scene 30 s after the last script"));
}

TEST_F(AutopilotRig, AMissingPlanEndsTheRun) {
    Autopilot pilot(ctx.runtime(), plans, 5, 5);
    openLevel(5);
    pilot.update();
    EXPECT_TRUE(pilot.finished());
    EXPECT_TRUE(ctx.logged("autopilot: no plan for level 5"));
}
