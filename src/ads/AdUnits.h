// AdUnits: the editor entries of the ad manager's unit lists, one per ad slot.
//
// Each entry names the unit id per platform: `ANDROID` is the id this build uses
// (white space at both ends trimmed), `IOS` is kept for the phone build and never
// read here. Banner entries also carry the anchor and the size of the banner.
//
// Scene-file form of an entry (every key optional):
//     {"ANDROID": "ca-app-pub-...", "IOS": "", "_AdPosition": "TopRight", "adSize": "MediumRectangle"}
// `_AdPosition` is one of "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft",
// "BottomRight", "Center"; `adSize` one of the `BannerAdSize` names or its number.
#pragma once

#include "platform/ads/AdSize.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

/// The banner sizes an entry can ask for (stored as a 32-bit integer).
enum class BannerAdSize : int32_t {
    Banner = 0,          ///< 320 x 50 dp
    MediumRectangle = 1, ///< 300 x 250 dp
    IABBanner = 2,       ///< 468 x 60 dp
    Leaderboard = 3,     ///< 728 x 90 dp
    adaptiveSize = 4,    ///< anchored adaptive, full screen width, current orientation
};

class _bannerAd {
  public:
    std::string ANDROID;
    std::string IOS;
    rc::ads::AdPosition _AdPosition = rc::ads::AdPosition::Bottom;
    BannerAdSize adSize = BannerAdSize::Banner;
    /// The SDK size last derived from `adSize` (nothing before the first read of `_AdSize`).
    std::optional<rc::ads::AdSize> _adsize;

    /// Derives the SDK size from `adSize` on every read and keeps it in `_adsize`; for a
    /// value outside the enumeration it returns what `_adsize` already holds.
    std::optional<rc::ads::AdSize> _AdSize();
};

class _InterstitialAd {
  public:
    std::string ANDROID;
    std::string IOS;
};

class _RewardedAd {
  public:
    std::string ANDROID;
    std::string IOS;
};

class _RewardedInterstitalAd {
  public:
    std::string ANDROID;
    std::string IOS;
};

class _appOpen {
  public:
    std::string ANDROID;
    std::string IOS;
};

/// Scene-file readers of the entries and their lists (errors name the entry and key).
rc::Status readBannerUnits(const nlohmann::json& j, std::vector<_bannerAd>& out);
rc::Status readInterstitialUnits(const nlohmann::json& j, std::vector<_InterstitialAd>& out);
rc::Status readRewardedUnits(const nlohmann::json& j, std::vector<_RewardedAd>& out);
rc::Status readRewardedInterstitialUnits(const nlohmann::json& j, std::vector<_RewardedInterstitalAd>& out);
rc::Status readAppOpenUnit(const nlohmann::json& j, _appOpen& out);

/// `text` without white space at either end.
std::string trimmedUnitId(const std::string& text);
