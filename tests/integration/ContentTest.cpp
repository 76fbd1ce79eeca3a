// The shipped scene files: every scene of the build list and every piece loads
// with all the program's types registered, every menu button is bound, and a
// player can go splash -> menu -> mode -> level -> loading -> level 1 ->
// completion -> next level -> main menu by tapping the buttons the files define
// (the machines' own play is in tests/machines and the autopilot's end-to-end run).
// The help panel (menu and pause) and the UI-scale slider of the settings are
// checked as a player meets them, with the layout measured at 1280 x 720.
#include "ads/AdsController.h"
#include "app/GameTypes.h"
#include "flow/GameManager.h"
#include "flow/LevelSelection.h"
#include "flow/Preferences.h"
#include "flow/Settings.h"
#include "machines/MachineTypes.h"
#include "machines/MobileButtons.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/InputRouter.h"
#include "platform/render/KeyBindings.h"
#include "platform/render/KeyHelpText.h"
#include "platform/render/KeyHint.h"
#include "platform/render/RendererSettings.h"
#include "platform/render/TextLayout.h"
#include "platform/render/UiLayout.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using rc::test::RuntimeTestContext;

namespace {

const std::filesystem::path kContent = std::filesystem::path(RC_SOURCE_DIR) / "content";

// The content folder goes into the settings because the runtime context takes them in its
// constructor.
rc::RuntimeSettings contentSettings() {
    rc::RuntimeSettings s;
    s.contentDir = kContent;
    return s;
}

/// A runtime with every game type registered and the shipped build list.
struct ContentRun {
    RuntimeTestContext ctx{contentSettings()};

    // Types and machine hooks are registered before any scene is loaded, since the scene files
    // name components by their registered types.
    ContentRun() {
        rc::app::registerGameTypes(ctx.runtime().types());
        installMachineFlowHooks(ctx.runtime());
        const rc::Status s = ctx.runtime().scenes().loadBuildList(kContent / "build.json");
        // An EXPECT rather than an ASSERT, because gtest's fatal assertions return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(s.ok) << s.error;
    }
    /// The object at `path`, or nullptr (and a test failure) when the files have none.
    rc::Object* at(const std::string& path) {
        // Looks in the scene that is current at the time of the call, so paths keep working after
        // a scene change while pointers from an earlier lookup belong to the old scene.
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
        // Calls click() on the button itself, without a pointer position. It therefore does not
        // show that a player could reach the button on screen; the hit tests in the UI-scale test
        // do that.
        if (rc::Button* b = button(path)) {
            EXPECT_TRUE(b->click()) << "tap on " << path << " had no effect";
        }
    }
    // Reads the button's own flag only; whether its panel is open is a separate question for
    // active().
    bool interactable(const std::string& path) {
        rc::Button* b = button(path);
        return b && b->interactable;
    }
    // A missing path also fails the test through at(), so expecting false here cannot pass on a
    // misspelled name.
    bool active(const std::string& path) {
        rc::Object* o = at(path);
        return o && o->activeInHierarchy();
    }
    // Runs frames until the scene has this name or the time is up. It cannot detect a reload of
    // the same scene, because the name is already right.
    bool sceneIs(const std::string& name, double maxSeconds) {
        return ctx.runUntil([&] { return ctx.scene().name() == name; }, maxSeconds);
    }
    // Counts over the whole log of the run, so one check at the end of a test covers every step
    // before it.
    int errors() { return ctx.log().countAtLeast(rc::LogLevel::Error); }
};

// Other tests load positions 1 and 2 by number, so this order is something they rely on.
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
        // Ten frames let start-up code run but must end before the splash has waited its time and
        // moved on to position 1.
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
        // The path is made relative to the content folder because the loader is given that folder
        // as its base.
        const std::string file = std::filesystem::relative(entry.path(), kContent).string();
        // Level fragments refer to the gameplay scene's HUD and mission bar: they
        // load as part of that scene (EverySceneLoadsAndRunsWithoutErrors).
        if (entry.path().filename().string().rfind("level", 0) == 0 &&
            entry.path().parent_path().filename() == "machines")
            continue;
        rc::SceneLoader loader(run.ctx.runtime().types(), kContent);
        // An inactive holder keeps the piece's components from going live, so only the loading is
        // checked here.
        rc::Object& holder = run.ctx.scene().createInactiveObject("holder");
        // Wraps the piece in a minimal scene with a single include, so it is loaded the way a
        // scene file would pull it in.
        const rc::Status s = loader.loadText("{\"objects\": [{\"include\": \"" + file + "\"}]}",
                                             "piece-check", run.ctx.scene(), holder);
        EXPECT_TRUE(s.ok) << file << ": " << s.error;
        // Removed before the next file, so pieces do not pile up in the scene and each one is
        // loaded on its own.
        run.ctx.scene().destroy(holder);
        ++pieces;
    }
    // Without a lower bound the test would pass when the loop finds no piece at all.
    EXPECT_GE(pieces, 4);
}

