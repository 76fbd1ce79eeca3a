/*
 * Switches between the main menu and the panels it opens, and shows or hides ad banners along with
 * them. Each button handler is one self-contained step that keeps no state in the component. Every
 * use of the ads controller is guarded, so the menu works the same without one.
 */
#include "flow/MainMenuUI.h"

#include "ads/AdsController.h"
#include "flow/ExternalPages.h"
#include "flow/FrontEndPanels.h"
#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

using frontend::setActive;

void MainMenuUI::onFirstRun() {
    if (AdsController* ads = AdsController::Instance.get()) {
        // Hiding comes first, so that no banner from an earlier screen stays up beside the
        // top-left one.
        ads->HideAllBanners();
        ads->ShowBanner_TopLeft();
    }
    // The audio pause and the time scale belong to the runtime, not to this panel, so values set
    // before the menu appeared would otherwise carry over into it.
    rc::AudioSystem::of(runtime()).setPaused(false);
    runtime().setTimeScale(1.0f);
}

void MainMenuUI::btn_Play() {
    setActive(MainMenu, false, *this, "MainMenu");
    setActive(panelLevel, true, *this, "panelLevel");
}

void MainMenuUI::btn_Settings() {
    setActive(settings_Panel, true, *this, "settings_Panel");
    setActive(MainMenu, false, *this, "MainMenu");
    if (AdsController* ads = AdsController::Instance.get()) ads->ShowBanner_MrectBottomLeft();
}

void MainMenuUI::btn_Exit() {
    setActive(exit_Panel, true, *this, "exit_Panel");
    setActive(MainMenu, false, *this, "MainMenu");
    // The same banner that the settings button shows; btn_Exit_No hides it again.
    if (AdsController* ads = AdsController::Instance.get()) ads->ShowBanner_MrectBottomLeft();
}

void MainMenuUI::btn_Exit_Yes() {
    // Quits without asking, since the exit panel is itself the question.
    runtime().device().quit();
}

void MainMenuUI::btn_Exit_No() {
    // Undoes btn_Exit: the banner goes, the question closes and the menu returns.
    if (AdsController* ads = AdsController::Instance.get()) ads->HideBanner_MrectBottomLeft();
    setActive(exit_Panel, false, *this, "exit_Panel");
    setActive(MainMenu, true, *this, "MainMenu");
}

void MainMenuUI::btn_RateUs() {
    // The pages are looked up through the runtime on each tap, so no reference to them is kept
    // between taps.
    const ExternalPages& pages = ExternalPages::of(runtime());
    pages.open(pages.storePage, "store page");
}

void MainMenuUI::btn_More_Fun() {
    const ExternalPages& pages = ExternalPages::of(runtime());
    pages.open(pages.developerPage, "developer page");
}

void MainMenuUI::btn_Pricavy() {
    const ExternalPages& pages = ExternalPages::of(runtime());
    pages.open(pages.privacyPolicy, "privacy policy");
}

void MainMenuUI::describe(rc::TypeBuilder<MainMenuUI>& t) {
    t.field("MainMenu", &MainMenuUI::MainMenu);
    t.field("panelLevel", &MainMenuUI::panelLevel);
    t.field("exit_Panel", &MainMenuUI::exit_Panel);
    t.field("settings_Panel", &MainMenuUI::settings_Panel);
    t.op("btn_Play", &MainMenuUI::btn_Play);
    t.op("btn_Settings", &MainMenuUI::btn_Settings);
    t.op("btn_Exit", &MainMenuUI::btn_Exit);
    t.op("btn_Exit_Yes", &MainMenuUI::btn_Exit_Yes);
    t.op("btn_Exit_No", &MainMenuUI::btn_Exit_No);
    t.op("btn_RateUs", &MainMenuUI::btn_RateUs);
    t.op("btn_More_Fun", &MainMenuUI::btn_More_Fun);
    t.op("btn_Pricavy", &MainMenuUI::btn_Pricavy);
}
