// AdmobManager: start-up, consent, SDK start, staggered first loads, diagnostics and
// scene fields. The other sections are in AdmobManager*.cpp.
#include "ads/AdmobManager.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

#include <limits>

std::optional<bool> AdmobManager::_isInitialized;

namespace {
constexpr int32_t kMegabytesPerGigabyte = 1024;
constexpr float kFirstLoadSpacingSeconds = 2.0f;

/// One id per unit entry: the sample id in test mode, else the entry's own id trimmed.
template <class Unit>
std::vector<std::string> unitIds(const std::vector<Unit>& units, bool testMode, const char* sampleId) {
    std::vector<std::string> ids;
    ids.reserve(units.size());
    for (const Unit& unit : units)
        ids.push_back(testMode ? std::string(sampleId) : trimmedUnitId(unit.ANDROID));
    return ids;
}
} // namespace

// ---------------------------------------------------------------- start-up

void AdmobManager::onFirstRun() {
    // A duplicate ad layer brought by a reloaded scene is on its way out: it starts nothing.
    if (object().isDestroying()) return;

    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    if (ads) {
        ads->setRaiseAdEventsOnMainThread(true);
        ads->setIosAppPauseOnBackground(true);
    }

    Start_Banner();
    Start_Interstitial();
    Start_Rewarded();
    Start_RewardedInterstitial();
    Start_AppOpen();
    tablesReady_ = true;

    startRoutine(StartSecond());

    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max() / kMegabytesPerGigabyte;
    if (minRamSize_GB > kLargest) {
        PrintStatus("minRamSize_GB " + std::to_string(minRamSize_GB) + " is too large; using " +
                        std::to_string(kLargest),
                    true);
        minRamSize_GB = kLargest;
    }
    minRamSize_GB *= kMegabytesPerGigabyte;
    deviceRam = static_cast<float>(runtime().device().memoryMegabytes());
    if (StopShowingAdsOnLowEndDevices && deviceRam < static_cast<float>(minRamSize_GB)) {
        lowRam = true;
        PrintStatus("Low RAM device (" + std::to_string(static_cast<int>(deviceRam)) + " MB, threshold " +
                        std::to_string(minRamSize_GB) + " MB): ads are off",
                    false);
        return;
    }

    if (!ads) {
        PrintStatus("No ads service in this program: ads are off", false);
        return;
    }
    Start_UserConsent();
}

void AdmobManager::Start_Banner() {
    _BannerAdId = unitIds(_BannerAdUnit, _TestMode, kSampleBannerId);
    const size_t n = _BannerAdId.size();
    _bannerViews.assign(n, nullptr);
    _bannerLoaded.assign(n, false);
    _bannerShowing.assign(n, false);
    _bannerShowingForAppOpen.assign(n, false);
}

void AdmobManager::Start_Interstitial() {
    InterstitialAdId = unitIds(_InterstitialAdUnit, _TestMode, kSampleInterstitialId);
    _interstitialAd.assign(InterstitialAdId.size(), nullptr);
}

void AdmobManager::Start_Rewarded() {
    RewardedAdId = unitIds(_RewardedAdUnit, _TestMode, kSampleRewardedId);
    _rewardedAd.assign(RewardedAdId.size(), nullptr);
}

void AdmobManager::Start_RewardedInterstitial() {
    RewardedInterstitialAdId = unitIds(_RewardedInterstitalAdUnit, _TestMode, kSampleRewardedInterstitialId);
    _rewardedIntertitialAd.assign(RewardedInterstitialAdId.size(), nullptr);
}

void AdmobManager::Start_AppOpen() {
    _AppOpenAdId = _TestMode ? std::string(kSampleAppOpenId) : trimmedUnitId(_AppOpenAdUnit.ANDROID);
}

rc::Routine AdmobManager::StartSecond() {
    co_await rc::WaitSeconds{static_cast<float>(SecondslimitToShowAppOpen)};
    CanShowAppopenAtStartup = false;
}

// ---------------------------------------------------------------- consent and SDK start

bool AdmobManager::canRequestAds() const {
    if (const ConsentController* consent = _consentController.get()) return consent->CanRequestAds();
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    return ads && ads->consent().canRequestAds();
}

void AdmobManager::Start_UserConsent() {
    if (canRequestAds()) InitializeGoogleMobileAds();
    InitializeGoogleMobileAdsConsent();
}

void AdmobManager::InitializeGoogleMobileAdsConsent() {
    ConsentController* consent = _consentController.get();
    if (!consent) {
        PrintStatus("AdmobManager on " + object().path() +
                        ": \"_consentController\" is not set; starting ads "
                        "without gathering consent",
                    true);
        InitializeGoogleMobileAds();
        return;
    }
    PrintStatus("Gathering consent.", false);
    consent->GatherConsent([self = handleAs<AdmobManager>()](const std::optional<std::string>& error) {
        AdmobManager* manager = self.get();
        if (!manager) return;
        if (error) manager->PrintStatus("Failed to gather consent: " + *error, true);
        manager->InitializeGoogleMobileAds();
    });
}

