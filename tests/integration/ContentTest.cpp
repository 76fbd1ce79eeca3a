// The shipped scene files: every scene of the build list and every piece loads
// with all the program's types registered, every menu button is bound, and a
// player can go splash -> menu -> mode -> level -> loading -> level 1 ->
// completion -> next level -> main menu by tapping the buttons the files define
// (the machines' own play is in tests/machines and the autopilot's end-to-end run).
#include "ads/AdsController.h"
#include "app/GameTypes.h"
#include "flow/GameManager.h"
#include "flow/LevelSelection.h"
#include "flow/Preferences.h"
#include "flow/Settings.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "machines/MachineTypes.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rc::test::RuntimeTestContext;

namespace {

const std::filesystem::path kContent = std::filesystem::path(RC_SOURCE_DIR) / "content";

rc::RuntimeSettings contentSettings() {
    rc::RuntimeSettings s;
    s.contentDir = kContent;
    return s;
}

/// A runtime with every game type registered and the shipped build list.
struct ContentRun {
    RuntimeTestContext ctx{contentSettings()};

    ContentRun() {
        rc::app::registerGameTypes(ctx.runtime().types());
        installMachineFlowHooks(ctx.runtime());
        const rc::Status s = ctx.runtime().scenes().loadBuildList(kContent / "build.json");
        EXPECT_TRUE(s.ok) << s.error;
    }
    /// The object at `path`, or nullptr (and a test failure) when the files have none.
    rc::Object* at(const std::string& path) {
        rc::Object* o = ctx.scene().findByPath(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return o;
    }
    rc::Button* button(const std::string& path) {
        rc::Object* o = at(path);
        rc::Button* b = o ? o->getComponent<rc::Button>() : nullptr;
        if (o && !b) ADD_FAILURE() << path << " is no button";
        return b;
    }
    /// Taps the button at `path`; a tap without effect fails the test.
    void tap(const std::string& path) {
        if (rc::Button* b = button(path)) {
            EXPECT_TRUE(b->click()) << "tap on " << path << " had no effect";
        }
    }
    bool interactable(const std::string& path) {
        rc::Button* b = button(path);
        return b && b->interactable;
    }
    bool active(const std::string& path) {
        rc::Object* o = at(path);
        return o && o->activeInHierarchy();
    }
    bool sceneIs(const std::string& name, double maxSeconds) {
        return ctx.runUntil([&] { return ctx.scene().name() == name; }, maxSeconds);
    }
    int errors() { return ctx.log().countAtLeast(rc::LogLevel::Error); }
};

TEST(FrontEndContent, TheBuildListHasTheThreeScenesInOrder) {
    ContentRun run;
    const auto& list = run.ctx.runtime().scenes().buildList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(run.ctx.runtime().scenes().indexOf("MainMenu"), 1);
    EXPECT_EQ(run.ctx.runtime().scenes().indexOf("GamePlay"), 2);
}

TEST(FrontEndContent, EverySceneLoadsAndRunsWithoutErrors) {
    ContentRun run;
    const auto& list = run.ctx.runtime().scenes().buildList();
    for (int i = 0; i < int(list.size()); ++i) {
        const rc::Status s = run.ctx.runtime().scenes().loadNow(i);
        EXPECT_TRUE(s.ok) << list[size_t(i)].file << ": " << s.error;
        run.ctx.stepFrames(10);
        EXPECT_EQ(run.ctx.scene().buildIndex(), i) << list[size_t(i)].name << " moved on too early";
    }
    EXPECT_EQ(run.errors(), 0);
}

TEST(FrontEndContent, EveryReusablePieceLoadsOnItsOwn) {
    ContentRun run;
    int pieces = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kContent / "pieces")) {
        if (entry.path().extension() != ".json") continue;
        const std::string file = std::filesystem::relative(entry.path(), kContent).string();
        // Level fragments refer to the gameplay scene's HUD and mission bar: they
        // load as part of that scene (EverySceneLoadsAndRunsWithoutErrors).
        if (entry.path().filename().string().rfind("level", 0) == 0 &&
            entry.path().parent_path().filename() == "machines")
            continue;
        rc::SceneLoader loader(run.ctx.runtime().types(), kContent);
        rc::Object& holder = run.ctx.scene().createInactiveObject("holder");
        const rc::Status s = loader.loadText("{\"objects\": [{\"include\": \"" + file + "\"}]}",
                                             "piece-check", run.ctx.scene(), holder);
        EXPECT_TRUE(s.ok) << file << ": " << s.error;
        run.ctx.scene().destroy(holder);
        ++pieces;
    }
    EXPECT_GE(pieces, 4);
}

TEST(FrontEndContent, EveryMenuButtonIsBoundAndPlaysTheClick) {
    ContentRun run;
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(1).ok);
    run.ctx.stepFrame();
    const auto buttons = run.ctx.scene().findComponents<rc::Button>(true);
    EXPECT_GE(buttons.size(), 30u);
    for (rc::Button* b : buttons) {
        const std::string path = b->object().path();
        ASSERT_GE(b->onClick.bindings.size(), 2u) << path;
        EXPECT_EQ(b->onClick.bindings[0].op, "Btn_Click_Audio") << path;
        for (const rc::Binding& binding : b->onClick.bindings) {
            EXPECT_TRUE(binding.call) << path << ": " << binding.op;
            EXPECT_NE(binding.component.get(), nullptr) << path << ": " << binding.op;
        }
    }
}

