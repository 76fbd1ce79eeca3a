/*
 * Drives GameManager through the start fade, completion, failure, pausing and scene changes, and
 * checks panels, sounds, stored progress and running routines. GameScene builds a gameplay scene
 * that stays switched off, so a test can still change preferences or add objects before start()
 * wakes it. From then on time moves by stepFrame, simulate and runUntil, and timed effects are
 * checked shortly before and after they are due. Level progress travels through the preference
 * store, which the constructor fills first.
 */
#include "flow/GameManager.h"

#include "FlowTestKit.h"
#include "flow/LevelFlowHooks.h"
#include "flow/LevelManager.h"
#include "flow/Preferences.h"
#include "flow/levelMission.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/Recorder.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using flowtest::makeObject;
using flowtest::makeSound;
using rc::test::RuntimeTestContext;

namespace {

// Leaves the scene empty and reports success; tests of scene changes only look at the name of the
// scene they land in.
rc::Status emptyScene(rc::Scene&, rc::Object&) {
    return {};
}

/// A gameplay scene with a GameManager, a LevelManager with `levels` levels (each
/// root holding a "Machine" child), panels, overlay, two particles and sounds.
struct GameScene {
    rc::test::Journal journal; // outlives the runtime, whose teardown still reports to it
    RuntimeTestContext ctx;
    flowtest::PlayCounter sounds{ctx.runtime()};
    rc::Object* holder = nullptr;
    GameManager* gm = nullptr;
    LevelManager* lm = nullptr;
    rc::Object *completePan = nullptr, *gameOverPan = nullptr, *pausePan = nullptr, *nextButton = nullptr;
    rc::Image* overlay = nullptr;
    rc::Object *particle0 = nullptr, *particle1 = nullptr;
    rc::AudioSource* music = nullptr;
    rc::AudioListener* listener = nullptr;

    // `level` is the one to play and `levelUnlock` the highest one open. Both are stored before
    // any component wakes, since they are read on start. `levels` sets how many roots the
    // LevelManager holds, which also limits how far Next can go.
    GameScene(int level, int levelUnlock, int levels = 10) {
        rc::PreferenceStore& store = ctx.runtime().store();
        store.setInt(PrefKeys::kLevel, level);
        store.setInt(PrefKeys::kLevelUnlock, levelUnlock);
        ctx.runtime().scenes().setBuildList(
            {{"Splash", "", emptyScene}, {"MainMenu", "", emptyScene}, {"GamePlay", "", emptyScene}});

        rc::Scene& s = ctx.scene();
        // Everything below hangs under this inactive object, so components can be added and wired
        // in any order without waking.
        holder = &s.createInactiveObject("GamePlay");
        lm = makeObject(s, "LevelManager", holder).addComponent<LevelManager>();
        lm->envirnment = makeObject(s, "Environment", holder).handle();
        lm->levelNumber = makeObject(s, "LevelNumber", holder).addComponent<rc::Text>()->handleAs<rc::Text>();
        for (int i = 1; i <= levels; ++i) {
            rc::Object& root = makeObject(s, "Level" + std::to_string(i), holder, false);
            rc::Object& machine = makeObject(s, "Machine", &root);
            // Each machine gets its own x, so taking the machine of the wrong level would show up
            // in a position check.
            machine.transform().setLocalPosition({float(i), 0.0f, 2.0f});
            lm->Levels.push_back(root.handle());
        }
        gm = makeObject(s, "GameManager", holder).addComponent<GameManager>();
        completePan = &makeObject(s, "CompletePanel", holder, false);
        // Writes "complete.enable" to the journal when the panel is switched on, which lets a test
        // count how often it appeared rather than only see that it is on.
        completePan->addComponent<rc::test::Recorder>(journal, "complete");
        nextButton = &makeObject(s, "Next", completePan);
        gameOverPan = &makeObject(s, "GameOverPanel", holder, false);
        pausePan = &makeObject(s, "PausePanel", holder, false);
        overlay = makeObject(s, "BlackScreen", holder, false).addComponent<rc::Image>();
        particle0 = &makeObject(s, "Particle0", holder, false);
        particle1 = &makeObject(s, "Particle1", holder, false);
        music = &makeSound(s, "music", holder);
        listener = makeObject(s, "Camera", holder).addComponent<rc::AudioListener>();

        // levelManager is left unset on purpose: the manager has to find it in the scene by
        // itself.
        gm->completePan = completePan->handle();
        gm->gameOverPan = gameOverPan->handle();
        gm->pausePan = pausePan->handle();
        gm->nextButton = nextButton->handle();
        gm->BlackScreen = overlay->handleAs<rc::Image>();
        gm->congratsParticles = {particle0->handle(), particle1->handle()};
        gm->levelCompleteSound = makeSound(s, "complete", holder).handleAs<rc::AudioSource>();
        gm->levelFailedSound = makeSound(s, "failed", holder).handleAs<rc::AudioSource>();
        gm->bgSource = music->handleAs<rc::AudioSource>();
    }

