/*
 * Drives a level from the opening fade to the panel that ends it. onFirstRun prepares banners,
 * fade, music and clock; later LevelComplete and GameOver start coroutines that wait, show a panel
 * and request ads, while the button handlers pause, resume or load a scene. The level number is
 * read from Preferences throughout, so btn_Next changes it only just before loading. Two flags
 * guard completion separately: levelselectioncheck covers its immediate effects, called its timed
 * sequence.
 */
#include "flow/GameManager.h"

#include "ads/AdsController.h"
#include "flow/LevelFlowHooks.h"
#include "flow/Preferences.h"
#include "flow/RequiredRef.h"
#include "flow/levelMission.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

rc::Handle<GameManager> GameManager::instance;

namespace {
constexpr float kFadeSeconds = 1.0f;
constexpr float kFadeInDelay = 0.5f;
// Seconds the screen stays fully black before blackScreen fades back.
constexpr float kFadeBackDelay = 0.7f;
constexpr int kLastLevelWithNextButton = 8;
// The last level whose completion opens another: finishing 9 unlocks 10, finishing 10 unlocks
// nothing.
constexpr int kLastUnlockingLevel = 9;
constexpr float kCelebrationHeight = 1.2f; ///< metres above the machine

/// Tweens the overlay's alpha to `end` (linear, game time), then runs `then`.
/// The image is the tween's liveness: destroying it drops the tween silently.
void fadeAlpha(rc::Tweens& tweens, rc::Image& image, float end, float delay, std::function<void()> then) {
    rc::Image* img = &image; // used only while the liveness check passes
    tweens
        .floatTo(
            image.weak_from_this(), [img] { return img->alpha(); }, [img](float a) { img->setAlpha(a); }, end,
            kFadeSeconds)
        .setEase(rc::Ease::Linear)
        .setDelay(delay)
        .onComplete(std::move(then));
}

// Runs when a fade to clear has ended. It looks the image up again through the handle, and an
// overlay that no longer exists is skipped without a log.
void hideObjectOf(const rc::Handle<rc::Image>& image) {
    if (rc::Image* img = image.get()) img->object().setActive(false);
}

void play(const rc::Handle<rc::AudioSource>& source, const rc::Component& owner, const char* field) {
    if (rc::AudioSource* s = requiredRef(source, owner, field)) s->play();
}

void stop(const rc::Handle<rc::AudioSource>& source, const rc::Component& owner, const char* field) {
    if (rc::AudioSource* s = requiredRef(source, owner, field)) s->stop();
}

void setActive(const rc::Handle<rc::Object>& target, bool active, const rc::Component& owner,
               const char* field) {
    if (rc::Object* o = requiredRef(target, owner, field)) o->setActive(active);
}
} // namespace

void GameManager::onCreate() {
    // The handle counts as empty again once its manager is destroyed, so the manager of a reloaded
    // scene can register, while a second one in the same scene cannot displace the first.
    if (instance.empty()) instance = handleAs<GameManager>();
}

void GameManager::onFirstRun() {
    if (AdsController* ads = AdsController::Instance.get()) {
        // Hiding comes first, since the other order would also take down the top-right banner. It
        // also clears a rectangle banner left by a pause or an end panel of the previous scene.
        ads->HideAllBanners();
        ads->ShowBanner_TopRight();
    }
    levelselectioncheck = false;
    startblackScreen();
    rc::AudioSystem::of(runtime()).setPaused(false);
    if (rc::AudioSource* music = requiredRef(bgSource, *this, "bgSource"))
        music->setVolume(runtime().store().getFloat(PrefKeys::kBgMusic, 0.0f));
    // Fallback for scenes that leave the field unset. btn_Next and the completion sequence both
    // need the reference.
    if (levelManager.empty()) {
        if (LevelManager* found = scene().findComponent<LevelManager>(true))
            levelManager = found->handleAs<LevelManager>();
    }
    // Provisional start, so levelSeconds has a sensible origin if the level ends before
    // startLevelClock is called.
    clockStart_ = runtime().time().time;
}

