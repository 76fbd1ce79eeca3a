/// SandboxAdNetwork: the ads backend of desktop, headless and test runs. It implements
/// `MobileAds` (and the consent service) over a simulated ad network.
///
/// What it simulates (tunables in SandboxAdSettings.h, seeded so runs are exact):
/// - loads answer after their latency in real seconds (also while the time scale is 0):
///   a network error by `loadErrorRate`, else an ad by `fillRate`, else `NoFill`;
/// - full-screen shows fail to open by `showFailureRate`; a shown ad stays on screen until
///   `fullScreenAutoCloseSeconds` of real time passed or `closeFullScreenAd()` is called
///   (the test card's close button, a script); rewarded kinds earn their reward after
///   `rewardAfterSeconds` on screen;
/// - every impression pays `paidValueMicros` in `currencyCode`;
/// - loaded ads expire after their format's `lifetimeSeconds` by `clock()` (app-open ads:
///   4 hours); tests move the clock with `clock().advance(seconds)`;
/// - consent: users in one of `consentFormRegions` must answer a form; the status is
///   remembered in the preference store across runs (key `kConsentStatusKey`, persisted at
///   once).
///
/// Frame hooks (it is a RuntimeSystem and registers itself with the runtime it is given):
/// `beginFrame` drains the network's MainThreadQueue, so every completion and ad event
/// reaches the game at the start of a frame, before scene changes and updates; `render`
/// records banner impressions (a banner on screen at a rendered frame has been seen).
///
/// What the renderer draws: `banners()` / `visibleBanners()` (rectangles in dp, origin top
/// left of the screen), `fullScreenAd()` (the ad being shown, or none) and
/// `consentFormShowing()`. Nothing here draws.
///
/// Traces: when the runtime traces, it emits category "ads" with the ad's format and the
/// game's slot as subject ("banner 2", "rewarded 0"; `adSubject`) and "on screen" /
/// "off screen" (banners), "shown" / "closed" / "failed to show" / "reward earned"
/// (full-screen ads), "form shown" / "form closed" (consent, subject "consent").
///
/// Lifetime: construct after the runtime, destroy before it. Destroying the network
/// detaches every ad object (their calls then return invalid futures) and drops pending
/// callbacks. Main thread only.
#pragma once

#include "platform/ads/MobileAds.h"
#include "platform/ads/SandboxAdSettings.h"
#include "platform/ads/SandboxRandom.h"
#include "platform/core/Runtime.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rc::ads {

class SandboxBannerView;
class SandboxFullScreenCore;
class SandboxConsent;

class SandboxAdNetwork final : public MobileAds, public RuntimeSystem {
  public:
    static constexpr const char* kConsentStatusKey = "rc.ads.consentStatus";

    /// `clockSource`: the source of `clock()` (default: the runtime's real-time clock).
    explicit SandboxAdNetwork(Runtime& runtime, SandboxAdSettings settings = {},
                              AdClock::Source clockSource = {});
    ~SandboxAdNetwork() override;

    // --- MobileAds
    Future<InitializationStatus> initialize() override;
    bool initialized() const override { return initialized_; }
    void setRequestConfiguration(const RequestConfiguration& configuration) override;
    RequestConfiguration requestConfiguration() const override { return requestConfiguration_; }
    void setRaiseAdEventsOnMainThread(bool onMainThread) override;
    bool raiseAdEventsOnMainThread() const override { return raiseOnMainThread_; }
    void setIosAppPauseOnBackground(bool pause) override { iosAppPause_ = pause; }
    bool iosAppPauseOnBackground() const override { return iosAppPause_; }
    std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitialAd() override;
    std::shared_ptr<RewardedAd> createRewardedAd() override;
    std::shared_ptr<RewardedInterstitialAd> createRewardedInterstitialAd() override;
    std::shared_ptr<AppOpenAd> createAppOpenAd() override;
    int addAppStateListener(AppStateListener listener) override;
    void removeAppStateListener(int id) override;
    ConsentInformation& consent() override;
    AdClock& clock() override { return clock_; }

    // --- settings
    SandboxAdSettings& settings() { return settings_; }
    const SandboxAdSettings& settings() const { return settings_; }
    /// The screen banners are laid out on, dp (the renderer feeds its window size). Adaptive
    /// banners take the screen of their creation.
    void setScreenSize(int widthDp, int heightDp);