TEST(FrontEndContent, EveryMenuButtonIsBoundAndPlaysTheClick) {
    ContentRun run;
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(1).ok);
    run.ctx.stepFrame();
    const auto buttons = run.ctx.scene().findComponents<rc::Button>(true);
    // The floor keeps the loop below from passing on an empty or nearly empty list.
    EXPECT_GE(buttons.size(), 30u);
    for (rc::Button* b : buttons) {
        const std::string path = b->object().path();
        // At least two bindings: the click sound first, then something the button does. It is
        // fatal because the next line reads bindings[0].
        ASSERT_GE(b->onClick.bindings.size(), 2u) << path;
        EXPECT_EQ(b->onClick.bindings[0].op, "Btn_Click_Audio") << path;
        for (const rc::Binding& binding : b->onClick.bindings) {
            // A binding needs both a resolved operation and a live target component, so each is
            // checked on its own.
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
        // Five buttons to a page: indices 0 to 4 sit under page 0 and 5 to 9 under page 1.
        EXPECT_EQ(b->object().parent(), selection->moveObjs[k / 5].get()) << k;
        // The last binding passes the one-based level number, so index 6 on the second page sends
        // 7. Adding another binding after it would break this check.
        EXPECT_EQ(b->onClick.bindings.back().arg, float(k + 1)) << k;
    }
    for (size_t p = 0; p < 2; ++p) {
        auto* rect = selection->moveObjs[p]->getComponent<rc::RectTransform>();
        ASSERT_NE(rect, nullptr);
        // Page 0 rests at x 0 and page 1 at 3000, more than two reference widths of 1280 to the
        // side.
        EXPECT_EQ(rect->anchoredPosition.x, 3000.0f * float(p));
    }
    Settings* settings = Settings::Instance.get();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(run.active("Canvas/SettingsPanel")); // set-up ran with the panel closed
    // One missing reference is enough to fail, as all six are combined.
    EXPECT_TRUE(settings->bgMusic && settings->Sound && settings->bgSource && settings->touchBtn &&
                settings->steeringBtn && settings->tiltBtn);
    EXPECT_EQ(run.ctx.runtime().store().getInt(PrefKeys::kFirst), 1); // before any level is played
    for (const char* closed :
         {"ModeSelection", "LevelSelection", "Loading", "ExitPanel", "SettingsPanel", "Help"})
        EXPECT_FALSE(run.active(std::string("Canvas/") + closed)) << closed;
    EXPECT_TRUE(run.active("Canvas/MainMenu"));
}

