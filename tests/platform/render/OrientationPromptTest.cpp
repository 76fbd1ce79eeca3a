/*
 * Checks the prompt that asks the player to turn the device, and the pause that comes with it.
 * Each test sets the screen size in the scale settings, steps frames so the watcher can react, and
 * reads which objects are active and how often the pause button was clicked. The button hides
 * itself when clicked, as in the game, so its visibility doubles as the sign of whether play is
 * running.
 */
#include "platform/render/OrientationPrompt.h"

#include "platform/core/Object.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rc;
using namespace rc::test;

namespace {

/// A level's HUD pause button (its clicks counted) and the prompt over the game.
struct PromptScene {
    RuntimeTestContext ctx;
    // Members are initialised in the order they are declared, and these initialisers use ctx and
    // then pauseObject, so the order must not change.
    Object& prompt = ctx.scene().createObject("TurnPrompt");
    Object& pauseObject = ctx.scene().createObject("PauseButton");
    Button* pause = pauseObject.addComponent<Button>();
    OrientationPrompt* watcher = ctx.scene().createObject("Orientation").addComponent<OrientationPrompt>();
    int pauses = 0;

    PromptScene() {
        watcher->prompt = prompt.handle();
        watcher->pauseButton = pause->handleAs<Button>();
        // The game's pause button hides itself behind the pause panel it opens.
        pause->onClick.addListener([this](float) {
            ++pauses;
            pauseObject.setActive(false);
        });
    }
    // Sets the size and steps two frames, so the prompt and any click have settled before the
    // caller looks.
    void screen(int w, int h) {
        UiScaleSettings::of(ctx.runtime()).screen = {w, h};
        ctx.stepFrames(2);
    }
};

struct ShapeCase {
    int width, height;
    bool prompt;
};

} // namespace

TEST(OrientationPrompt, ShowsExactlyOnScreensTallerThanWide) {
    // The edge cases are the square, 1000 by 1000, which is not taller than wide, and 0 by 0;
    // neither may bring up the prompt.
    const std::vector<ShapeCase> cases = {
        {2340, 1080, false}, {2400, 1080, false}, {1920, 1080, false}, {1600, 1200, false},
        {1280, 800, false},  {1000, 1000, false}, {1080, 2340, true},  {720, 1280, true},
        {1200, 1600, true},  {0, 0, false}, // no screen yet
    };
    for (const ShapeCase& c : cases) {
        // A fresh scene for each size keeps the prompt of one case from carrying over into the
        // next.
        PromptScene s;
        s.pauseObject.setActive(false); // a menu: nothing to pause
        s.screen(c.width, c.height);
        EXPECT_EQ(s.prompt.activeSelf(), c.prompt) << c.width << "x" << c.height;
        EXPECT_EQ(s.watcher->showing(), c.prompt) << c.width << "x" << c.height;
        EXPECT_EQ(s.pauses, 0) << "a hidden pause button is never clicked";
    }
}

TEST(OrientationPrompt, TurningToPortraitPausesOnceAndTurningBackKeepsThePause) {
    PromptScene s;
    s.screen(2340, 1080);
    ASSERT_FALSE(s.prompt.activeSelf());
    ASSERT_EQ(s.pauses, 0);

    s.screen(1080, 2340);
    EXPECT_TRUE(s.prompt.activeSelf());
    EXPECT_EQ(s.pauses, 1) << "the game pauses when the prompt comes up";
    // Three seconds in portrait without a new turn must not click again.
    s.ctx.simulate(3.0);
    EXPECT_EQ(s.pauses, 1) << "one pause, not one a frame";

    s.screen(2340, 1080);
    EXPECT_FALSE(s.prompt.activeSelf());
    EXPECT_FALSE(s.pauseObject.activeSelf()) << "still paused: the player resumes from the pause panel";
    EXPECT_EQ(s.pauses, 1);

    // Resumed, then turned again: a second pause.
    s.pauseObject.setActive(true);
    s.screen(720, 1280);
    EXPECT_EQ(s.pauses, 2);
}

TEST(OrientationPrompt, AGameStartedInPortraitShowsThePromptFromTheFirstFrame) {
    PromptScene s;
    UiScaleSettings::of(s.ctx.runtime()).screen = {720, 1280};
    // One frame only, where screen() steps two, since the prompt has to be up straight away.
    s.ctx.stepFrames(1);
    EXPECT_TRUE(s.prompt.activeSelf());
    EXPECT_EQ(s.pauses, 1);
}
