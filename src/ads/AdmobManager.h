// AdmobManager: the one component that talks to the mobile-ads SDK and its consent
// service. It owns every ad object of the game, per format and per ad slot: ad slot i
// of a format is entry i of that format's unit list and of every per-slot array below.
//
// Sections (implementation files):
//   AdmobManager.cpp            start-up, consent, SDK start, staggered first loads,
//                               diagnostics, scene fields
//   AdmobManagerBanners.cpp     banner slots: load on first show, show, hide, destroy
//   AdmobManagerFullScreen.cpp  interstitial, rewarded, rewarded interstitial slots
//   AdmobManagerAppOpen.cpp     the app-open ad, app-state changes
//
// Start-up, when the component first runs (nothing happens on a duplicate ad layer
// whose object is being removed):
//   1. SDK options: ad events on the main thread; pause while a full-screen ad covers
//      the app (honoured on iOS only).
//   2. Unit-id tables (`Start_Banner` ... `Start_AppOpen`): one id per unit entry, the
//      sample id of the format in test mode, else the entry's `ANDROID` trimmed; then
//      the per-slot arrays (null / false).
//   3. `StartSecond`: after `SecondslimitToShowAppOpen` game seconds the start-up
//      window of the app-open ad closes.
//   4. Low-RAM gate: `minRamSize_GB` becomes megabytes in place; below it (with
//      `StopShowingAdsOnLowEndDevices`) `lowRam` is set for the run and nothing more
//      happens: every ad operation then returns at once.
//   5. `Start_UserConsent`: starts the SDK at once when a consent status remembered
//      from an earlier run allows ads; then gathers consent, whose completion starts
//      the SDK (a second start returns at once: `_isInitialized`).
// When the SDK start completes: `InitiliazeAdUnits` loads every full-screen slot, 2
// game seconds apart; the app-state handler is subscribed; the app-open ad loads.
//
// Every SDK completion and ad event arrives on the main thread (from the ads backend's
// queue, at the start of a frame). Handlers hold a weak handle of the manager and
// the slot index; events of an ad that was destroyed never arrive.
//
// Without an ads backend in the program (`rc::ads::MobileAds::current()` empty), the
// tables are built and every request ends quietly.
//
// Loads that do not starve (our own bookkeeping beside the SDK's objects):
// - a full-screen slot whose load failed loads again by itself after a back-off that
//   doubles with each failure in a row (`retryDelaySeconds`: 4 s, 8 s, ... at most 64 s of
//   real time); a banner slot whose load failed loads again on its next show once the same
//   back-off has passed;
// - a failed SDK start is tried again after the same back-off;
// - a load asked for before the SDK start has completed (consent still pending) waits and
//   runs when the start completes; so does a banner wanted on screen before it;
// - a slot whose ad is on screen is never reloaded under it: it reloads when the ad closes.
// The ad events report what happened: a full-screen ad's show event when it opened (this
// also clears `canShowAppOpen`), a reward-received event only when the reward was earned.
// An app-open ad on screen is not replaced by a foreground attempt; one taken away (or
// destroyed) brings back the banners hidden for it; a banner the game hides is no longer
// due back after the app-open ad.
//
// Diagnostics: `PrintStatus` writes status texts to the log at debug level, errors at
// error level.
//
// Lifetime: on the ads facade's scene-surviving object (or below it). The facade sets
// `_TestMode` when it is created, before this component first runs. When destroyed it
// withdraws its app-state handler and destroys every ad object it holds.
//
// Scene contract: fields "_TestMode", "StopShowingAdsOnLowEndDevices", "minRamSize_GB",
// "_consentController" (ref), "_BannerAdUnit", "_InterstitialAdUnit", "_RewardedAdUnit",
// "_RewardedInterstitalAdUnit" (lists of unit entries, see AdUnits.h), "_AppOpenAdUnit"
// (one entry), "SecondslimitToShowAppOpen", "canShowAppOpen".
#pragma once