    /// Switches the scene on and runs the start phase.
    void start() {
        holder->setActive(true);
        ctx.stepFrame();
        // Started by hand after the start phase, so tests that expect the music to stop have
        // something playing.
        music->play();
    }
    Preferences& prefs() { return Preferences::Instance(); }
    double now() const { return ctx.time().time; }
    // Levels count from 1 and the list from 0: level(2) is Levels[1]. n must lie between 1 and the
    // number of levels built.
    rc::Object& level(int n) { return *lm->Levels[size_t(n - 1)]; }
};

// Timed effects can only show on a frame boundary, so checks allow for a frame or so of lateness.
constexpr double kFrame = 1.0 / 60.0;

} // namespace

TEST(GameManager, SceneStartFadesInFromBlackAndSetsTheMusicVolume) {
    GameScene scene(1, 1);
    scene.ctx.runtime().store().setFloat(PrefKeys::kBgMusic, 0.3f);
    // Audio is paused beforehand so that the check below proves the start resumes it.
    rc::AudioSystem::of(scene.ctx.runtime()).setPaused(true);
    scene.start();

    EXPECT_EQ(GameManager::instance.get(), scene.gm);
    EXPECT_EQ(scene.gm->levelManager.get(), scene.lm); // looked up in the scene
    EXPECT_FALSE(rc::AudioSystem::of(scene.ctx.runtime()).paused());
    EXPECT_FLOAT_EQ(scene.music->volume, 0.3f);
    EXPECT_TRUE(scene.overlay->object().activeSelf());
    EXPECT_FLOAT_EQ(scene.overlay->alpha(), 1.0f);

    scene.ctx.simulate(0.45); // still in the 0.5 s delay
    EXPECT_FLOAT_EQ(scene.overlay->alpha(), 1.0f);
    // 0.45 + 0.55 s makes 1.0 s since the start. Less the 0.5 s delay, that is 0.5 s into a fade
    // of 1 s, so alpha is about 0.5. The last step reaches 1.55 s, just past the end at 1.5 s.
    scene.ctx.simulate(0.55); // half-way through the linear fade
    EXPECT_NEAR(scene.overlay->alpha(), 0.5f, 0.03f);
    scene.ctx.simulate(0.55);
    EXPECT_FLOAT_EQ(scene.overlay->alpha(), 0.0f);
    EXPECT_FALSE(scene.overlay->object().activeSelf());
}

TEST(GameManager, MusicVolumeIsZeroWhenNothingIsStored) {
    GameScene scene(1, 1);
    scene.start();
    EXPECT_FLOAT_EQ(scene.music->volume, 0.0f);
}

