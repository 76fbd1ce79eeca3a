/*
 * Feeds progress to the bar and checks the label, the fill and when the level counts as complete.
 * BarScene stores the level, wires the bar and a GameManager under an inactive holder, then
 * activates the holder and steps a frame. Progress changes the count at once, while the label and
 * fill follow a tween over later frames, so the tests must let time pass before reading the final
 * text. Completion is read from the GameManager, not from the bar.
 */
#include "flow/ProgressBar.h"

#include "FlowTestKit.h"
#include "flow/GameManager.h"
#include "flow/Preferences.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using flowtest::makeObject;
using rc::test::RuntimeTestContext;

namespace {

// Length of one frame at 60 frames per second, used for the time margins below.
constexpr double kFrame = 1.0 / 60.0;

struct BarScene {
    RuntimeTestContext ctx;
    rc::Object* holder = &ctx.scene().createInactiveObject("GamePlay");
    ProgressBar* bar = nullptr;
    rc::Image* fill = makeObject(ctx.scene(), "Fill", holder).addComponent<rc::Image>();
    rc::Text* label = makeObject(ctx.scene(), "Count", holder).addComponent<rc::Text>();
    rc::Object* controls = &makeObject(ctx.scene(), "Controls", holder);
    rc::Object* crane = &makeObject(ctx.scene(), "CraneControls", holder);
    GameManager* gm = makeObject(ctx.scene(), "GameManager", holder).addComponent<GameManager>();

    explicit BarScene(int total, int level = 1) {
        // The level is stored before the holder is activated, so it is in place when the
        // components first run.
        ctx.runtime().store().setInt(PrefKeys::kLevel, level);
        bar = makeObject(ctx.scene(), "ProgressBar", holder).addComponent<ProgressBar>();
        bar->totalObjects = total;
        bar->fillImage = fill->handleAs<rc::Image>();
        bar->progressCount = label->handleAs<rc::Text>();
        bar->allControls = controls->handle();
        bar->craneConstrols = crane->handle();
        gm->bgSource = flowtest::makeSound(ctx.scene(), "music", holder).handleAs<rc::AudioSource>();
        gm->levelCompleteSound =
            flowtest::makeSound(ctx.scene(), "complete", holder).handleAs<rc::AudioSource>();
        // Neither value is what a started bar shows (0 and "0%"), so they reveal whether the first
        // run reset the widgets or left them alone.
        fill->setFillAmount(0.7f);
        label->setText("old");
        holder->setActive(true);
        ctx.stepFrame();
    }
    bool completed() const { return gm->levelselectioncheck; }
};

} // namespace

TEST(ProgressBar, FirstRunStartsEmpty) {
    BarScene scene(3);
    EXPECT_EQ(scene.label->text, "0%");
    EXPECT_FLOAT_EQ(scene.fill->fillAmount(), 0.0f);
    EXPECT_EQ(scene.bar->currCount, 0);
    EXPECT_FLOAT_EQ(scene.bar->percentage, 0.0f);
}

TEST(ProgressBar, ThreeObjectsEndAt33And66And100ThenCompleteTwoSecondsLater) {
    BarScene scene(3);
    // Each of three objects adds about 33.33. The second brings the bar to about 66.67, shown as
    // "66%": the fraction is cut off, not rounded.
    const char* expected[] = {"33%", "66%", "100%"};
    double firstUpdateOfLast = 0.0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        scene.bar->Progress(100);
        EXPECT_EQ(scene.bar->currCount, i + 1);
        if (i == 0) {
            EXPECT_EQ(scene.label->text, "33.33334"); // 7 significant digits, until the tween's first update
        }
        scene.ctx.stepFrame(); // the tween's first update
        if (i == 2) firstUpdateOfLast = scene.ctx.time().time;
        if (i < 2) {
            // Two seconds and two spare frames let the tween settle before the next object is
            // added, so the label shows its final text.
            scene.ctx.simulate(2.0 + 2 * kFrame);
            EXPECT_EQ(scene.label->text, expected[i]);
            EXPECT_FALSE(scene.completed());
        }
    }
    EXPECT_FLOAT_EQ(scene.bar->percentage, 100.0f);
    ASSERT_TRUE(scene.ctx.runUntil([&] { return scene.completed(); }, 3.0));
    // Measured from the first tween update after the third object. The upper bound allows two and
    // a half frames of lateness, about 2.04 seconds in all.
    const double delay = scene.ctx.time().time - firstUpdateOfLast;
    EXPECT_GE(delay, 2.0 - 1e-6);
    EXPECT_LE(delay, 2.0 + 2.5 * kFrame);
    EXPECT_EQ(scene.label->text, "100%");
    EXPECT_FLOAT_EQ(scene.fill->fillAmount(), 1.0f);
}

TEST(ProgressBar, InLevel11ReachingTheThresholdHidesTheControlsInstead) {
    // With a total of 1, a single call reaches 100%, so only the level differs from a normal
    // completion.
    BarScene scene(1, 11);
    scene.bar->Progress(100);
    scene.ctx.stepFrame();
    EXPECT_FALSE(scene.controls->activeSelf());
    EXPECT_FALSE(scene.crane->activeSelf());
    // Six seconds is well beyond the two after which other levels complete.
    scene.ctx.simulate(6.0);
    EXPECT_FALSE(scene.completed());
}

TEST(ProgressBar, BelowTheThresholdNothingCompletes) {
    BarScene scene(4);
    // Two of four objects add 25 each and stop at 50%.
    scene.bar->Progress(100);
    scene.bar->Progress(100);
    scene.ctx.simulate(6.0);
    EXPECT_EQ(scene.label->text, "50%");
    EXPECT_FALSE(scene.completed());
    EXPECT_TRUE(scene.controls->activeSelf());
}

TEST(ProgressBar, MoreCallsThanObjectsKeepTheBarFull) {
    BarScene scene(1);
    scene.bar->Progress(100);
    scene.bar->Progress(100);
    scene.ctx.simulate(2.5);
    // The percentage itself is not capped: two calls of 100 each give 200. The fill and the label
    // stop at full.
    EXPECT_FLOAT_EQ(scene.bar->percentage, 200.0f);
    EXPECT_FLOAT_EQ(scene.fill->fillAmount(), 1.0f);
    EXPECT_EQ(scene.label->text, "100%");
}

TEST(ProgressBar, TotalBelowOneIsRejectedWithTheObjectNamed) {
    for (int total : {0, -2}) {
        SCOPED_TRACE(total);
        BarScene scene(total);
        EXPECT_TRUE(scene.ctx.logged("ProgressBar on GamePlay/ProgressBar: \"totalObjects\" is " +
                                     std::to_string(total)));
        EXPECT_FALSE(scene.bar->accepted());
        // The marker values from the fixture are still there, so a rejected bar touches neither
        // label nor fill, and later Progress calls do not count.
        EXPECT_EQ(scene.label->text, "old");
        scene.bar->Progress(100);
        scene.ctx.simulate(5.0);
        EXPECT_EQ(scene.bar->currCount, 0);
        EXPECT_FLOAT_EQ(scene.fill->fillAmount(), 0.7f);
        EXPECT_FALSE(scene.completed());
    }
}
