/// Full-screen ads: interstitial, rewarded, rewarded interstitial and app-open ads
/// (made by the `MobileAds` factories).
///
/// One ad object serves one load and one show:
///     auto ad = ads.createInterstitialAd();
///     ad->load(unitId, {}).onCompletion([ad](const Future<ResponseInfo>& f) {
///         if (f.ok()) { /* keep `ad`, set its callbacks, show it later */ }
///     });
/// (The completion holds the ad alive while it loads; keep it afterwards, or it is destroyed.)
///
/// Calls and their errors (futures complete from the queue, never synchronously):
/// - `load`: `Uninitialized` before `MobileAds::initialize`, `InvalidRequest` for an empty
///   unit id, `LoadInProgress` while this object loads, `AdAlreadyUsed` once it has loaded
///   or shown; else the network's answer after its latency: success, `NoFill`,
///   `NetworkError`... After a failed load the same object may load again.
/// - `canShow()`: loaded, not shown yet, not destroyed, not expired (app-open ads expire
///   4 hours after loading by the SDK clock, `MobileAds::clock`).
/// - `show`: `NotReady` before the load completed, `AdAlreadyUsed` for a second show,
///   `Expired`, `AnotherAdShowing`, `AppNotInForeground`, `Destroyed`, or a network failure
///   (`InternalError`). Every show failure completes the show future with the error AND
///   raises `onFullScreenContentFailed`. A successful show completes the future when the ad
///   is on screen.
///
/// Callbacks (`setCallbacks` replaces the set) of a successful show, in this order:
/// `onFullScreenContentOpened`, `onImpression`, `onPaid`; then while on screen maybe
/// `onClicked`; rewarded kinds call the show's reward callback when the reward is earned;
/// last `onFullScreenContentClosed`. An ad closed before its reward was earned calls no
/// reward callback. Inside any callback the game may destroy this ad or start new loads.
///
/// Ownership: the game holds the ad (shared pointer). `destroy` (or dropping the last
/// pointer) ends a pending load with `Destroyed`, takes an ad that is on screen away
/// without further callbacks, and stops every callback; later calls are ignored or fail
/// with `Destroyed`. Main thread only.
#pragma once

#include "platform/ads/AdTypes.h"
#include "platform/core/Future.h"

#include <functional>
#include <string>

namespace rc::ads {

struct FullScreenAdCallbacks {
    std::function<void()> onFullScreenContentOpened;
    std::function<void()> onFullScreenContentClosed;
    std::function<void(const AdError&)> onFullScreenContentFailed;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
    std::function<void(const AdValue&)> onPaid;
};

/// Called when the user has earned the reward of a rewarded ad.
using RewardCallback = std::function<void(const RewardItem&)>;

/// What every full-screen kind shares.
class FullScreenAd {
  public:
    virtual ~FullScreenAd() = default;

    virtual AdFormat format() const = 0;
    virtual Future<ResponseInfo> load(const std::string& adUnitId, const AdRequest& request) = 0;
    virtual bool loaded() const = 0;
    virtual bool canShow() const = 0;
    virtual void setCallbacks(FullScreenAdCallbacks callbacks) = 0;
    /// The game's ad slot of this ad (our extension: the network shows it on its test card
    /// and in traces, and serves the same ads whatever it is); -1 until set.
    virtual void setSlot(int slot) = 0;
    virtual int slot() const = 0;
    virtual void destroy() = 0;
    virtual bool destroyed() const = 0;
    /// The unit id given to `load` (empty before).
    virtual const std::string& adUnitId() const = 0;
    /// Info of the completed load (empty before).
    virtual ResponseInfo responseInfo() const = 0;
};

class InterstitialAd : public FullScreenAd {
  public:
    virtual Future<void> show() = 0;
};

class AppOpenAd : public FullScreenAd {
  public:
    virtual Future<void> show() = 0;
};

class RewardedAd : public FullScreenAd {
  public:
    /// The reward this ad grants (known once loaded).
    virtual RewardItem rewardItem() const = 0;
    virtual Future<void> show(RewardCallback onUserEarnedReward) = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
  public:
    virtual RewardItem rewardItem() const = 0;
    virtual Future<void> show(RewardCallback onUserEarnedReward) = 0;
};

} // namespace rc::ads