TEST(GameManager, BlackScreenFadesOutAndBackInOver2Point7Seconds) {
    GameScene scene(1, 1);
    scene.start();
    scene.ctx.simulate(2.0); // the start fade is over
    scene.gm->blackScreen();
    EXPECT_TRUE(scene.overlay->object().activeSelf());
    EXPECT_FLOAT_EQ(scene.overlay->alpha(), 0.0f);
    // The 2.7 s are 1 s to black, 0.7 s of hold and 1 s back. The checks fall at about 1.03 s
    // (just black), 1.63 s (still held) and 2.83 s (over and switched off).
    scene.ctx.simulate(1.0 + 2 * kFrame);
    EXPECT_FLOAT_EQ(scene.overlay->alpha(), 1.0f);
    scene.ctx.simulate(0.6); // inside the 0.7 s hold
    EXPECT_FLOAT_EQ(scene.overlay->alpha(), 1.0f);
    EXPECT_TRUE(scene.overlay->object().activeSelf());
    scene.ctx.simulate(1.2);
    EXPECT_FALSE(scene.overlay->object().activeSelf());
}

struct CompletionCase {
    int level, unlock;
    int unlockAfter;
    bool nextHidden;
};

TEST(GameManager, CompletionUnlocksUpToTenAndHidesNextFromLevelNine) {
    // Completing a level opens the next one only if that goes beyond what is open already: 8 with
    // 8 open gives 9, while 3 with 5 open stays at 5. The unlock stops at 10, so 10 with 10 open
    // stays.
    const CompletionCase cases[] = {
        {1, 1, 2, false},   {8, 8, 9, false}, {9, 9, 10, true},
        {10, 10, 10, true}, {3, 5, 5, false}, {9, 10, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " unlock " + std::to_string(c.unlock));
        // Each case needs its own scene, because a manager acts on a completion only once.
        GameScene scene(c.level, c.unlock);
        scene.start();
        scene.gm->LevelComplete();
        EXPECT_EQ(scene.prefs().LevelUnlock(), c.unlockAfter);
        // Reads the store as well as Preferences, so a value that was changed only in memory would
        // be caught; -1 would mean nothing is stored.
        EXPECT_EQ(scene.ctx.runtime().store().getInt(PrefKeys::kLevelUnlock, -1), c.unlockAfter);
        // activeSelf, not activeInHierarchy: the panel around the button is still switched off at
        // this moment, so the button would count as inactive in the hierarchy either way.
        EXPECT_EQ(scene.nextButton->activeSelf(), !c.nextHidden);
        EXPECT_FALSE(scene.music->isPlaying());
        EXPECT_EQ(scene.sounds.plays("complete"), 1);
    }
}

TEST(GameManager, TwoCompletionsInOneFrameActOnce) {
    GameScene scene(4, 4);
    scene.start();
    // Only the difference counts, as the start fade may still have a routine running here.
    const size_t routinesBefore = scene.ctx.runtime().routines().liveCount();
    scene.gm->LevelComplete();
    const size_t routinesAfterFirst = scene.ctx.runtime().routines().liveCount();
    scene.gm->LevelComplete();
    EXPECT_EQ(routinesAfterFirst, routinesBefore + 2); // the sequence and the celebration
    EXPECT_EQ(scene.ctx.runtime().routines().liveCount(), routinesAfterFirst);
    EXPECT_EQ(scene.prefs().LevelUnlock(), 5);
    EXPECT_EQ(scene.sounds.plays("complete"), 1);

    // 5 s is past the 4 s at which the panel appears, so the late report meets a finished
    // sequence. It must not open level 6, play the sound or show the panel again.
    scene.ctx.simulate(5.0);
    scene.gm->LevelComplete(); // a late report changes nothing either
    scene.ctx.simulate(1.0);
    EXPECT_EQ(scene.sounds.plays("complete"), 1);
    EXPECT_EQ(scene.prefs().LevelUnlock(), 5);
    EXPECT_EQ(scene.journal.count("complete.enable"), 1);
}