#include "ads/AdUnits.h"
#include "ads/ConsentController.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rc {
template <class T> class TypeBuilder;
}

class AdmobManager : public rc::Component {
  public:
    using Callback = std::function<void()>;

    static constexpr const char* kSampleBannerId = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* kSampleInterstitialId = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kSampleRewardedId = "ca-app-pub-3940256099942544/5224354917";
    static constexpr const char* kSampleRewardedInterstitialId = "ca-app-pub-3940256099942544/5354046379";
    static constexpr const char* kSampleAppOpenId = "ca-app-pub-3940256099942544/9257395921";

    // --- fields, in declaration order
    /// Use the sample unit ids; overwritten by the facade.
    bool _TestMode = true;
    /// Enables the low-RAM gate.
    bool StopShowingAdsOnLowEndDevices = false;
    /// RAM threshold in gigabytes; megabytes after start (changed in place).
    int32_t minRamSize_GB = 1;
    /// Device memory in megabytes, read at start.
    float deviceRam = 0.0f;
    /// Low-RAM mode: every ad operation returns at once.
    bool lowRam = false;
    /// No value: the SDK was not started in this run; false: a start is under way; true: started.
    static std::optional<bool> _isInitialized;
    rc::Handle<ConsentController> _consentController;

    std::vector<std::shared_ptr<rc::ads::BannerView>> _bannerViews; ///< null until created
    std::vector<bool> _bannerLoaded;                                ///< the slot's banner has loaded
    std::vector<bool> _bannerShowing;                               ///< the game wants the slot on screen
    std::vector<bool> _bannerShowingForAppOpen; ///< hidden for an app-open ad, to come back
    std::vector<std::string> _BannerAdId;       ///< effective unit id per slot
    std::vector<_bannerAd> _BannerAdUnit;

    std::vector<std::shared_ptr<rc::ads::InterstitialAd>> _interstitialAd; ///< loaded ad or null
    std::vector<std::string> InterstitialAdId;
    std::vector<_InterstitialAd> _InterstitialAdUnit;

    std::vector<std::shared_ptr<rc::ads::RewardedAd>> _rewardedAd;
    std::vector<std::string> RewardedAdId;
    std::vector<_RewardedAd> _RewardedAdUnit;

    std::vector<std::shared_ptr<rc::ads::RewardedInterstitialAd>> _rewardedIntertitialAd;
    std::vector<std::string> RewardedInterstitialAdId;
    std::vector<_RewardedInterstitalAd> _RewardedInterstitalAdUnit;

    /// Lifetime of a loaded app-open ad, seconds (4 hours).
    static constexpr double TIMEOUT = 4.0 * 60.0 * 60.0;
    /// When the loaded app-open ad goes stale: seconds on the SDK's clock (`MobileAds::clock`).
    double _expireTime = 0.0;
    std::shared_ptr<rc::ads::AppOpenAd> _appOpenAd;
    /// Cleared by the facade when it shows a full-screen ad: the next app-open attempt is skipped.
    bool canShowAppOpen = true;
    /// Set once the start-up app-open attempt was made.
    bool showFirstOpen = false;
    std::string _AppOpenAdId;
    /// Start-up window of the app-open ad, game seconds.
    int32_t SecondslimitToShowAppOpen = 3;
    /// Cleared when the start-up window ends.
    bool CanShowAppopenAtStartup = true;
    _appOpen _AppOpenAdUnit;

    /// Load bookkeeping of one full-screen slot.
    struct SlotLoad {
        bool loading = false;       ///< a load of this slot is in flight
        bool showing = false;       ///< its ad is on screen
        bool rewardEarned = false;  ///< the ad on screen has earned its reward
        bool waitsForStart = false; ///< asked for before the SDK had started
        bool retryPending = false;  ///< a load after the back-off is due
        int failures = 0;           ///< loads failed in a row
        int token = 0;              ///< counts requests, so an old completion is known
    };
    std::vector<SlotLoad> interstitialLoads, rewardedLoads, rewardedInterstitialLoads;