TEST(FrontEndContent, APlayerGoesFromTheSplashThroughTwoLevelsBackToTheMenu) {
    ContentRun run;
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(0).ok);
    // Four seconds cover the splash's 2.5 s wait plus the frames the asynchronous load takes.
    ASSERT_TRUE(run.sceneIs("MainMenu", 4.0));
    EXPECT_NE(AdsController::Instance.get(), nullptr); // the facade came with the splash and stayed

    run.tap("Canvas/MainMenu/PlayButton");
    EXPECT_TRUE(run.active("Canvas/ModeSelection"));
    run.tap("Canvas/ModeSelection/Mode1Button");
    EXPECT_EQ(run.ctx.runtime().store().getInt(PrefKeys::kMode), 1);
    // The level panel has just been opened; a frame passes before the state of its buttons is
    // read.
    run.ctx.stepFrame();
    // The run starts with nothing completed, so only level 1 may be chosen.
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
    // OK appears only when the text has been typed, so the test waits for it with a limit instead
    // of a fixed time.
    ASSERT_TRUE(run.ctx.runUntil([&] { return run.active("Canvas/Briefing/OkButton"); }, 4.0));
    run.tap("Canvas/Briefing/OkButton");
    EXPECT_FALSE(run.active("Canvas/Briefing"));
    ASSERT_NE(GameManager::instance.get(), nullptr);
    // Stands in for the machine's own report, so the flow can be checked without driving the
    // level.
    GameManager::instance->LevelComplete();
    // The unlock is stored at once, before the completion panel is shown.
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 2);
    // The two steps bracket the panel's delay: still closed after 3.9 s, open by 4.1 s.
    run.ctx.simulate(3.9);
    EXPECT_FALSE(run.active("Canvas/LevelComplete"));
    run.ctx.simulate(0.2);
    ASSERT_TRUE(run.active("Canvas/LevelComplete"));

    // Next level: level 2 opens in a fresh gameplay scene.
    run.tap("Canvas/LevelComplete/NextButton");
    // The scene name stays "GamePlay" across this change, so waiting for a name would return at
    // once; frames are stepped instead.
    run.ctx.stepFrames(2);
    EXPECT_EQ(Preferences::Instance().Level(), 2);
    EXPECT_TRUE(run.active("Levels/Level2"));
    EXPECT_FALSE(run.active("Levels/Level1"));
    // The instance is fetched again because the earlier manager belonged to the scene that was
    // replaced.
    GameManager::instance->LevelComplete();
    run.ctx.simulate(4.1);
    run.tap("Canvas/LevelComplete/MainMenuButton");
    ASSERT_TRUE(run.sceneIs("MainMenu", 1.0));

    // Back in the menu: three levels can be chosen now.
    run.ctx.stepFrame();
    run.tap("Canvas/MainMenu/PlayButton");
    // The other mode is picked this time, so the levels completed under mode 1 must count here
    // too.
    run.tap("Canvas/ModeSelection/Mode2Button");
    run.ctx.stepFrame();
    // Completing levels 1 and 2 opens 3, while 4 stays locked.
    EXPECT_TRUE(run.interactable("Canvas/LevelSelection/Page1/Level3"));
    EXPECT_FALSE(run.interactable("Canvas/LevelSelection/Page1/Level4"));
    EXPECT_EQ(run.errors(), 0);
}

TEST(FrontEndContent, PauseHoldsTheMachineAndResumeReleasesIt) {
    ContentRun run;
    // The gameplay scene opens the level held in the store, so the number has to be written before
    // loading.
    run.ctx.runtime().store().setInt(PrefKeys::kLevel, 7);
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(2).ok);
    // Gives the level time to start, so that an active player machine with a body exists.
    run.ctx.simulate(0.5);
    EXPECT_TRUE(run.active("Levels/Level7"));
    rc::VehicleController* machine = rc::VehicleController::activePlayer(run.ctx.scene());
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->rigidbody(), nullptr);
    run.tap("Canvas/HUD/PauseButton");
    EXPECT_TRUE(run.active("Canvas/Pause"));
    // The pause must freeze every axis of the body, and resuming must clear all the constraints
    // again.
    EXPECT_EQ(machine->rigidbody()->constraints(), rc::BodyConstraints::kFreezeAll);
    run.tap("Canvas/Pause/ResumeButton");
    EXPECT_FALSE(run.active("Canvas/Pause"));
    EXPECT_EQ(machine->rigidbody()->constraints(), rc::BodyConstraints::kNone);
    // Pauses a second time to check that a level can also be left while its machine is frozen.
    run.tap("Canvas/HUD/PauseButton");
    run.tap("Canvas/Pause/MainMenuButton");
    EXPECT_TRUE(run.sceneIs("MainMenu", 1.0));
    EXPECT_EQ(run.errors(), 0);
}

/// Where an object lies in the layout of its canvas (canvas units), at the reference 1280 x 720.
struct Placed {
    // Left and top-or-bottom edge in x and y, width in z and height in w; the comparisons below
    // depend on this layout.
    glm::vec4 rect{0.0f};
    // Multiplying the rectangle by this turns canvas units into framebuffer pixels.
    float pixelsPerUnit = 0.0f;
    bool found = false;
};
Placed placed(rc::Scene& scene, const rc::Object* object, const rc::UiScaleSettings& scale,
              glm::ivec2 framebuffer = {1280, 720}) {
    Placed p;
    // Builds the layout anew on each call, so the result follows the present scale and open
    // panels. An object without a node leaves found false, which callers must check before using
    // the rectangle.
    for (const auto& canvas : rc::UiLayout::build(scene, framebuffer, scale))
        for (const auto& node : canvas.nodes)
            if (node.object == object) {
                p.rect = node.rect;
                p.pixelsPerUnit = canvas.frame.scale;
                p.found = true;
            }
    return p;
}