TEST(GameManager, CompletionPanelFollows4SecondsAfterTheFirstReport) {
    GameScene scene(2, 2);
    scene.start();
    rc::Object& machine = *scene.level(2).child(0);
    // Noted before completion, as the machine is about to lose its parent and its local position
    // may then change while the world position must not.
    const glm::vec3 machineWorld = machine.transform().position();
    const double t0 = scene.now();
    scene.gm->LevelComplete();

    EXPECT_TRUE(scene.particle0->activeSelf()); // the celebration starts at once
    EXPECT_FALSE(scene.particle1->activeSelf());
    scene.ctx.runUntil([&] { return !scene.level(2).activeSelf(); }, 1.0);
    // The level is seen to go off on the first frame at or after 0.5 s, hence a margin of one and
    // a half frames.
    EXPECT_NEAR(scene.now() - t0, 0.5, 1.5 * kFrame);
    EXPECT_EQ(machine.parent(), nullptr); // detached, still active, same place in the world
    EXPECT_TRUE(machine.activeInHierarchy());
    EXPECT_EQ(machine.transform().position(), machineWorld);

    ASSERT_TRUE(scene.ctx.runUntil([&] { return scene.completePan->activeSelf(); }, 5.0));
    // The panel may never come early, apart from rounding, but may be a little late because waits
    // end on frame boundaries.
    EXPECT_GE(scene.now() - t0, 4.0 - 1e-6);
    EXPECT_LE(scene.now() - t0, 4.0 + 2.5 * kFrame);
}

TEST(GameManager, CelebrationSwitchesParticlesOnAndOffOneBySecond) {
    GameScene scene(1, 1);
    scene.start();
    // The schedule is: first on at 0 s, second on at 1 s, one more second, then 5 s of hold, so
    // the first goes off at 7 s and the second at 8 s. The checks fall at about 1.02, 6.92, 7.02
    // and 8.02 s.
    scene.gm->particles();
    EXPECT_TRUE(scene.particle0->activeSelf());
    EXPECT_FALSE(scene.particle1->activeSelf());
    scene.ctx.simulate(1.0 + kFrame);
    EXPECT_TRUE(scene.particle1->activeSelf()); // 1 s later
    scene.ctx.simulate(5.9);                    // inside the 5 s hold
    EXPECT_TRUE(scene.particle0->activeSelf());
    scene.ctx.simulate(0.1); // 7 s: the first one goes off
    EXPECT_FALSE(scene.particle0->activeSelf());
    EXPECT_TRUE(scene.particle1->activeSelf());
    scene.ctx.simulate(1.0);
    EXPECT_FALSE(scene.particle1->activeSelf());
}

TEST(GameManager, GameOverShowsThePanelAfterOneSecond) {
    GameScene scene(1, 1);
    scene.start();
    scene.gm->GameOver();
    EXPECT_FALSE(scene.music->isPlaying());
    EXPECT_EQ(scene.sounds.plays("failed"), 1);
    // Checks at 0.95 s and 1.05 s close in on the one-second delay from both sides.
    scene.ctx.simulate(0.95);
    EXPECT_FALSE(scene.gameOverPan->activeSelf());
    scene.ctx.simulate(0.1);
    EXPECT_TRUE(scene.gameOverPan->activeSelf());
}