void GameManager::startLevelClock() {
    if (clockStarted_) return; // reading the briefing again later does not restart the clock
    clockStarted_ = true;
    clockStart_ = runtime().time().time;
}

double GameManager::levelSeconds() const {
    return runtime().time().time - clockStart_;
}

// --- fades

void GameManager::startblackScreen() {
    rc::Image* img = requiredRef(BlackScreen, *this, "BlackScreen");
    if (!img) return;
    // Set to black before the object is shown, so no frame appears with an old alpha. The overlay
    // holds for 0.5 s, clears over 1 s and is switched off at 1.5 s.
    img->setAlpha(1.0f);
    img->object().setActive(true);
    fadeAlpha(runtime().tweens(), *img, 0.0f, kFadeInDelay,
              [overlay = BlackScreen] { hideObjectOf(overlay); });
}

// Fades to black and back: 1 s to black, 0.7 s held, 1 s to clear, so the overlay is switched off
// about 2.7 s after the call.
void GameManager::blackScreen() {
    rc::Image* img = requiredRef(BlackScreen, *this, "BlackScreen");
    if (!img) return;
    img->setAlpha(0.0f);
    img->object().setActive(true);
    rc::Tweens& tweens = runtime().tweens();
    // The second fade starts from the completion of the first, because both drive the same alpha.
    // The overlay is captured as a handle and checked again before it is used.
    fadeAlpha(tweens, *img, 1.0f, 0.0f, [&tweens, overlay = BlackScreen] {
        rc::Image* back = overlay.get();
        if (!back) return;
        fadeAlpha(tweens, *back, 0.0f, kFadeBackDelay, [overlay] { hideObjectOf(overlay); });
    });
}

// --- completion

void GameManager::LevelComplete() {
    // Traced with the level being played: "first" for the call that counts, "again" for one absorbed.
    if (runtime().tracing())
        runtime().emit("flow", "LevelComplete", levelselectioncheck ? "again" : "first",
                       std::to_string(Preferences::Instance().Level()));
    stop(bgSource, *this, "bgSource");
    // Only the first call passes. A repeated one would otherwise unlock, record and notify the
    // mission a second time.
    if (!levelselectioncheck) {
        levelselectioncheck = true;
        Preferences& prefs = Preferences::Instance();
        if (prefs.Level() > kLastLevelWithNextButton) setActive(nextButton, false, *this, "nextButton");
        play(levelCompleteSound, *this, "levelCompleteSound");
        // Only the newest unlocked level opens another. With 5 unlocked, replaying 3 changes
        // nothing, while finishing 5 raises the unlock to 6.
        if (prefs.Level() == prefs.LevelUnlock() && prefs.LevelUnlock() <= kLastUnlockingLevel)
            prefs.LevelUnlock(prefs.LevelUnlock() + 1);
        // The result is recorded now, about 4 s before the panel shows, so the time excludes the
        // celebration and the labels are already filled when the panel appears.
        if (LevelResult* result = levelResult.get()) result->Record(prefs.Level(), levelSeconds());
        if (levelMission* mission = levelMission::instance.get()) mission->onLevelComplete.invoke();
    }
    // Started on repeated calls too; the called flag makes those routines end at once.
    startRoutine(LevelCompleted());
}

rc::Routine GameManager::LevelCompleted() {
    if (called) co_return;
    called = true;
    // Started without being awaited, so the effects run alongside the waits below. With several
    // effects they are still running when the panel opens 4 s in.
    startRoutine(particleDelay());
    co_await rc::WaitSeconds{0.5f};

    if (LevelManager* lm = requiredRef(levelManager, *this, "levelManager")) {
        if (rc::Object* root = lm->levelRoot(Preferences::Instance().Level())) {
            // The first child (the machine) stays in the world while the level disappears.
            if (root->childCount() > 0) root->child(0)->setParent(nullptr, true);
            // Must follow the detaching above: a machine still parented to the root would be
            // switched off with it.
            root->setActive(false);
        }
    }
    co_await rc::WaitSeconds{3.5f};

    setActive(completePan, true, *this, "completePan");
    requestInterstitialAndMrect();
}

