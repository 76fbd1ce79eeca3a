/// AdTypes: the plain values the mobile-ads interfaces pass around (errors, paid values,
/// rewards, requests, response info, start-up status, the app state).
///
/// Units: money values are micro-units of the currency (1 USD = 1'000'000), as a
/// 64-bit integer; durations are seconds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rc::ads {

/// Error codes of ad calls; a future's `error()` holds one of these as an int.
enum class AdErrorCode : int {
    None = 0,
    InternalError = 1,     ///< the network failed to process the request or to show the ad
    InvalidRequest = 2,    ///< e.g. an empty ad unit id
    NetworkError = 3,      ///< the request did not reach the network
    NoFill = 4,            ///< the request succeeded but no ad was available
    Uninitialized = 5,     ///< MobileAds::initialize was not called
    LoadInProgress = 6,    ///< this ad object is already loading
    AdAlreadyUsed = 7,     ///< this ad object was already loaded or shown (one load, one show)
    NotReady = 8,          ///< show asked before the ad finished loading
    Expired = 9,           ///< the loaded ad is too old to show
    Destroyed = 10,        ///< the ad object was destroyed
    AnotherAdShowing = 11, ///< a full-screen ad is already on screen
    AppNotInForeground = 12,
};

const char* adErrorCodeName(AdErrorCode code);

/// What the network says about one served (or failed) request.
struct ResponseInfo {
    std::string responseId;   ///< unique per response
    std::string adSourceName; ///< the ad source that served it (a mediation network's name)
    std::string adapterClassName;
};

struct AdError {
    AdErrorCode code = AdErrorCode::None;
    std::string domain; ///< who raised it ("rc.sandbox" in the sandbox)
    std::string message;
    ResponseInfo responseInfo;
};

/// How exact a paid value is.
enum class AdValuePrecision { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };

/// The value of one paid event (an impression that earned money).
struct AdValue {
    int64_t valueMicros = 0;  ///< micro-units of `currencyCode`
    std::string currencyCode; ///< ISO 4217, e.g. "USD"
    AdValuePrecision precision = AdValuePrecision::Unknown;
};

/// The reward a rewarded ad grants when watched.
struct RewardItem {
    std::string type;
    int amount = 0;
};

/// One ad request. The game sends empty ones; the fields are for targeting.
struct AdRequest {
    std::vector<std::string> keywords;
    std::string contentUrl;
};

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* adFormatName(AdFormat format);

/// The app as the ads SDK sees it: in the background or back in the foreground.
enum class AppState { Background, Foreground };

/// Start-up status of one mediation adapter.
struct AdapterStatus {
    bool ready = false;
    std::string description;
    double latencySeconds = 0.0; ///< how long its start took
};

/// What `MobileAds::initialize` completes with: every adapter by class name.
struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;
};

} // namespace rc::ads
