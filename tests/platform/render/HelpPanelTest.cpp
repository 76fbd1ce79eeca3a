/*
 * Checks that a help panel swaps places with its return panel when it opens and closes, and that
 * without one it shows and hides only itself. Its component sits on an object that starts
 * inactive, so Open() has to work from there.
 */
#include "platform/render/HelpPanel.h"

#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

TEST(HelpPanel, OpensInPlaceOfItsReturnPanelAndClosesBackToIt) {
    RuntimeTestContext ctx;
    Object& menu = ctx.scene().createObject("Menu");
    Object& help = ctx.scene().createInactiveObject("Help");
    auto* panel = help.addComponent<HelpPanel>();
    panel->returnPanel = menu.handle();

    panel->Open();
    EXPECT_TRUE(help.activeSelf());
    EXPECT_FALSE(menu.activeSelf());
    panel->Open(); // twice is harmless
    EXPECT_TRUE(help.activeSelf());
    EXPECT_FALSE(menu.activeSelf());

    panel->Close();
    EXPECT_FALSE(help.activeSelf());
    EXPECT_TRUE(menu.activeSelf());
}

TEST(HelpPanel, WithoutAReturnPanelItShowsOverWhatIsThere) {
    RuntimeTestContext ctx;
    Object& other = ctx.scene().createObject("Other");
    Object& help = ctx.scene().createInactiveObject("Help");
    auto* panel = help.addComponent<HelpPanel>();
    panel->Open();
    EXPECT_TRUE(help.activeSelf());
    EXPECT_TRUE(other.activeSelf());
    panel->Close();
    EXPECT_FALSE(help.activeSelf());
    EXPECT_TRUE(other.activeSelf());
    // Having no return panel is a valid setup, so it must not log a warning or worse.
    EXPECT_EQ(ctx.log().countAtLeast(LogLevel::Warning), 0);
}
