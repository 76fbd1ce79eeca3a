// GameManager: runs everything around a level's task: the fade-in at scene
// start, level completion (unlock, sound, celebration, completion panel), game
// over, pause and resume, and the buttons that lead on.
//
// - created: becomes `GameManager::instance` unless a live one is registered.
// - first run: banners (all hidden, then the top-right one), fade in from black,
//   global audio pause off, music volume from the stored "bgMusic" (0 when
//   missing), and the scene's LevelManager when `levelManager` is not set.
// - `LevelComplete()`: stops the music on every call; the first call of a scene
//   load hides the next button from level 9 on, plays the completion sound and
//   unlocks the next level (up to 10); the completion sequence runs once: the
//   celebration starts, after 0.5 s the level root's first child is detached and
//   the root switched off, after 3.5 s more the completion panel shows.
//   At the first call the completion panel's result (`levelResult`) is told the
//   level's game time since the briefing was first closed.
// - the celebration (`particles()`, and the completion) sets the optional
//   `celebration` object over the level's machine and keeps it there while its
//   effects run, so that they show where the camera looks.
// - `GameOver()`: music off, failure sound; the game-over panel after 1 s.
// - pause/resume hold and release the player vehicle through LevelFlowHooks.
// All waits and tweens run in game time. Ad requests are skipped without a facade.
// Traces (category "flow"): each call of `LevelComplete()` (detail "first" or
// "again") and `GameOver()` (detail "call"), with the saved level as value.
//
// Scene contract (fields): "gamePlayControls", "completePan", "gameOverPan",
// "pausePan", "nextButton", "taskComplete" (objects), "BlackScreen" (Image),
// "congratsParticles" (array of objects), "levelCompleteSound",
// "levelFailedSound", "bgSource" (AudioSource), "levelManager" (LevelManager,
// optional), "celebration" (object, optional), "levelResult" (LevelResult, optional). Bindable ops:
// "LevelComplete", "GameOver", "particles", "blackScreen", "startblackScreen", "btn_Next", "btn_Replay",
// "btn_MainMenu", "btn_pause", "btn_resume", "btn_moreFun", "btn_rate_Now".
#pragma once

#include "flow/LevelManager.h"
#include "flow/LevelResult.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <functional>
#include <vector>

namespace rc {
class AudioSource;
class Image;
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class GameManager : public rc::Component {
  public:
    static constexpr const char* kGameScene = "GamePlay";
    static constexpr const char* kMenuScene = "MainMenu";

    static rc::Handle<GameManager> instance;

    rc::Handle<rc::Object> gamePlayControls;
    rc::Handle<rc::Object> completePan;
    rc::Handle<rc::Object> gameOverPan;
    rc::Handle<rc::Object> pausePan;
    rc::Handle<rc::Object> nextButton;
    rc::Handle<rc::Image> BlackScreen;
    rc::Handle<rc::Object> taskComplete;
    std::vector<rc::Handle<rc::Object>> congratsParticles;
    rc::Handle<rc::AudioSource> levelCompleteSound;
    rc::Handle<rc::AudioSource> levelFailedSound;
    bool levelselectioncheck = false;
    rc::Handle<rc::AudioSource> bgSource;
    rc::Handle<LevelManager> levelManager;
    bool called = false;
    /// The object that holds the celebration effects (optional). Each celebration
    /// keeps it over the level's machine while it runs, a little way up, where the
    /// level's camera looks: the effects are world-space emitters, and one set
    /// serves every level.
    rc::Handle<rc::Object> celebration;
    /// The completion panel's result display (optional): told the level's time at completion.
    rc::Handle<LevelResult> levelResult;

    void onCreate() override;
    void onFirstRun() override;

    void LevelComplete();
    /// Starts the level's clock (bound to the briefing's OK): the result counts from the
    /// first call of a scene load; later calls change nothing.
    void startLevelClock();
    /// Game seconds since the level's clock started (scene start until then).
    double levelSeconds() const;
    void GameOver();
    void particles();
    void blackScreen();
    void startblackScreen();
    void btn_Next();
    void btn_Replay();
    void btn_MainMenu();
    void btn_pause();
    void btn_resume();
    void btn_moreFun();
    void btn_rate_Now();

    static void describe(rc::TypeBuilder<GameManager>& t);

  private:
    rc::Routine LevelCompleted();
    rc::Routine particleDelay();
    rc::Routine waitGameOver();
    rc::Routine lateMenuGo();

    /// Interstitial with countdown, then the medium-rectangle banner (when a facade exists).
    void requestInterstitialAndMrect();
    /// Places `celebration` over the level's machine (see the field).
    void placeCelebration();

    double clockStart_ = 0.0;
    bool clockStarted_ = false;
};