TEST(FrontEndContent, TheMenuPanelsAreWiredAsTheFlowExpects) {
    ContentRun run;
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(1).ok);
    run.ctx.stepFrame();
    rc::Object* panel = run.at("Canvas/LevelSelection");
    ASSERT_NE(panel, nullptr);
    auto* selection = panel->getComponent<LevelSelection>();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->levels.size(), 10u);
    ASSERT_EQ(selection->moveObjs.size(), 2u);
    for (size_t k = 0; k < 10; ++k) {
        rc::Button* b = selection->levels[k].get();
        ASSERT_NE(b, nullptr) << k;
        EXPECT_NE(b->object().find("Lock"), nullptr) << k;
        EXPECT_EQ(b->object().parent(), selection->moveObjs[k / 5].get()) << k;
        EXPECT_EQ(b->onClick.bindings.back().arg, float(k + 1)) << k;
    }
    for (size_t p = 0; p < 2; ++p) {
        auto* rect = selection->moveObjs[p]->getComponent<rc::RectTransform>();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->anchoredPosition.x, 3000.0f * float(p));
    }
    Settings* settings = Settings::Instance.get();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(run.active("Canvas/SettingsPanel")); // set-up ran with the panel closed
    EXPECT_TRUE(settings->bgMusic && settings->Sound && settings->bgSource && settings->touchBtn &&
                settings->steeringBtn && settings->tiltBtn);
    EXPECT_EQ(run.ctx.runtime().store().getInt(PrefKeys::kFirst), 1); // before any level is played
    for (const char* closed : {"ModeSelection", "LevelSelection", "Loading", "ExitPanel", "SettingsPanel"})
        EXPECT_FALSE(run.active(std::string("Canvas/") + closed)) << closed;
    EXPECT_TRUE(run.active("Canvas/MainMenu"));
}

TEST(FrontEndContent, APlayerGoesFromTheSplashThroughTwoLevelsBackToTheMenu) {
    ContentRun run;
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(0).ok);
    ASSERT_TRUE(run.sceneIs("MainMenu", 4.0));
    EXPECT_NE(AdsController::Instance.get(), nullptr); // the facade came with the splash and stayed

    run.tap("Canvas/MainMenu/PlayButton");
    EXPECT_TRUE(run.active("Canvas/ModeSelection"));
    run.tap("Canvas/ModeSelection/Mode1Button");
    EXPECT_EQ(run.ctx.runtime().store().getInt(PrefKeys::kMode), 1);
    run.ctx.stepFrame();
    EXPECT_FALSE(run.interactable("Canvas/LevelSelection/Page1/Level2"));
    run.tap("Canvas/LevelSelection/Page1/Level1");
    EXPECT_TRUE(run.active("Canvas/Loading"));
    ASSERT_TRUE(run.sceneIs("GamePlay", 2.0));

    // Level 1: the briefing types its intro, then OK; the machine reports its task done.
    run.ctx.stepFrame();
    EXPECT_TRUE(run.active("Levels/Level1"));
    rc::Object* number = run.at("Canvas/HUD/LevelNumber");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getComponent<rc::Text>()->text, "1");
    EXPECT_TRUE(run.active("Canvas/Briefing"));
    ASSERT_TRUE(run.ctx.runUntil([&] { return run.active("Canvas/Briefing/OkButton"); }, 4.0));
    run.tap("Canvas/Briefing/OkButton");
    EXPECT_FALSE(run.active("Canvas/Briefing"));
    ASSERT_NE(GameManager::instance.get(), nullptr);
    GameManager::instance->LevelComplete();
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 2);
    run.ctx.simulate(3.9);
    EXPECT_FALSE(run.active("Canvas/LevelComplete"));
    run.ctx.simulate(0.2);
    ASSERT_TRUE(run.active("Canvas/LevelComplete"));

    // Next level: level 2 opens in a fresh gameplay scene.
    run.tap("Canvas/LevelComplete/NextButton");
    run.ctx.stepFrames(2);
    EXPECT_EQ(Preferences::Instance().Level(), 2);
    EXPECT_TRUE(run.active("Levels/Level2"));
    EXPECT_FALSE(run.active("Levels/Level1"));
    GameManager::instance->LevelComplete();
    run.ctx.simulate(4.1);
    run.tap("Canvas/LevelComplete/MainMenuButton");
    ASSERT_TRUE(run.sceneIs("MainMenu", 1.0));

    // Back in the menu: three levels can be chosen now.
    run.ctx.stepFrame();
    run.tap("Canvas/MainMenu/PlayButton");
    run.tap("Canvas/ModeSelection/Mode2Button");
    run.ctx.stepFrame();
    EXPECT_TRUE(run.interactable("Canvas/LevelSelection/Page1/Level3"));
    EXPECT_FALSE(run.interactable("Canvas/LevelSelection/Page1/Level4"));
    EXPECT_EQ(run.errors(), 0);
}

TEST(FrontEndContent, PauseHoldsTheMachineAndResumeReleasesIt) {
    ContentRun run;
    run.ctx.runtime().store().setInt(PrefKeys::kLevel, 7);
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(2).ok);
    run.ctx.simulate(0.5);
    EXPECT_TRUE(run.active("Levels/Level7"));
    rc::VehicleController* machine = rc::VehicleController::activePlayer(run.ctx.scene());
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->rigidbody(), nullptr);
    run.tap("Canvas/HUD/PauseButton");
    EXPECT_TRUE(run.active("Canvas/Pause"));
    EXPECT_EQ(machine->rigidbody()->constraints(), rc::BodyConstraints::kFreezeAll);
    run.tap("Canvas/Pause/ResumeButton");
    EXPECT_FALSE(run.active("Canvas/Pause"));
    EXPECT_EQ(machine->rigidbody()->constraints(), rc::BodyConstraints::kNone);
    run.tap("Canvas/HUD/PauseButton");
    run.tap("Canvas/Pause/MainMenuButton");
    EXPECT_TRUE(run.sceneIs("MainMenu", 1.0));
    EXPECT_EQ(run.errors(), 0);
}

} // namespace
