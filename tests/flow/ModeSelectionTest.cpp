/*
 * Checks that choosing a mode, going back and the two other-game buttons each lead to the right
 * panel or page. ModeScene puts the component on the mode panel itself, hides the other two panels
 * and runs one frame. The tests then call the handlers directly and read the panels, the
 * preference store or the recorded addresses.
 */
#include "flow/ModeSelection.h"

#include "flow/ExternalPages.h"
#include "flow/Preferences.h"
#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rc::test::RuntimeTestContext;

namespace {

struct ModeScene {
    RuntimeTestContext ctx;
    rc::Object* mainMenu = nullptr;
    rc::Object* levels = nullptr;
    rc::Object* modes = nullptr;
    ModeSelection* selection = nullptr;

    ModeScene() {
        rc::Scene& s = ctx.scene();
        mainMenu = &s.createObject("MainMenu");
        levels = &s.createObject("LevelSelection");
        modes = &s.createObject("ModeSelection");
        mainMenu->setActive(false);
        levels->setActive(false);
        selection = modes->addComponent<ModeSelection>();
        selection->mainMenu = mainMenu->handle();
        selection->levelSelection = levels->handle();
        selection->modeSelection = modes->handle();
        ctx.stepFrame();
    }
};

TEST(ModeSelection, SelectModeStoresTheModeAndOpensLevelSelection) {
    ModeScene m;
    // Read beforehand so that the last check compares with the real starting level, not an assumed
    // one.
    const int storedLevel = Preferences::Instance().Level();
    m.selection->SelectMode(2);
    // The fallback of -1 is no mode used here, so a key that was never written cannot pass as 2.
    EXPECT_EQ(m.ctx.runtime().store().getInt(PrefKeys::kMode, -1), 2);
    EXPECT_TRUE(m.levels->activeSelf());
    EXPECT_FALSE(m.modes->activeSelf());
    EXPECT_FALSE(m.mainMenu->activeSelf());
    EXPECT_EQ(Preferences::Instance().Level(), storedLevel); // the mode changes nothing else
}

TEST(ModeSelection, BackReturnsToTheMainMenu) {
    ModeScene m;
    m.selection->Back();
    EXPECT_TRUE(m.mainMenu->activeSelf());
    EXPECT_FALSE(m.modes->activeSelf());
    EXPECT_FALSE(m.levels->activeSelf());
}

TEST(ModeSelection, OtherGameButtonsOpenTheirOwnPages) {
    ModeScene m;
    std::vector<std::string> opened;
    m.ctx.runtime().device().setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ExternalPages& pages = ExternalPages::of(m.ctx.runtime());
    pages.otherGame1 = "market://details?id=one";
    pages.otherGame2 = "market://details?id=two";
    // AD2 is tapped first, so the expected order is two, one. Swapped addresses would fail the
    // comparison.
    m.selection->AD2();
    m.selection->AD1();
    EXPECT_EQ(opened, (std::vector<std::string>{pages.otherGame2, pages.otherGame1}));
    EXPECT_TRUE(m.modes->activeSelf());
}

} // namespace
