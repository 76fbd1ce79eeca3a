/// MobileAds: the entry point of the mobile-ads SDK. The game reaches the live one through
/// `MobileAds::current()` (nullptr when the program runs without ads: skip the request).
///
/// - `initialize()`: starts the SDK and its adapters; completes with the start-up status,
///   or with an error and no status (the game may call it again later). Calling it again
///   while a start runs returns the same future; after a successful start it completes at
///   once with the same status. Ads load only after `initialize` was called.
/// - `setRequestConfiguration`: global settings every later request carries.
/// - `setRaiseAdEventsOnMainThread`, `setIosAppPauseOnBackground`: SDK options the game
///   sets at start; they are kept and reported back. Every backend here raises every event
///   on the main thread (from its queue) whatever the first says; the second is honoured on
///   iOS only, as on the phone.
/// - Factories: each returns a new ad object that the caller owns (see BannerView.h and
///   FullScreenAd.h for their lives and events).
/// - App-state notification: listeners hear `Background` / `Foreground` when the app
///   leaves or comes back, on the main thread from the queue, in the order it happened.
///   Listeners added inside a listener hear the next change.
/// - `consent()`: the consent service (ConsentInformation.h).
/// - `clock()`: the SDK's local time (AdClock.h).
///
/// A backend becomes `current()` when constructed and hands back to the previous one when
/// destroyed (backends nest like scopes, for tests). Main thread only.
#pragma once

#include "platform/ads/AdClock.h"
#include "platform/ads/AdSize.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/ConsentInformation.h"
#include "platform/ads/FullScreenAd.h"
#include "platform/ads/RequestConfiguration.h"
#include "platform/core/Future.h"

#include <functional>
#include <memory>
#include <string>

namespace rc::ads {

class MobileAds {
  public:
    using AppStateListener = std::function<void(AppState)>;

    virtual ~MobileAds();
    MobileAds(const MobileAds&) = delete;
    MobileAds& operator=(const MobileAds&) = delete;

    /// The live ads backend, or nullptr.
    static MobileAds* current();

    virtual Future<InitializationStatus> initialize() = 0;
    /// Whether a start has completed successfully.
    virtual bool initialized() const = 0;

    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual RequestConfiguration requestConfiguration() const = 0;

    virtual void setRaiseAdEventsOnMainThread(bool onMainThread) = 0;
    virtual bool raiseAdEventsOnMainThread() const = 0;
    virtual void setIosAppPauseOnBackground(bool pause) = 0;
    virtual bool iosAppPauseOnBackground() const = 0;

    virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitialAd() = 0;
    virtual std::shared_ptr<RewardedAd> createRewardedAd() = 0;
    virtual std::shared_ptr<RewardedInterstitialAd> createRewardedInterstitialAd() = 0;
    virtual std::shared_ptr<AppOpenAd> createAppOpenAd() = 0;

    /// Returns an id for `removeAppStateListener`.
    virtual int addAppStateListener(AppStateListener listener) = 0;
    virtual void removeAppStateListener(int id) = 0;

    virtual ConsentInformation& consent() = 0;
    virtual AdClock& clock() = 0;

  protected:
    MobileAds();

  private:
    MobileAds* previous_ = nullptr;
};

} // namespace rc::ads
