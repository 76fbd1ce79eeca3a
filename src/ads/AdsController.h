// AdsController: the ads facade, the one scene-surviving component through which
// the game asks for ads.
//
// Every request is fire-and-forget and does nothing when no ad unit of its kind
// is configured on the ad manager, so callers work the same against an empty
// ad manager. Callers reach the facade through `AdsController::Instance` and skip
// the request when it is empty (a scene started on its own has no facade):
//
//     if (AdsController* ads = AdsController::Instance.get()) ads->HideAllBanners();
//
// Lifecycle:
// - created: the first facade becomes `Instance` and its object (a root) survives
//   scene loads; a later one (a reloaded scene) destroys its own object and leaves
//   `Instance` alone. Either way the referenced ad manager gets `_TestMode`.
// - first run (the live facade only): hides the overlay canvas and its timer
//   panel; keeps the screen from sleeping.
// - destroyed (at quit, as the scene is torn down): gives the screen's sleep
//   setting back to the system.
//
// Countdowns (interstitial and rewarded "loading" requests): the overlay canvas and
// its timer panel come up, the background as asked, and the time scale is held at 0;
// the count shows whole seconds of real time from `_CountdownTime` down. An
// interstitial request that may show early checks after each second whether the ad
// has loaded. At the end the count shows "0", the timer panel goes, the time scale is
// set to 1 (whatever it was before) and the ad shows if it can; without an ad the
// canvas goes too (interstitials). Without an ads service in the program there is
// nothing to wait for: a countdown then ends at once, as with a count of 0. A facade
// whose countdown is cut short (its object deactivated or destroyed) sets the time
// scale back to 1, so the game is never left frozen. Countdowns never overlap: a request
// while one runs joins it (a rewarded one gets its outcome: the reward of the one ad
// shown, or `failed`), so the time scale is set back to 1 only when the count has ended.
// A rewarded request while a full-screen ad is on screen calls `failed` and leaves that ad
// alone. The skip of the next app-open attempt is the ad manager's, once an ad opened.
//
// Callbacks (`reward`, `failed`) may be empty. `failed` runs when no suitable ad
// is ready at show time; `reward` at most once per shown ad when it was earned.
//
// Scene contract: a root object carrying the facade; fields "TestMode" (bool),
// "_admobManager" (ref to an AdmobManager on the same object or below it) and
// "_LoadingAdStuff" ({"Canvas": ref, "_Timer_Panel": ref, "_BackGround": ref,
// "_CountdownTime": int seconds, "_CountdownDisplay": ref to a Text}). Bindable
// ops: every parameterless request below, and "HideBanner_Admob" /
// "DestroyBanner_Admob" with the slot as their integer argument.
#pragma once

#include "ads/AdmobManager.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rc {
class Object;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

/// The loading overlay shown during the countdown before a full-screen ad.
class _loadingAdStuff {
  public:
    rc::Handle<rc::Object> Canvas;       ///< the overlay's root
    rc::Handle<rc::Object> _Timer_Panel; ///< the countdown panel
    rc::Handle<rc::Object> _BackGround;  ///< the overlay background
    int32_t _CountdownTime = 5;          ///< whole seconds of real time
    rc::Handle<rc::Text> _CountdownDisplay;
};

class AdsController : public rc::Component {
  public:
    using Callback = std::function<void()>;

    /// The one live facade (empty when none exists or it was destroyed).
    static rc::Handle<AdsController> Instance;

    bool TestMode = true;
    rc::Handle<AdmobManager> _admobManager;
    _loadingAdStuff _LoadingAdStuff;

    // --- banners (slot 0 TopRight, 1 TopLeft, 2 MrectBottomLeft)
    void HideAllBanners();
    void ShowBanner_TopRight();
    void HideBanner_TopRight();
    void ShowBanner_TopLeft();
    void HideBanner_TopLeft();
    void ShowBanner_MrectBottomLeft();
    void HideBanner_MrectBottomLeft();
    void HideBanner_Admob(int index);
    void DestroyBanner_Admob(int index);

    // --- full-screen ads
    /// Countdown; shows the interstitial once loaded (at the earliest after 1 s).
    void ShowInterstitialAd_Admob();
    /// Countdown; always the full count.
    void ShowInterstitialAd_Loading_Admob();
    void ShowRewardedAd_Admob(Callback reward, Callback failed = {});
    void ShowRewardedAd_Loading_Admob(Callback reward, Callback failed = {});
    void ShowRewardedInterstitialAd_Admob(Callback reward, Callback failed = {});

    // --- test paths on slot 0 with Test_Reward as the reward
    void Test_ShowReward();
    void Test_ShowRewardLoading();
    void Test_ShowRewardInter();

    void onCreate() override;
    void onFirstRun() override;
    void onDisable() override;
    void onDestroy() override;

    static void describe(rc::TypeBuilder<AdsController>& t);

  private:
    void ShowBanner_Admob(int index);
    void ShowInterstitial_Loading(int index, bool showWhenLoaded, bool showbackGround, bool pauseTimeScale);
    void ShowRewardedAd(int index, Callback _reward, Callback _failed);
    void ShowRewarded_Loading(int index, Callback _reward, Callback _failed, bool showWhenLoaded,
                              bool showbackGround, bool pauseTimeScale);
    void ShowRewardedInterstitialAd(int index, Callback _reward, Callback _failed);
    void Test_Reward();
    /// Diagnostic hook: debug-level log line, or error-level when `errorLog`.
    void PrintStatus(const std::string& _string, bool errorLog);

    rc::Routine Countdown(int index, bool showWhenLoaded, bool showbackGround, bool pauseTimeScale);
    rc::Routine Countdown(int index, Callback _reward, Callback _failed, bool showWhenLoaded,
                          bool showbackGround, bool pauseTimeScale);
    /// The start of a countdown: overlay up, time scale held. Returns the count to run.
    float beginCountdown(bool showbackGround, bool pauseTimeScale);
    /// The end both countdowns share: "0", timer panel off, time scale 1.
    void endCountdown();
    void showCount(float count);
    /// Time scale back to 1 when countdowns were cut short.
    void abandonCountdowns();

    /// The ad manager, or nullptr (logged once) when the reference is missing.
    AdmobManager* manager();
    /// Whether this facade is the registered one (a duplicate does nothing).
    bool isInstance() const;

    /// Rewarded countdown requests that came while a countdown ran: they share its outcome.
    void failJoined();

    bool warnedNoManager_ = false;
    int runningCountdowns_ = 0;
    std::vector<std::pair<Callback, Callback>> joined_; ///< (reward, failed) of joined requests
};
