// Preferences: the player's saved progress, and the one table of every key the
// game keeps in the preference store.
//
// Every store key of the game is named here and nowhere else: other classes use
// the `PrefKeys` constants. The eight progress values are 32-bit integers that
// `Preferences` loads when it is made and writes back (all eight, then a persist)
// on every change. The settings and mode keys are written by their own classes
// without a persist; they reach the disk with the next persist or at quit.
//
// One instance per run. `Preferences::Instance()` returns the instance of the
// current runtime, made on first use: it is a service of that runtime, bound to
// that runtime's store and destroyed with it, so a new runtime (each test makes
// one) gets a fresh instance loaded from its own store rather than the values
// of an earlier run. Without a current runtime an error is logged and a detached
// instance on a memory-only store is used, so callers never get a null.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace rc {
class PreferenceStore;
class Runtime;
} // namespace rc

/// Every key of the preference store, whoever owns it. The per-counter keys of
/// rewarded-ad counters are scene data (named on each counter); the game's one
/// counter uses kRewardUnlockWatched.
namespace PrefKeys {
// Saved progress, integers, written by Preferences::Save.
inline constexpr char kLevel[] = "level";                 ///< default 1
inline constexpr char kLevelUnlock[] = "levelUnlock";     ///< default 1
inline constexpr char kScore[] = "score";                 ///< default 0
inline constexpr char kRateUs[] = "rateUs";               ///< default 1
inline constexpr char kControl[] = "control";             ///< default 1
inline constexpr char kSwordSelected[] = "swordSelected"; ///< default 1
inline constexpr char kSword1Unlock[] = "sword1Unlock";   ///< default 0
inline constexpr char kSword2Unlock[] = "sword2Unlock";   ///< default 0
// Settings, written by the settings panel.
inline constexpr char kBgMusic[] = "bgMusic";       ///< float volume 0..1; 0 when missing
inline constexpr char kSound[] = "Sound";           ///< float volume 0..1; 0 when missing
inline constexpr char kFirst[] = "First";           ///< integer, 1 once the settings ran once; 0 when missing
inline constexpr char kController[] = "Controller"; ///< integer control scheme: 0 buttons, 1 wheel, 2 tilt
inline constexpr char kSwapControl[] = "SwapControl"; ///< integer, 0 for an unknown scheme; never read
// Camera and driving controls, written by their own components.
inline constexpr char kCameraView[] = "cameraView"; ///< integer: 0 chase, 1 work, 2 cab; 0 when missing
inline constexpr char kSteerSensitivity[] = "steerSensitivity"; ///< float percent 50..200; 100 when missing
inline constexpr char kTiltDeadZone[] = "tiltDeadZone";         ///< float degrees 0..15; 0 when missing
// The excavator's on-screen controls, chosen in the settings panel (or in its level).
inline constexpr char kExcavatorControls[] =
    "excavatorControls"; ///< integer: 0 buttons, 1 two sticks; 0 when missing
inline constexpr char kLeverPattern[] =
    "leverPattern"; ///< integer two-stick pattern: 0 simple, 1 ISO, 2 SAE; 0 when missing
// Front end.
inline constexpr char kMode[] = "Mode"; ///< integer, the chosen mode number, never read
// Level results, written by LevelResult when a level completes; one pair per level N
// (the prefix followed by N in decimal, e.g. "levelStars3").
inline constexpr char kLevelStarsPrefix[] = "levelStars"; ///< integer best stars 1..3; 0 when missing
inline constexpr char kLevelBestPrefix[] =
    "levelBestSeconds"; ///< float best game seconds; missing until done
// The level-selection panel's rewarded counter ("watch 2 ads to unlock the next level").
inline constexpr char kRewardUnlockWatched[] = "rewardUnlockWatched"; ///< integer ads watched; 0 when missing
// Platform pieces (they name the key themselves; tests keep the names equal).
inline constexpr char kUiScale[] = "uiScale"; ///< float UI scale 0.5..1 (UiScaleSetting); 1 when missing
inline constexpr char kAdsConsentStatus[] =
    "rc.ads.consentStatus"; ///< integer consent status of the ad network

enum class Type { Integer, Float };
/// What a key holds: its type, default on read and the range a value may take.
struct Entry {
    const char* key; ///< the key, or with `perLevel` the prefix of one key per level ("levelStars3")
    Type type;
    double defaultValue;
    double min;
    double max;
    bool perLevel = false;
};
inline constexpr double kIntMin = -2147483648.0;
inline constexpr double kIntMax = 2147483647.0;
/// Every key above, for tools that read and write the store (`roadcrew prefs`).
inline constexpr Entry kTable[] = {
    {kLevel, Type::Integer, 1, 1, 10},
    {kLevelUnlock, Type::Integer, 1, 1, 10},
    {kScore, Type::Integer, 0, kIntMin, kIntMax},
    {kRateUs, Type::Integer, 1, kIntMin, kIntMax},
    {kControl, Type::Integer, 1, kIntMin, kIntMax},
    {kSwordSelected, Type::Integer, 1, kIntMin, kIntMax},
    {kSword1Unlock, Type::Integer, 0, kIntMin, kIntMax},
    {kSword2Unlock, Type::Integer, 0, kIntMin, kIntMax},
    {kBgMusic, Type::Float, 0, 0, 1},
    {kSound, Type::Float, 0, 0, 1},
    {kFirst, Type::Integer, 0, 0, 1},
    {kController, Type::Integer, 0, 0, 2},
    {kSwapControl, Type::Integer, 0, kIntMin, kIntMax},
    {kMode, Type::Integer, 0, kIntMin, kIntMax},
    {kCameraView, Type::Integer, 0, 0, 2},
    {kSteerSensitivity, Type::Float, 100, 50, 200},
    {kTiltDeadZone, Type::Float, 0, 0, 15},
    {kExcavatorControls, Type::Integer, 0, 0, 1},
    {kLeverPattern, Type::Integer, 0, 0, 2},
    {kLevelStarsPrefix, Type::Integer, 0, 0, 3, true},
    {kLevelBestPrefix, Type::Float, 0, 0, 86400, true},
    {kRewardUnlockWatched, Type::Integer, 0, 0, kIntMax},
    {kUiScale, Type::Float, 1, 0.5, 1},
    {kAdsConsentStatus, Type::Integer, 0, 0, 3},
};
} // namespace PrefKeys