// Called every frame of the celebration, so a missing spot, mission or machine is passed over
// silently instead of filling the log.
void GameManager::placeCelebration() {
    rc::Object* spot = celebration.get();
    levelMission* mission = levelMission::instance.get();
    rc::Object* machine = mission ? mission->workingPalyer.get() : nullptr;
    if (!spot || !machine) return;
    spot->transform().setPosition(machine->transform().position() +
                                  glm::vec3{0.0f, kCelebrationHeight, 0.0f});
}

// With three effects, they go on at 0, 1 and 2 s, go off at 8, 9 and 10 s, and the routine ends at
// 11 s, which is 2 * 3 + 5. With no effects it still follows the machine for 5 s.
rc::Routine GameManager::particleDelay() {
    // Each effect goes on a second after the one before, all stay on 5 s more, then go off a
    // second apart. Meanwhile the effects stay over the machine: one still rolling when its
    // work is done would otherwise leave them behind, where the following camera drives into them.
    const size_t n = congratsParticles.size();
    const double start = runtime().time().time;
    // Indexes of the next effect to switch on and off. They only grow and live across frames, so
    // each effect is switched once each way.
    size_t on = 0, off = 0;
    // One frame's work, false once the last effect is off and its second is over. It stays a
    // call of its own: the browser build's compiler (clang 14) crashes splitting this routine
    // into its resume parts when these loops are inlined into it.
    const auto frame = [&](double elapsed) __attribute__((noinline)) {
        placeCelebration();
        // A loop rather than a single test, so a long frame that passes several due times catches
        // up on all of them. The small tolerance lets a time that rounding leaves just under a
        // whole second count as reached.
        for (; on < n && elapsed + 1e-6 >= double(on); ++on)
            setActive(congratsParticles[on], true, *this, "congratsParticles");
        for (; off < n && elapsed + 1e-6 >= double(n + 5 + off); ++off)
            setActive(congratsParticles[off], false, *this, "congratsParticles");
        return !(off == n && elapsed + 1e-6 >= double(2 * n + 5));
    };
    // The first pass runs before any wait, so the first effect goes on in the frame the routine
    // starts.
    while (frame(runtime().time().time - start))
        co_await rc::NextFrame{};
}

void GameManager::particles() {
    startRoutine(particleDelay());
}

// --- failure

void GameManager::GameOver() {
    if (runtime().tracing())
        runtime().emit("flow", "GameOver", "call", std::to_string(Preferences::Instance().Level()));
    stop(bgSource, *this, "bgSource");
    play(levelFailedSound, *this, "levelFailedSound");
    startRoutine(waitGameOver());
}

// The panel shows 1 s after the failure and the ads are requested half a second later, so the
// panel is up before them.
rc::Routine GameManager::waitGameOver() {
    co_await rc::WaitSeconds{1.0f};
    setActive(gameOverPan, true, *this, "gameOverPan");
    co_await rc::WaitSeconds{0.5f};
    requestInterstitialAndMrect();
}

// Shared by completion, game over and pause. Of the buttons, only btn_resume takes the rectangle
// banner down; after a reload of the game scene onFirstRun does.
void GameManager::requestInterstitialAndMrect() {
    if (AdsController* ads = AdsController::Instance.get()) {
        ads->ShowInterstitialAd_Admob();
        ads->ShowBanner_MrectBottomLeft();
    }
}

// --- buttons

