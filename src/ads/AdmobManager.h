// AdmobManager: the ad manager behind the ads facade, which owns every ad object
// of the game per format and per ad slot.
//
// For now it holds only the editor-set unit lists (empty by default) and the two
// flags the facade writes; an ad slot i of a format is entry i of its unit list.
// It does not talk to an ad network yet: no ad ever loads, so with empty lists
// every facade request ends quietly.
//
// Lifetime: lives on the facade's scene-surviving object (or below it), as long
// as the facade. The facade sets `_TestMode` when the facade is created, before
// this component first runs.
//
// Scene contract: fields "_TestMode", "canShowAppOpen"; the unit lists are not
// read from scene files yet.
#pragma once

#include "platform/core/Component.h"

#include <string>
#include <vector>

namespace rc {
template <class T> class TypeBuilder;
}

/// Editor entries of the unit lists: the unit id per platform (IOS is never read).
class _bannerAd {
  public:
    std::string ANDROID;
    std::string IOS;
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

class AdmobManager : public rc::Component {
  public:
    bool _TestMode = true;
    /// Cleared by the facade when it shows a full-screen ad (one app-open attempt is skipped).
    bool canShowAppOpen = true;

    std::vector<_bannerAd> _BannerAdUnit;
    std::vector<_InterstitialAd> _InterstitialAdUnit;
    std::vector<_RewardedAd> _RewardedAdUnit;
    std::vector<_RewardedInterstitalAd> _RewardedInterstitalAdUnit;

    static void describe(rc::TypeBuilder<AdmobManager>& t);
};
