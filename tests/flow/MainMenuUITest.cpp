/*
 * Calls the menu's button handlers directly and checks which panels are active, which addresses
 * are opened and whether a quit is requested. MenuScene wires the component to four panels and
 * replaces the URL opener with one that records. The component first runs in the stepFrame call of
 * each test, so whatever must be in place for that first run is set up before it. Panel switching
 * is table driven: PanelCase lists the taps and the panel expected afterwards.
 */
#include "flow/MainMenuUI.h"

#include "flow/ExternalPages.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rc::test::RuntimeTestContext;

namespace {

struct MenuScene {
    RuntimeTestContext ctx;
    std::vector<std::string> opened;
    rc::Object* mainMenu = nullptr;
    rc::Object* modes = nullptr;
    rc::Object* exitPanel = nullptr;
    rc::Object* settings = nullptr;
    MainMenuUI* ui = nullptr;

    MenuScene() {
        // Records the address instead of leaving the test, and returns true as a successful opener
        // would. It captures this, so the fixture must not be moved.
        ctx.runtime().device().setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        rc::Scene& s = ctx.scene();
        mainMenu = &s.createObject("MainMenu");
        modes = &s.createObject("ModeSelection");
        exitPanel = &s.createObject("ExitPanel");
        settings = &s.createObject("SettingsPanel");
        for (rc::Object* o : {modes, exitPanel, settings})
            o->setActive(false);
        ui = s.createObject("Canvas").addComponent<MainMenuUI>();
        ui->MainMenu = mainMenu->handle();
        ui->panelLevel = modes->handle();
        ui->exit_Panel = exitPanel->handle();
        ui->settings_Panel = settings->handle();
    }
    // Joins the names of the active panels with commas, in a fixed order. A panel left open by
    // mistake therefore shows up: "MainMenu,ExitPanel" does not equal "ExitPanel".
    std::string shown() const {
        std::string s;
        for (rc::Object* o : {mainMenu, modes, exitPanel, settings})
            if (o->activeSelf()) s += (s.empty() ? "" : ",") + o->name();
        return s;
    }
};

TEST(MainMenuUI, FirstRunLiftsTheAudioPauseAndRestoresTimeScale) {
    MenuScene m;
    // Both states are set before the first frame, so the checks see what the component's first run
    // changed.
    m.ctx.runtime().setTimeScale(0.0f);
    rc::AudioSystem::of(m.ctx.runtime()).setPaused(true);
    m.ctx.stepFrame();
    EXPECT_FALSE(rc::AudioSystem::of(m.ctx.runtime()).paused());
    EXPECT_EQ(m.ctx.time().timeScale, 1.0f);
}

struct PanelCase {
    const char* name;
    // Member functions called in order after the first frame. An empty list checks the state the
    // menu starts in.
    std::vector<void (MainMenuUI::*)()> taps;
    const char* shown;
};

class MainMenuPanels : public ::testing::TestWithParam<PanelCase> {};

TEST_P(MainMenuPanels, ButtonsSwitchPanels) {
    MenuScene m;
    m.ctx.stepFrame();
    for (auto tap : GetParam().taps)
        (m.ui->*tap)();
    EXPECT_EQ(m.shown(), GetParam().shown);
}

// The name of each case becomes part of the test name, so it must be unique and hold only letters,
// digits or underscores. "ExitNo" taps twice: the first tap opens ExitPanel, the second brings
// MainMenu back.
INSTANTIATE_TEST_SUITE_P(
    Taps, MainMenuPanels,
    ::testing::Values(PanelCase{"Start", {}, "MainMenu"},
                      PanelCase{"Play", {&MainMenuUI::btn_Play}, "ModeSelection"},
                      PanelCase{"Settings", {&MainMenuUI::btn_Settings}, "SettingsPanel"},
                      PanelCase{"Exit", {&MainMenuUI::btn_Exit}, "ExitPanel"},
                      PanelCase{"ExitNo", {&MainMenuUI::btn_Exit, &MainMenuUI::btn_Exit_No}, "MainMenu"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(MainMenuUI, ExitYesQuitsTheApplication) {
    MenuScene m;
    m.ctx.stepFrame();
    m.ui->btn_Exit();
    // Opening the exit panel must not quit yet; only the confirmation that follows does.
    EXPECT_FALSE(m.ctx.runtime().device().quitRequested());
    m.ui->btn_Exit_Yes();
    EXPECT_TRUE(m.ctx.runtime().device().quitRequested());
}

TEST(MainMenuUI, PageButtonsOpenTheBuildSettingsAddressesAndStayOnThePanel) {
    MenuScene m;
    ExternalPages& pages = ExternalPages::of(m.ctx.runtime());
    pages.storePage = "market://details?id=store";
    pages.developerPage = "market://dev?id=dev";
    pages.privacyPolicy = "https://example.org/privacy";
    m.ctx.stepFrame();
    m.ui->btn_RateUs();
    m.ui->btn_More_Fun();
    m.ui->btn_Pricavy();
    // The addresses differ and are compared in tap order, so a button wired to the wrong page
    // fails here.
    EXPECT_EQ(m.opened,
              (std::vector<std::string>{pages.storePage, pages.developerPage, pages.privacyPolicy}));
    EXPECT_EQ(m.shown(), "MainMenu");
}

TEST(MainMenuUI, AnUnsetAddressLogsAnErrorAndOpensNothing) {
    MenuScene m;
    m.ctx.stepFrame();
    m.ui->btn_RateUs();
    EXPECT_TRUE(m.opened.empty());
    EXPECT_TRUE(m.ctx.logged("no address set for the store page"));
}

TEST(MainMenuUI, AMissingPanelIsNamedAndTheOtherStepsStillHappen) {
    MenuScene m;
    // Cleared before the first frame, so the component never sees a valid handle for this panel.
    // Hiding the main menu must not depend on the other panel being there.
    m.ui->panelLevel.reset();
    m.ctx.stepFrame();
    m.ui->btn_Play();
    EXPECT_FALSE(m.mainMenu->activeSelf());
    EXPECT_TRUE(m.ctx.logged("\"panelLevel\" is not set"));
}

} // namespace