// The comparisons are strict, so rectangles that only touch do not overlap: one from 0 to 10 and
// one starting at 10 give 10 < 10, which is false.
bool overlap(const glm::vec4& a, const glm::vec4& b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

/// Presses and lets go of a key in one frame, as a player taps it.
void tapKey(RuntimeTestContext& ctx, rc::InputRouter& router, rc::Key key) {
    // Both events arrive before the frame is stepped, so a press that has already ended must still
    // take effect.
    router.keyDown(key);
    router.keyUp(key);
    ctx.stepFrame();
}

TEST(FrontEndContent, HelpFromTheMenuListsEveryBindingAndEscapeClosesIt) {
    ContentRun run;
    rc::InputRouter router(run.ctx.runtime());
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(1).ok);
    run.ctx.stepFrame();
    run.tap("Canvas/MainMenu/HelpButton");
    EXPECT_TRUE(run.active("Canvas/Help"));
    EXPECT_FALSE(run.active("Canvas/MainMenu"));

    // Pairs each label in the scene with the column of the binding table it should show.
    struct Column {
        const char* path;
        rc::KeyHelpColumn column;
    };
    for (const Column& c : {Column{"Canvas/Help/Table/Actions", rc::KeyHelpColumn::Action},
                            Column{"Canvas/Help/Table/Keys", rc::KeyHelpColumn::Keys},
                            Column{"Canvas/Help/Table/Gamepad", rc::KeyHelpColumn::Gamepad}}) {
        rc::Object* o = run.at(c.path);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getComponent<rc::Text>()->text, rc::KeyHelpText::columnText(c.column)) << c.path;
    }
    // Checks the shown text binding by binding, so a key that is in the table but not in the help
    // names its action in the failure.
    const std::string keys = run.at("Canvas/Help/Table/Keys")->getComponent<rc::Text>()->text;
    for (const rc::KeyBinding& b : rc::KeyBindings::table())
        EXPECT_NE(keys.find(rc::KeyBindings::keysText(b)), std::string::npos) << b.action;

    // Closing must also bring the main menu back, which opening the help had hidden.
    tapKey(run.ctx, router, rc::Key::Escape);
    EXPECT_FALSE(run.active("Canvas/Help"));
    EXPECT_TRUE(run.active("Canvas/MainMenu"));
    EXPECT_EQ(run.errors(), 0);
}

TEST(FrontEndContent, TheHelpTableFitsItsPanelAt1280x720) {
    ContentRun run;
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(1).ok);
    run.ctx.stepFrame();
    run.tap("Canvas/MainMenu/HelpButton");
    const rc::UiScaleSettings scale(run.ctx.runtime());
    rc::FontAtlas atlas;
    const rc::RendererSettings fonts;
    // Face 0 is regular and face 1 bold; the layout call below picks by the same numbers.
    ASSERT_TRUE(atlas.loadFace(0, fonts.regularFont) && atlas.loadFace(1, fonts.boldFont));
    const size_t rows = rc::KeyBindings::table().size();

    // Collects the columns already measured, so each new one is compared with those before it and
    // every pair is checked once.
    std::vector<glm::vec4> body;
    for (const char* column : {"Actions", "Keys", "Gamepad"}) {
        rc::Object* o = run.at(std::string("Canvas/Help/Table/") + column);
        ASSERT_NE(o, nullptr);
        const Placed p = placed(run.ctx.scene(), o, scale);
        ASSERT_TRUE(p.found) << column;
        // At one pixel per unit, the rectangles can be compared directly with 1280 and 720, and
        // font sizes with pixel sizes.
        ASSERT_FLOAT_EQ(p.pixelsPerUnit, 1.0f);
        const rc::Text* text = o->getComponent<rc::Text>();
        const rc::TextBlock block = rc::TextLayout::layout(atlas, text->bold ? 1 : 0, text->text,
                                                           text->fontSize, p.rect, text->alignment);
        // One line per binding (nothing wraps, so the three columns' rows line up) at the size asked.
        EXPECT_EQ(size_t(block.lines), rows) << column;
        EXPECT_FLOAT_EQ(block.pixelSize, text->fontSize) << column << " had to shrink";
        EXPECT_GE(text->fontSize, 20.0f) << column;
        EXPECT_GE(p.rect.x, 0.0f) << column;
        EXPECT_LE(p.rect.x + p.rect.z, 1280.0f) << column;
        for (const glm::vec4& other : body)
            EXPECT_FALSE(overlap(p.rect, other)) << column << " overlaps another column";
        body.push_back(p.rect);
    }
    // These lie around the table, so they must stay within the height and clear of all three
    // columns.
    for (const char* around :
         {"Canvas/Help/Table/ActionHeader", "Canvas/Help/Table/Pointer", "Canvas/Help/CloseButton"}) {
        const Placed p = placed(run.ctx.scene(), run.at(around), scale);
        ASSERT_TRUE(p.found) << around;
        EXPECT_GE(p.rect.y, 0.0f) << around;
        EXPECT_LE(p.rect.y + p.rect.w, 720.0f) << around;
        for (const glm::vec4& column : body)
            EXPECT_FALSE(overlap(p.rect, column)) << around << " overlaps the table";
    }
}