    static constexpr double kRetryFirstSeconds = 4.0;
    static constexpr double kRetryMaxSeconds = 64.0;
    /// Real seconds to wait before loading again after `failures` failed loads in a row.
    static double retryDelaySeconds(int failures);
    /// A load of a full-screen slot failed: counts it and loads again after the back-off.
    void loadFailed(rc::ads::AdFormat format, int32_t index);
    /// Whether one of the game's full-screen ads (any kind, app open included) is on screen.
    bool fullScreenShowing() const;

    // --- lifecycle
    void onFirstRun() override;
    void onDestroy() override;
    /// Whether the start-up has built the unit tables (requests before that end quietly).
    bool tablesReady() const { return tablesReady_; }

    /// Diagnostic hook: debug-level log line, or error-level when `errorLog`.
    void PrintStatus(const std::string& _string, bool errorLog);

    // --- banners (slot checks first: low-RAM mode, empty list, index outside the slots)
    void LoadAndShow_BannerAd(int32_t index);
    void Show_BannerAd(int32_t index);
    void Hide_BannerAd(int32_t index);
    void Destroy_BannerAd(int32_t index);
    void HideBannersForOpenApp();
    void ShowBannersForOpenApp();

    // --- full-screen ads
    void RequestAndLoadInterstitialAd(int32_t index);
    void ShowInterstitialAd(int32_t index);
    void DestroyInterstitialAd(int32_t index);
    void RequestAndLoadRewardedAd(int32_t index);
    void ShowRewardedAd(int32_t index, Callback _reward, Callback _failed);
    void DestroyRewardedlAd(int32_t index);
    void RequestAndLoadRewarded_InterstitalAd(int32_t index);
    void ShowRewarded_InterstitalAd(int32_t index, Callback _reward, Callback _failed);
    void DestroyRewarded_InterstitalAd(int32_t index);

    // --- app-open ad
    void LoadAppOpenAd();
    void ShowAdIfAvailable();
    void DestroyAppOpenAd();

    static void describe(rc::TypeBuilder<AdmobManager>& t);

  private:
    // start-up
    void Start_Banner();
    void Start_Interstitial();
    void Start_Rewarded();
    void Start_RewardedInterstitial();
    void Start_AppOpen();
    void Start_UserConsent();
    void InitializeGoogleMobileAdsConsent();
    void InitializeGoogleMobileAds();
    void onSdkStarted();
    rc::Routine StartSecond();
    rc::Routine InitiliazeAdUnits();
    bool canRequestAds() const;

    // banners
    bool bannerSlotChecks(int32_t index, const char* operation);
    void attachBannerHandlers(rc::ads::BannerView& view, size_t slot);

    // full-screen slots
    void attachInterstitialHandlers(rc::ads::InterstitialAd& ad, size_t slot);
    void attachRewardedHandlers(rc::ads::RewardedAd& ad, size_t slot);
    void attachRewardedInterstitialHandlers(rc::ads::RewardedInterstitialAd& ad, size_t slot);

    // app-open
    void OnAppStateChanged(rc::ads::AppState state);
    void RegisterEventHandlers(rc::ads::AppOpenAd& ad);

    rc::Routine RetryLoad(double seconds, rc::ads::AdFormat format, int32_t index);
    rc::Routine RetryStart(double seconds);
    int startFailures_ = 0; ///< SDK starts failed in a row
    std::vector<SlotLoad>* loadsOf(rc::ads::AdFormat format);
    void requestLoad(rc::ads::AdFormat format, int32_t index);
    double realNow() const;

    std::vector<int> bannerFailures_;   ///< per banner slot: loads failed in a row
    std::vector<double> bannerRetryAt_; ///< real time before which a failed slot does not reload
    std::vector<bool> bannerFailed_;    ///< its last load failed
    bool appOpenShowing_ = false;

    bool tablesReady_ = false; ///< the unit-id tables and per-slot arrays exist (first run done)
    rc::ads::MobileAds* subscribedTo_ = nullptr;
    int appStateListener_ = 0;
};