class Preferences : public std::enable_shared_from_this<Preferences> {
  public:
    // Values at creation and defaults for missing keys.
    static constexpr int32_t kDefaultLevel = 1;
    static constexpr int32_t kDefaultLevelUnlock = 1;
    static constexpr int32_t kDefaultScore = 0;
    static constexpr int32_t kDefaultRateUs = 1;
    static constexpr int32_t kDefaultControl = 1;
    static constexpr int32_t kDefaultSwordSelected = 1;
    static constexpr int32_t kDefaultSword1Unlock = 0;
    static constexpr int32_t kDefaultSword2Unlock = 0;

    /// The shared instance of the current runtime (made on first use; see above).
    static Preferences& Instance();

    /// Binds to `runtime`'s store, sets the defaults, then runs `Load()`.
    /// Made by `Instance()` as a runtime service; tests may make one directly.
    explicit Preferences(rc::Runtime& runtime);
    /// Binds to `store` (which must outlive it), sets the defaults, then runs `Load()`.
    explicit Preferences(rc::PreferenceStore& store);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// Reads the eight keys (defaults for missing ones) into the fields.
    void Load();
    /// Writes the eight fields under their keys, then persists the store.
    void Save();
    /// Erases every key of the store (settings and mode too), persists, then `Load()`.
    void Reset();

    // Properties: the getter returns the field; the setter stores it and runs Save().
    int32_t Level() const { return _level; }
    void Level(int32_t value);
    int32_t LevelUnlock() const { return _levelUnlock; }
    void LevelUnlock(int32_t value);
    int32_t Score() const { return _score; }
    void Score(int32_t value);
    int32_t RateUs() const { return _rateUs; }
    void RateUs(int32_t value);
    int32_t Control() const { return _control; }
    void Control(int32_t value);
    int32_t SwordSelected() const { return _SwordSelected; }
    void SwordSelected(int32_t value);
    int32_t Sword1Unlock() const { return _Sword1Unlock; }
    void Sword1Unlock(int32_t value);
    int32_t Sword2Unlock() const { return _Sword2Unlock; }
    void Sword2Unlock(int32_t value);

    /// The store this instance reads and writes.
    rc::PreferenceStore& store() const { return *store_; }

  private:
    explicit Preferences(std::unique_ptr<rc::PreferenceStore> own);

    /// The instance most recently handed out (kept alive by its runtime).
    static std::weak_ptr<Preferences> _instance;

    rc::PreferenceStore* store_;
    std::unique_ptr<rc::PreferenceStore> ownStore_; // only for the detached instance

    int32_t _level = kDefaultLevel;
    int32_t _levelUnlock = kDefaultLevelUnlock;
    int32_t _score = kDefaultScore;
    int32_t _rateUs = kDefaultRateUs;
    int32_t _SwordSelected = kDefaultSwordSelected;
    int32_t _Sword1Unlock = kDefaultSword1Unlock;
    int32_t _Sword2Unlock = kDefaultSword2Unlock;
    int32_t _control = kDefaultControl;
};