TEST(FrontEndContent, HelpFromThePauseReturnsToThePause) {
    ContentRun run;
    rc::InputRouter router(run.ctx.runtime());
    run.ctx.runtime().store().setInt(PrefKeys::kLevel, 1);
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(2).ok);
    run.ctx.simulate(0.5);
    run.tap("Canvas/HUD/PauseButton");
    ASSERT_TRUE(run.active("Canvas/Pause"));
    run.tap("Canvas/Pause/HelpButton");
    EXPECT_TRUE(run.active("Canvas/Help"));
    EXPECT_FALSE(run.active("Canvas/Pause"));
    EXPECT_EQ(run.at("Canvas/Help/Table/Actions")->getComponent<rc::Text>()->text,
              rc::KeyHelpText::columnText(rc::KeyHelpColumn::Action));
    tapKey(run.ctx, router, rc::Key::Escape); // the help's close button, not the HUD's pause
    EXPECT_FALSE(run.active("Canvas/Help"));
    EXPECT_TRUE(run.active("Canvas/Pause"));
    // The second visit leaves by the close button, which must lead back to the same panel as
    // Escape did.
    run.tap("Canvas/Pause/HelpButton");
    run.tap("Canvas/Help/CloseButton");
    EXPECT_TRUE(run.active("Canvas/Pause"));
    // Escape on the pause panel resumes, rather than pressing the HUD's pause button again.
    tapKey(run.ctx, router, rc::Key::Escape);
    EXPECT_FALSE(run.active("Canvas/Pause"));
    // Normal speed after resuming shows that no pause is left in force.
    EXPECT_FLOAT_EQ(run.ctx.runtime().time().timeScale, 1.0f);
    EXPECT_EQ(run.errors(), 0);
}

TEST(FrontEndContent, TheCrawlKeyHoldsCrawlWhichBuildsUpGently) {
    ContentRun run;
    rc::InputRouter router(run.ctx.runtime());
    run.ctx.runtime().store().setInt(PrefKeys::kLevel, 1);
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(2).ok);
    run.ctx.simulate(0.5);
    MobileButtons* buttons = run.ctx.scene().findComponent<MobileButtons>();
    ASSERT_NE(buttons, nullptr);
    rc::Object* crawl = run.at("Canvas/HUD/DrivingControls/GradualGas");
    ASSERT_NE(crawl, nullptr);
    ASSERT_NE(crawl->getComponent<rc::KeyHint>(), nullptr);
    EXPECT_FLOAT_EQ(buttons->throttleInput, 0.0f);

    // The key stays down over the following simulated time; only the keyUp further on releases it.
    router.keyDown(rc::Key::Z);
    run.ctx.simulate(0.5);
    EXPECT_TRUE(crawl->getComponent<rc::KeyHint>()->held());
    // Sampled after half a second and compared again 1.5 s later, so both a jump to full gas and a
    // throttle that stops rising early would fail.
    const float early = buttons->throttleInput;
    EXPECT_GT(early, 0.0f) << "Z presses CRAWL";
    EXPECT_LT(early, 0.9f) << "crawl builds up, it does not jump to full gas";
    run.ctx.simulate(1.5);
    EXPECT_GT(buttons->throttleInput, early);
    router.keyUp(rc::Key::Z);
    run.ctx.simulate(0.1);
    EXPECT_FALSE(crawl->getComponent<rc::KeyHint>()->held());
    // The build-up is gradual but the release is not: 0.1 s after letting go the throttle must be
    // exactly zero.
    EXPECT_FLOAT_EQ(buttons->throttleInput, 0.0f);
    EXPECT_EQ(run.errors(), 0);
}

