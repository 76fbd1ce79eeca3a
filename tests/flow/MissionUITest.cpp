/*
 * Opens and closes the mission briefing at different saved levels and checks the panel, its text
 * and the canvas behind it. BriefingScene stores the level, wires the component under an inactive
 * holder, then activates the holder and steps one frame, so the first run sees finished data. The
 * tests start from that open briefing and call the button handlers directly.
 */
#include "flow/MissionUI.h"

#include "FlowTestKit.h"
#include "flow/Preferences.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>

using flowtest::makeObject;
using rc::test::RuntimeTestContext;

namespace {

struct BriefingScene {
    RuntimeTestContext ctx;
    // Members are initialised in declaration order: ctx must come before holder, and holder before
    // the objects made under it. It starts inactive so that MissionUI does not run before the
    // constructor has wired it.
    rc::Object* holder = &ctx.scene().createInactiveObject("GamePlay");
    rc::Object* panel = &makeObject(ctx.scene(), "Briefing", holder, false);
    rc::Object* canvas = &makeObject(ctx.scene(), "Canvas", holder);
    rc::Text* label = makeObject(ctx.scene(), "Text", panel).addComponent<rc::Text>();
    MissionUI* ui = makeObject(ctx.scene(), "MissionUI", holder).addComponent<MissionUI>();

    explicit BriefingScene(int level, int texts = 11) {
        ctx.runtime().store().setInt(PrefKeys::kLevel, level);
        ui->txtMission = label->handleAs<rc::Text>();
        ui->panelMission = panel->handle();
        ui->myCanvas = canvas->handle();
        // Texts count from 1 while the vector counts from 0, so level 4 shows missions[3],
        // "Mission 4".
        for (int i = 1; i <= texts; ++i)
            ui->missions.push_back("Mission " + std::to_string(i));
        // A marker text: if it is still there after the first run, the component left the label
        // alone.
        label->setText("authored");
        holder->setActive(true);
        ctx.stepFrame();
    }
};

} // namespace

TEST(MissionUI, FirstRunShowsTheBriefingOfTheSavedLevel) {
    BriefingScene scene(4);
    EXPECT_EQ(MissionUI::instance.get(), scene.ui);
    EXPECT_TRUE(scene.panel->activeSelf());
    EXPECT_EQ(scene.label->text, "Mission 4");
}

TEST(MissionUI, ALevelWithoutTextIsReportedAndKeepsTheLabel) {
    // Five texts cover levels 1 to 5, so level 6 would need index 5, one past the end.
    BriefingScene scene(6, 5);
    EXPECT_TRUE(scene.panel->activeSelf());
    EXPECT_EQ(scene.label->text, "authored");
    EXPECT_TRUE(scene.ctx.logged("no mission text for level 6"));
}

TEST(MissionUI, FirstCloseHidesTheCanvasOnlyInLevels7And9And11) {
    for (int level = 1; level <= 11; ++level) {
        SCOPED_TRACE(level);
        // A new scene for each level, so no canvas or tapped state carries over from the level
        // before.
        BriefingScene scene(level);
        scene.ui->btnCloseBriefing();
        const bool hides = level == 7 || level == 9 || level == 11;
        EXPECT_FALSE(scene.panel->activeSelf());
        EXPECT_EQ(scene.canvas->activeSelf(), !hides);
        EXPECT_EQ(scene.ui->tapped, hides);
    }
}

TEST(MissionUI, Level9HidesTheCanvasOnceOnly) {
    BriefingScene scene(9);
    scene.ui->btnCloseBriefing();
    EXPECT_FALSE(scene.canvas->activeSelf());
    scene.canvas->setActive(true); // shown again by other code
    scene.ui->btnOpenBriefing();
    EXPECT_TRUE(scene.panel->activeSelf());
    EXPECT_EQ(scene.label->text, "Mission 9"); // reopening keeps the text
    scene.ui->btnCloseBriefing();
    EXPECT_FALSE(scene.panel->activeSelf());
    EXPECT_TRUE(scene.canvas->activeSelf());
}

TEST(MissionUI, CustomBriefingSetsTheTextAndOpens) {
    BriefingScene scene(2);
    // Closed first, so the panel can be active below only because the custom briefing opened it.
    scene.ui->btnCloseBriefing();
    scene.ui->openCustomBriefing("Fill the trolley");
    EXPECT_TRUE(scene.panel->activeSelf());
    EXPECT_EQ(scene.label->text, "Fill the trolley");
}