void GameManager::btn_Next() {
    runtime().setTimeScale(1.0f);
    Preferences& prefs = Preferences::Instance();
    if (LevelManager* lm = requiredRef(levelManager, *this, "levelManager")) {
        // On the last level the number stays put, so the button reloads that level. With 10
        // levels, 9 becomes 10 and 10 stays 10. A missing level manager has the same effect, after
        // a logged error.
        if (prefs.Level() < static_cast<int>(lm->Levels.size())) prefs.Level(prefs.Level() + 1);
    }
    runtime().scenes().loadScene(kGameScene);
}

void GameManager::btn_Replay() {
    runtime().scenes().loadScene(kGameScene);
}

void GameManager::btn_MainMenu() {
    startRoutine(lateMenuGo());
}

rc::Routine GameManager::lateMenuGo() {
    // Must come before the wait, which counts game time: with a time scale of 0 the half second
    // would never pass and the menu would not load.
    runtime().setTimeScale(1.0f);
    co_await rc::WaitSeconds{0.5f};
    runtime().scenes().loadScene(kMenuScene);
}

void GameManager::btn_pause() {
    requestInterstitialAndMrect();
    // Pausing holds the vehicle's body and leaves the time scale alone. If no vehicle is found, a
    // warning is logged and the pause panel still opens.
    LevelFlowHooks::of(runtime()).freezePlayerVehicle(scene(), true, "GameManager.btn_pause");
    setActive(pausePan, true, *this, "pausePan");
    stop(bgSource, *this, "bgSource");
}

void GameManager::btn_resume() {
    if (AdsController* ads = AdsController::Instance.get()) ads->HideBanner_MrectBottomLeft();
    LevelFlowHooks::of(runtime()).freezePlayerVehicle(scene(), false, "GameManager.btn_resume");
    play(bgSource, *this, "bgSource");
    runtime().setTimeScale(1.0f);
    setActive(pausePan, false, *this, "pausePan");
    if (rc::AudioListener* listener = scene().findComponent<rc::AudioListener>(true))
        listener->setEnabled(true);
    else
        rc::logWarning("GameManager.btn_resume: the scene has no audio listener");
}

void GameManager::btn_moreFun() {}
void GameManager::btn_rate_Now() {}

// The quoted names are the keys scene files use for fields and button bindings, so renaming a
// member is harmless only while its string stays the same.
void GameManager::describe(rc::TypeBuilder<GameManager>& t) {
    t.field("gamePlayControls", &GameManager::gamePlayControls);
    t.field("completePan", &GameManager::completePan);
    t.field("gameOverPan", &GameManager::gameOverPan);
    t.field("pausePan", &GameManager::pausePan);
    t.field("nextButton", &GameManager::nextButton);
    t.field("BlackScreen", &GameManager::BlackScreen);
    t.field("taskComplete", &GameManager::taskComplete);
    t.field("congratsParticles", &GameManager::congratsParticles);
    t.field("levelCompleteSound", &GameManager::levelCompleteSound);
    t.field("levelFailedSound", &GameManager::levelFailedSound);
    t.field("levelselectioncheck", &GameManager::levelselectioncheck);
    t.field("bgSource", &GameManager::bgSource);
    t.field("levelManager", &GameManager::levelManager);
    t.field("called", &GameManager::called);
    t.field("celebration", &GameManager::celebration);
    t.field("levelResult", &GameManager::levelResult);
    t.op("LevelComplete", &GameManager::LevelComplete);
    t.op("startLevelClock", &GameManager::startLevelClock);
    t.op("GameOver", &GameManager::GameOver);
    t.op("particles", &GameManager::particles);
    t.op("blackScreen", &GameManager::blackScreen);
    t.op("startblackScreen", &GameManager::startblackScreen);
    t.op("btn_Next", &GameManager::btn_Next);
    t.op("btn_Replay", &GameManager::btn_Replay);
    t.op("btn_MainMenu", &GameManager::btn_MainMenu);
    t.op("btn_pause", &GameManager::btn_pause);
    t.op("btn_resume", &GameManager::btn_resume);
    t.op("btn_moreFun", &GameManager::btn_moreFun);
    t.op("btn_rate_Now", &GameManager::btn_rate_Now);
}