    // --- what is on screen
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0; ///< dp, origin top left, y down
    };
    struct BannerState {
        uint64_t id = 0; ///< the network's id of the view (for `clickBanner`)
        std::string adUnitId;
        int slot = -1; ///< the game's slot (BannerView::setSlot)
        AdPosition position = AdPosition::Top;
        Rect rect;
        bool loaded = false;
        bool visible = false;  ///< marked visible (show, or a completed load)
        bool onScreen = false; ///< loaded and visible: drawn
        bool adaptive = false; ///< an anchored adaptive size
    };
    struct FullScreenState {
        uint64_t id = 0;
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        int slot = -1;               ///< the game's slot (FullScreenAd::setSlot)
        double shownAtSeconds = 0.0; ///< real time it appeared
        double closesAtSeconds = -1; ///< real time it closes by itself, < 0: never
        bool rewarded = false;       ///< a rewarded kind
        bool rewardEarned = false;
        RewardItem reward;
    };
    /// Every banner view not destroyed, in creation order.
    std::vector<BannerState> banners() const;
    /// The banners drawn now (loaded and visible), in creation order.
    std::vector<BannerState> visibleBanners() const;
    std::optional<FullScreenState> fullScreenAd() const;
    bool consentFormShowing() const;
    /// The trace subject of an ad: its format and slot, "banner 0" ("banner ?" without a slot).
    static std::string adSubject(AdFormat format, int slot);

    // --- commands (test card buttons, scripts, tests)
    /// Closes the full-screen ad on screen now; false when there is none.
    bool closeFullScreenAd();
    /// Clicks the full-screen ad on screen; false when there is none.
    bool clickFullScreenAd();
    /// Clicks a banner on screen; false when `id` is not on screen.
    bool clickBanner(uint64_t id);
    /// The user closes the consent form (a choice was made); false when none is showing.
    bool closeConsentForm();

    /// Load requests that reached the network per format (calls refused at once excluded).
    int requestCount(AdFormat format) const { return requestCounts_[size_t(format)]; }
    /// The parameters of the last consent-information update, if any.
    std::optional<ConsentRequestParameters> lastConsentRequest() const;

    // --- RuntimeSystem
    void beginFrame() override;
    void render() override;

  private:
    friend class SandboxBannerView;
    friend class SandboxFullScreenCore;
    friend class SandboxConsent;

    struct LoadOutcome {
        AdErrorCode code = AdErrorCode::None;
        std::string message;
        double latencySeconds = 0.0;
    };

    // used by the ad objects
    MainThreadQueue& queue() { return queue_; }
    Runtime& runtime() { return runtime_; }
    SandboxRandom& random() { return random_; }
    uint64_t nextId() { return nextId_++; }
    bool initializeCalled() const { return initializeCalled_; }
    /// Rolls the outcome of one load (always three draws).
    LoadOutcome rollLoad(AdFormat format);
    ResponseInfo makeResponseInfo(AdFormat format);
    AdValue paidValue(AdFormat format) const;
    double realNow() const { return runtime_.time().unscaledTime; }
    bool fullScreenShowing() const { return bool(showing_); }
    void beginShow(std::shared_ptr<SandboxFullScreenCore> ad);
    void endShow(const SandboxFullScreenCore* ad);
    void trace(const std::string& subject, const char* detail);
    void trace(AdFormat format, int slot, const char* detail);
    Rect layout(const SandboxBannerView& view) const;
    AdSize resolveSize(AdSize size) const;
    template <class T> std::shared_ptr<T> makeFullScreen();

    Runtime& runtime_;
    SandboxAdSettings settings_;
    SandboxRandom random_;
    MainThreadQueue queue_;
    AdClock clock_;
    std::unique_ptr<SandboxConsent> consent_;

    bool initializeCalled_ = false;
    bool initialized_ = false;
    Promise<InitializationStatus> initPromise_;
    Future<InitializationStatus> initFuture_;
    RequestConfiguration requestConfiguration_;
    bool raiseOnMainThread_ = true;
    bool iosAppPause_ = false;

    std::vector<std::weak_ptr<SandboxBannerView>> banners_;
    std::vector<std::weak_ptr<SandboxFullScreenCore>> fullScreenAds_;
    std::shared_ptr<SandboxFullScreenCore> showing_;

    std::vector<std::pair<int, AppStateListener>> appStateListeners_;
    int nextListenerId_ = 1;
    int runtimeListenerId_ = 0;

    uint64_t nextId_ = 1;
    uint64_t nextResponse_ = 1;
    std::array<int, 5> requestCounts_{};
};

} // namespace rc::ads