void AdmobManager::InitializeGoogleMobileAds() {
    if (_isInitialized.has_value()) return;
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    if (!ads) return;
    _isInitialized = false;

    if (!_TestMode && canRequestAds()) {
        rc::ads::RequestConfiguration configuration;
        configuration.tagForChildDirectedTreatment = rc::ads::RequestTag::False;
        configuration.tagForUnderAgeOfConsent = rc::ads::RequestTag::False;
        configuration.sameAppKeyEnabled = rc::ads::RequestTag::True;
        ads->setRequestConfiguration(configuration);
    }

    PrintStatus("Initializing Google Mobile Ads.", false);
    ads->initialize().onCompletion(
        [self = handleAs<AdmobManager>()](const rc::Future<rc::ads::InitializationStatus>& start) {
            if (!start.result()) {
                _isInitialized.reset();
                if (AdmobManager* manager = self.get())
                    manager->PrintStatus("Google Mobile Ads failed to start: " + start.errorMessage(), true);
                return;
            }
            _isInitialized = true;
            if (AdmobManager* manager = self.get()) manager->onSdkStarted();
        });
}

void AdmobManager::onSdkStarted() {
    PrintStatus("Google Mobile Ads started.", false);
    if (object().activeInHierarchy()) startRoutine(InitiliazeAdUnits());
    if (rc::ads::MobileAds* ads = rc::ads::MobileAds::current(); ads && !subscribedTo_) {
        subscribedTo_ = ads;
        appStateListener_ =
            ads->addAppStateListener([self = handleAs<AdmobManager>()](rc::ads::AppState state) {
                if (AdmobManager* manager = self.get()) manager->OnAppStateChanged(state);
            });
    }
    LoadAppOpenAd();
}

rc::Routine AdmobManager::InitiliazeAdUnits() {
    for (size_t i = 0; i < InterstitialAdId.size(); ++i) {
        RequestAndLoadInterstitialAd(static_cast<int32_t>(i));
        co_await rc::WaitSeconds{kFirstLoadSpacingSeconds};
    }
    for (size_t i = 0; i < RewardedAdId.size(); ++i) {
        RequestAndLoadRewardedAd(static_cast<int32_t>(i));
        co_await rc::WaitSeconds{kFirstLoadSpacingSeconds};
    }
    for (size_t i = 0; i < RewardedInterstitialAdId.size(); ++i) {
        RequestAndLoadRewarded_InterstitalAd(static_cast<int32_t>(i));
        co_await rc::WaitSeconds{kFirstLoadSpacingSeconds};
    }
    co_await rc::NextFrame{};
}

void AdmobManager::onDestroy() {
    // Withdraw from the backend only while it is still the live one (it may be gone).
    if (subscribedTo_ && rc::ads::MobileAds::current() == subscribedTo_)
        subscribedTo_->removeAppStateListener(appStateListener_);
    subscribedTo_ = nullptr;
    for (auto& view : _bannerViews)
        if (view) view->destroy();
    _bannerViews.clear();
    for (auto& ad : _interstitialAd)
        if (ad) ad->destroy();
    _interstitialAd.clear();
    for (auto& ad : _rewardedAd)
        if (ad) ad->destroy();
    _rewardedAd.clear();
    for (auto& ad : _rewardedIntertitialAd)
        if (ad) ad->destroy();
    _rewardedIntertitialAd.clear();
    if (_appOpenAd) _appOpenAd->destroy();
    _appOpenAd.reset();
}

// ---------------------------------------------------------------- diagnostics

void AdmobManager::PrintStatus(const std::string& _string, bool errorLog) {
    if (errorLog)
        rc::logError("AdmobManager: " + _string);
    else
        rc::logDebug("AdmobManager: " + _string);
}

// ---------------------------------------------------------------- scene fields

void AdmobManager::describe(rc::TypeBuilder<AdmobManager>& t) {
    t.field("_TestMode", &AdmobManager::_TestMode);
    t.field("StopShowingAdsOnLowEndDevices", &AdmobManager::StopShowingAdsOnLowEndDevices);
    t.field("minRamSize_GB", &AdmobManager::minRamSize_GB);
    t.field("_consentController", &AdmobManager::_consentController);
    t.custom("_BannerAdUnit", [](AdmobManager& m, const nlohmann::json& j, rc::LoadContext&) {
        return readBannerUnits(j, m._BannerAdUnit);
    });
    t.custom("_InterstitialAdUnit", [](AdmobManager& m, const nlohmann::json& j, rc::LoadContext&) {
        return readInterstitialUnits(j, m._InterstitialAdUnit);
    });
    t.custom("_RewardedAdUnit", [](AdmobManager& m, const nlohmann::json& j, rc::LoadContext&) {
        return readRewardedUnits(j, m._RewardedAdUnit);
    });
    t.custom("_RewardedInterstitalAdUnit", [](AdmobManager& m, const nlohmann::json& j, rc::LoadContext&) {
        return readRewardedInterstitialUnits(j, m._RewardedInterstitalAdUnit);
    });
    t.custom("_AppOpenAdUnit", [](AdmobManager& m, const nlohmann::json& j, rc::LoadContext&) {
        return readAppOpenUnit(j, m._AppOpenAdUnit);
    });
    t.field("SecondslimitToShowAppOpen", &AdmobManager::SecondslimitToShowAppOpen);
    t.field("canShowAppOpen", &AdmobManager::canShowAppOpen);
}