TEST(FrontEndContent, TheUiScaleIsRestoredAtStartUpAndSetInTheSettings) {
    ContentRun run;
    rc::UiScaleSettings& scale = rc::UiScaleSettings::of(run.ctx.runtime());
    // Saved before the splash is loaded, as if left by an earlier session, because the splash is
    // what applies it.
    run.ctx.runtime().store().setFloat("uiScale", 0.8f);
    ASSERT_TRUE(run.ctx.runtime().scenes().loadNow(0).ok);
    run.ctx.stepFrame();
    EXPECT_NEAR(scale.uiScale(), 0.8f, 1e-5f); // the splash applies it
    ASSERT_TRUE(run.sceneIs("MainMenu", 4.0));
    run.ctx.stepFrame();

    run.tap("Canvas/MainMenu/SettingsButton");
    ASSERT_TRUE(run.active("Canvas/SettingsPanel"));
    rc::Object* row = run.at("Canvas/SettingsPanel/UiScaleSlider");
    ASSERT_NE(row, nullptr);
    rc::Slider* slider = row->getComponent<rc::Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_NEAR(slider->value(), 0.8f, 1e-5f);
    EXPECT_EQ(run.at("Canvas/SettingsPanel/UiScaleValue")->getComponent<rc::Text>()->text, "80%");

    // A value between steps: 0.74 settles at 0.7, and both the live scale and the store must hold
    // the settled value.
    slider->setValue(0.74f);
    EXPECT_NEAR(scale.uiScale(), 0.7f, 1e-5f);
    EXPECT_NEAR(run.ctx.runtime().store().getFloat("uiScale"), 0.7f, 1e-5f);

    // Dragging it changes the canvas units under the pointer: its span in pixels must not change,
    // or the thumb would run from the pointer. Checked on two window shapes.
    for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1920, 1200)}) {
        // Declared per window, so each window shape gets its own reference.
        glm::vec4 first{0.0f};
        for (float s : {0.5f, 0.7f, 0.8f, 1.0f}) {
            scale.setUiScale(s);
            const Placed p = placed(run.ctx.scene(), row, scale, window);
            ASSERT_TRUE(p.found);
            const glm::vec4 pixels = p.rect * p.pixelsPerUnit;
            // The first scale in the list sets the reference, and the later ones must match it to
            // within half a pixel. The list therefore has to begin with 0.5.
            if (s == 0.5f) first = pixels;
            // Only the left edge and the width are compared, since a sideways drag depends on
            // these alone.
            EXPECT_NEAR(pixels.x, first.x, 0.5f) << "scale " << s;
            EXPECT_NEAR(pixels.z, first.z, 0.5f) << "scale " << s;
        }
    }

    // At either end of the range a player can still reach the slider to undo the choice,
    // and the buttons that lead to it and away from it.
    rc::InputRouter router(run.ctx.runtime());
    // True when a pointer at the object's centre would hit that very object, not another control
    // lying over it. An object without a place in the layout counts as unreachable.
    auto reachable = [&](const char* path) {
        rc::Object* o = run.at(path);
        const Placed p = placed(run.ctx.scene(), o, scale);
        if (!p.found) return false;
        const glm::vec2 centre =
            glm::vec2(p.rect.x + p.rect.z * 0.5f, p.rect.y + p.rect.w * 0.5f) * p.pixelsPerUnit;
        // The hit test counts y the opposite way from the layout, so a centre at y 100 is passed
        // as 620. The 720 matches the default framebuffer height of placed().
        const rc::InputRouter::Hit hit = router.hitTest({centre.x, 720.0f - centre.y});
        return hit.control && &hit.control->object() == o;
    };
    // Each round starts with the settings panel open. It is closed to test the menu button behind
    // it, then opened again for the next round and for the reset below.
    for (float s : {rc::UiScaleSettings::kMinScale, rc::UiScaleSettings::kMaxScale}) {
        scale.setUiScale(s);
        EXPECT_TRUE(reachable("Canvas/SettingsPanel/UiScaleSlider")) << "scale " << s;
        EXPECT_TRUE(reachable("Canvas/SettingsPanel/CloseButton")) << "scale " << s;
        run.tap("Canvas/SettingsPanel/CloseButton");
        EXPECT_TRUE(reachable("Canvas/MainMenu/SettingsButton")) << "scale " << s;
        run.tap("Canvas/MainMenu/SettingsButton");
    }

    // The reset must reach all three places that hold the scale: the live setting, the store and
    // the slider.
    run.tap("Canvas/SettingsPanel/ResetButton");
    EXPECT_FLOAT_EQ(scale.uiScale(), 1.0f);
    EXPECT_FLOAT_EQ(run.ctx.runtime().store().getFloat("uiScale"), 1.0f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_EQ(run.errors(), 0);
}

} // namespace
