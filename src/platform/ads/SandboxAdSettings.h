/// SandboxAdSettings: the tunables of the sandbox ad network (SandboxAdNetwork.h).
///
/// Plain data, loaded from the build settings (JSON content). Changing them on a running
/// network affects later requests, shows and forms, not those under way.
///
/// JSON: every key is optional (absent keys keep the defaults below); unknown keys and
/// out-of-range values are errors that name the key. The per-format keys ("fillRate",
/// "loadErrorRate", "showFailureRate", "loadLatencySeconds", "loadLatencyJitterSeconds",
/// "paidValueMicros", "lifetimeSeconds") at the top level apply to all five formats; the
/// object "formats" then overrides them per format ("banner", "interstitial", "rewarded",
/// "rewardedInterstitial", "appOpen"):
///     { "seed": 7, "fillRate": 0.9, "loadLatencySeconds": 1.5,
///       "formats": { "rewarded": { "fillRate": 0 } },
///       "region": "EEA", "consentFormAutoCloseSeconds": 0 }
/// "texts" holds the words of the test cards (SandboxAdTexts, by member name).
#pragma once

#include "platform/ads/AdTypes.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rc::ads {

/// How the network treats requests of one ad format.
struct SandboxFormatSettings {
    double fillRate = 1.0;           ///< share of requests that get an ad, [0, 1]
    double loadErrorRate = 0.0;      ///< share that fail with a network error, [0, 1] (decided before fill)
    double showFailureRate = 0.0;    ///< full-screen: share of shows that fail to open, [0, 1]
    double loadLatencySeconds = 0.5; ///< real seconds from request to answer, >= 0
    double loadLatencyJitterSeconds = 0.0; ///< plus a uniform extra in [0, this), real seconds
    int64_t paidValueMicros = 2500;        ///< paid value of one impression, micro-units
    double lifetimeSeconds = 0.0;          ///< a loaded ad expires this long after loading (0: never)
};

/// What the network's test cards say (drawn by the renderer's ad overlay). "{s}" stands for
/// a number of seconds, "{n}" and "{type}" for the reward's amount and type.
struct SandboxAdTexts {
    std::string testAd = "Test Ad";
    std::string slot = "slot";
    std::string banner = "Banner";
    std::string adaptiveBanner = "Adaptive banner";
    std::string mediumRectangle = "Medium rectangle";
    std::string interstitial = "Interstitial";
    std::string rewarded = "Rewarded";
    std::string rewardedInterstitial = "Rewarded interstitial";
    std::string appOpen = "App open";
    std::string rewardIn = "Reward in {s} s";
    std::string rewardEarned = "Reward earned: {n} {type}";
    std::string noRewardIfClosed = "Closing now gives no reward";
    std::string closesIn = "Closes by itself in {s} s";
    std::string consentTitle = "Ads and your data";
    std::string consentBody = "This test network asks, as a real consent form would, whether its ads may use "
                              "your data. Either choice lets the game go on.";
    std::string consentAccept = "Consent";
    std::string consentDecline = "Do not consent";
};

struct SandboxAdSettings {
    SandboxFormatSettings banner;
    SandboxFormatSettings interstitial{.paidValueMicros = 12000};
    SandboxFormatSettings rewarded{.paidValueMicros = 20000};
    SandboxFormatSettings rewardedInterstitial{.paidValueMicros = 18000};
    SandboxFormatSettings appOpen{.paidValueMicros = 8000, .lifetimeSeconds = 4.0 * 3600.0};

    uint32_t seed = 1;                ///< seeds every random outcome
    std::string currencyCode = "USD"; ///< currency of paid values
    AdValuePrecision precision = AdValuePrecision::Estimated;
    std::string adSourceName = "Sandbox Network";

    double initializeLatencySeconds = 0.1; ///< real seconds
    bool initializeFails = false;          ///< the start fails (no status) every time

    /// A shown full-screen ad closes by itself after this many real seconds (<= 0: it stays
    /// until `SandboxAdNetwork::closeFullScreenAd`, the test card's close button).
    double fullScreenAutoCloseSeconds = 5.0;
    /// A rewarded ad on screen this long (real seconds) has earned its reward.
    double rewardAfterSeconds = 4.0;
    std::string rewardType = "coins";
    int rewardAmount = 1;

    /// Where the device is, and the regions whose users must answer the consent form.
    std::string region = "OTHER";
    std::vector<std::string> consentFormRegions = {"EEA"};
    double consentLatencySeconds = 0.2;       ///< real seconds for an update and for loading a form
    double consentUpdateErrorRate = 0.0;      ///< [0, 1]
    double consentFormErrorRate = 0.0;        ///< [0, 1]
    double consentFormAutoCloseSeconds = 3.0; ///< the form answers itself (<= 0: waits for the user)

    /// The screen banners are laid out on, dp.
    int screenWidthDp = 640;
    int screenHeightDp = 360;

    SandboxAdTexts texts;

    SandboxFormatSettings& format(AdFormat f);
    const SandboxFormatSettings& format(AdFormat f) const;

    /// Overlays the keys of a JSON object onto `out` (see the header); on error `out` is
    /// left unchanged. `complete`: the text must also name every setting (each per-format
    /// key at the top or for every format, and every text of "texts"), as the game's own
    /// content file does; the first one missing is the error.
    static Status fromJson(std::string_view text, SandboxAdSettings& out, bool complete = false);
    static Status fromFile(const std::filesystem::path& file, SandboxAdSettings& out, bool complete = false);
};

} // namespace rc::ads