TEST(GameManager, NextRaisesTheLevelUpToTheLastAndReloadsGamePlay) {
    // The last row shows that the limit is the number of levels in the LevelManager and not a
    // fixed ten: with 3 levels, Next on level 3 stays at 3.
    const struct { int level, levels, after; } cases[] = {{1, 10, 2}, {9, 10, 10}, {10, 10, 10}, {3, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        GameScene scene(c.level, c.level, c.levels);
        scene.start();
        // Time stands still here to prove that Next sets the scale back to 1, so the reloaded
        // scene does not start frozen.
        scene.ctx.runtime().setTimeScale(0.0f);
        scene.gm->btn_Next();
        EXPECT_FLOAT_EQ(scene.ctx.time().timeScale, 1.0f);
        EXPECT_EQ(scene.ctx.runtime().store().getInt(PrefKeys::kLevel, -1), c.after);
        // The new scene is in place only after a frame has run, so the name is checked after this
        // step.
        scene.ctx.stepFrame();
        EXPECT_EQ(scene.ctx.scene().name(), "GamePlay");
    }
}

TEST(GameManager, ReplayReloadsTheSameLevel) {
    // Level and unlock differ, so a replay that picked the highest open level would give 6 and
    // fail.
    GameScene scene(5, 6);
    scene.start();
    scene.gm->btn_Replay();
    scene.ctx.stepFrame();
    EXPECT_EQ(scene.ctx.scene().name(), "GamePlay");
    EXPECT_EQ(Preferences::Instance().Level(), 5);
}

TEST(GameManager, MainMenuWorksFromTimeScaleZero) {
    GameScene scene(1, 1);
    scene.start();
    scene.ctx.runtime().setTimeScale(0.0f);
    scene.gm->btn_MainMenu();
    EXPECT_FLOAT_EQ(scene.ctx.time().timeScale, 1.0f);
    // The change comes after half a second: not yet at 0.45 s, done at 0.55 s. If the scale stayed
    // at 0, a wait in game time would never end.
    scene.ctx.simulate(0.45);
    EXPECT_NE(scene.ctx.scene().name(), "MainMenu");
    scene.ctx.simulate(0.1);
    EXPECT_EQ(scene.ctx.scene().name(), "MainMenu");
}

TEST(GameManager, PauseHoldsTheVehicleAndResumeReleasesIt) {
    GameScene scene(1, 1);
    std::vector<bool> calls;
    // Stands in for the vehicle code and notes each request. Returning true reports that a vehicle
    // was there to hold, which is why no warning is expected at the end.
    LevelFlowHooks::of(scene.ctx.runtime()).setPlayerVehicleFrozen = [&](rc::Scene&, bool frozen) {
        calls.push_back(frozen);
        return true;
    };
    scene.start();
    scene.ctx.simulate(2.0);
    // Switched off by hand so that the check after resuming proves btn_resume turns the listener
    // on again.
    scene.listener->setEnabled(false);

    scene.gm->btn_pause();
    EXPECT_EQ(calls, std::vector<bool>{true});
    EXPECT_TRUE(scene.pausePan->activeSelf());
    EXPECT_FALSE(scene.music->isPlaying());
    EXPECT_FLOAT_EQ(scene.ctx.time().timeScale, 1.0f); // the game's time keeps running

    // Pausing leaves the scale at 1, so it is set to 0 here to show that resuming restores it
    // whatever it was.
    scene.ctx.runtime().setTimeScale(0.0f);
    scene.gm->btn_resume();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(scene.pausePan->activeSelf());
    EXPECT_TRUE(scene.music->isPlaying());
    EXPECT_FLOAT_EQ(scene.ctx.time().timeScale, 1.0f);
    EXPECT_TRUE(scene.listener->enabled());
    EXPECT_EQ(scene.ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

TEST(GameManager, PauseWithoutAVehicleWarnsAndStillShowsThePanel) {
    GameScene scene(1, 1);
    scene.start();
    scene.gm->btn_pause();
    EXPECT_TRUE(scene.pausePan->activeSelf());
    EXPECT_TRUE(scene.ctx.logged("no vehicle hook installed"));

    // A hook that returns false means no vehicle was found. That gives a different warning from
    // having no hook at all, and the panel has to close regardless.
    LevelFlowHooks::of(scene.ctx.runtime()).setPlayerVehicleFrozen = [](rc::Scene&, bool) { return false; };
    scene.gm->btn_resume();
    EXPECT_FALSE(scene.pausePan->activeSelf());
    EXPECT_TRUE(scene.ctx.logged("no active vehicle controller"));
}

TEST(GameManager, FirstLiveManagerStaysTheInstance) {
    GameScene scene(1, 1);
    scene.start();
    // Created without a parent, so it is active at once and would take over the instance if a
    // later manager could. ClickManager follows the opposite rule, where the newest wins.
    auto* second = makeObject(scene.ctx.scene(), "Second", nullptr).addComponent<GameManager>();
    EXPECT_NE(GameManager::instance.get(), second);
    EXPECT_EQ(GameManager::instance.get(), scene.gm);
}

// The celebration is set over the level's machine and follows it; the result counts the game time
// from the briefing's first close (a later close does not restart it) to the completion.
TEST(GameManager, TheCelebrationShowsAtTheMachineAndTheResultCountsFromTheBriefing) {
    GameScene scene(2, 2);
    rc::Scene& s = scene.ctx.scene();
    rc::Object& spot = flowtest::makeObject(s, "Celebration", scene.holder);
    scene.gm->celebration = spot.handle();
    LevelResult* result = flowtest::makeObject(s, "Result", scene.completePan).addComponent<LevelResult>();
    // One par time for each of the ten levels, all 10 s, so the stars depend only on the time
    // played.
    result->parSeconds = std::vector<float>(10, 10.0f);
    scene.gm->levelResult = result->handleAs<LevelResult>();
    levelMission* mission = flowtest::makeObject(s, "Mission", scene.holder).addComponent<levelMission>();
    // The celebration takes its place from this object, so it is set to the machine of the level
    // being played.
    mission->workingPalyer = scene.level(2).child(0)->handle();
    scene.start();

    scene.ctx.simulate(3.0); // reading the briefing
    // The result must be 8 + 4 = 12 s. Counting the 3 s of reading would give 15 s, and restarting
    // the clock at the second call would give 4 s.
    scene.gm->startLevelClock();
    scene.ctx.simulate(8.0);
    scene.gm->startLevelClock(); // the briefing read again: the clock runs on
    scene.ctx.simulate(4.0);
    // Moved right before completion, so the effects must use the machine's place at that moment
    // and not where it stood at the start.
    scene.level(2).child(0)->transform().setPosition({5.0f, 0.0f, 40.0f});
    scene.gm->LevelComplete();
    EXPECT_EQ(result->stars, 2) << "12 s of play against a par of 10 s";
    EXPECT_NEAR(scene.ctx.runtime().store().getFloat(LevelResult::bestKey(2)), 12.0f, 0.05f);
    const glm::vec3 at = spot.transform().position();
    EXPECT_NEAR(at.x, 5.0f, 1e-4f);
    EXPECT_NEAR(at.z, 40.0f, 1e-4f);
    EXPECT_GT(at.y, 0.5f) << "above the machine";
    EXPECT_TRUE(scene.particle0->activeSelf());
    // The machine rolls on after its work is done: the effects go with it.
    scene.level(2).child(0)->transform().setPosition({5.0f, 0.0f, 30.0f});
    scene.ctx.simulate(0.5);
    EXPECT_NEAR(spot.transform().position().z, 30.0f, 1e-4f);
    // The height above the machine stays the same while the effects follow it along z.
    EXPECT_NEAR(spot.transform().position().y, at.y, 1e-4f);
}

// The level's own completion events run once, at the first completion only.
TEST(GameManager, TheLevelsCompletionEventsRunOnceAtTheFirstCompletion) {
    GameScene scene(3, 3);
    levelMission* mission =
        flowtest::makeObject(scene.ctx.scene(), "Mission", scene.holder).addComponent<levelMission>();
    mission->workingPalyer = scene.level(3).child(0)->handle();
    int runs = 0;
    mission->onLevelComplete.addListener([&runs](float) { ++runs; });
    scene.start();
    scene.ctx.simulate(1.0);
    // Starting and playing the level must not run the events; only the completion may.
    EXPECT_EQ(runs, 0);
    scene.gm->LevelComplete();
    EXPECT_EQ(runs, 1);
    scene.gm->LevelComplete(); // a later report of the same work
    // Long enough for the whole completion sequence, so the events must not run again when the
    // panel appears at 4 s either.
    scene.ctx.simulate(5.0);
    EXPECT_EQ(runs, 1);
}
