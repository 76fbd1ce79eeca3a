// AdmobManager: start-up, consent, SDK start, staggered first loads, diagnostics and
// scene fields. The other sections are in AdmobManager*.cpp.
#include "ads/AdmobManager.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

#include <algorithm>
#include <limits>

// Being static, this outlives a single manager: the SDK's completion can still record the outcome
// after the manager that asked for the start is gone.
std::optional<bool> AdmobManager::_isInitialized;

namespace {
constexpr int32_t kMegabytesPerGigabyte = 1024;
constexpr float kFirstLoadSpacingSeconds = 2.0f;

/// One id per unit entry: the sample id in test mode, else the entry's own id trimmed.
template <class Unit>
std::vector<std::string> unitIds(const std::vector<Unit>& units, bool testMode, const char* sampleId) {
    std::vector<std::string> ids;
    ids.reserve(units.size());
    // A blank entry still yields an id, an empty one. Dropping it would shift the later ids away
    // from their slots.
    for (const Unit& unit : units)
        ids.push_back(testMode ? std::string(sampleId) : trimmedUnitId(unit.ANDROID));
    return ids;
}
} // namespace

// ---------------------------------------------------------------- start-up

void AdmobManager::onFirstRun() {
    // A duplicate ad layer brought by a reloaded scene is on its way out: it starts nothing.
    if (object().isDestroying()) return;

    // May be null. The tables are built regardless, so the pointer is tested again before consent
    // is started.
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    if (ads) {
        ads->setRaiseAdEventsOnMainThread(true);
        ads->setIosAppPauseOnBackground(true);
    }

    // The tables must be complete before `tablesReady_` is set and before `Start_UserConsent`,
    // which can start the SDK at once. They are also built ahead of the low-RAM return, so the
    // slot arrays have their sizes even when ads are off.
    Start_Banner();
    Start_Interstitial();
    Start_Rewarded();
    Start_RewardedInterstitial();
    Start_AppOpen();
    tablesReady_ = true;

    // Started ahead of the gates below, so the start-up window closes whichever way this method
    // returns.
    startRoutine(StartSecond());

    // Guards the multiplication below against overflow: 2147483647 / 1024 gives 2097151, and
    // 2097151 * 1024 = 2147482624 still fits in 32 bits.
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max() / kMegabytesPerGigabyte;
    if (minRamSize_GB > kLargest) {
        PrintStatus("minRamSize_GB " + std::to_string(minRamSize_GB) + " is too large; using " +
                        std::to_string(kLargest),
                    true);
        minRamSize_GB = kLargest;
    }
    // The field changes its unit here, 2 becoming 2048, so a second pass through this line would
    // scale it again.
    minRamSize_GB *= kMegabytesPerGigabyte;
    deviceRam = static_cast<float>(runtime().device().memoryMegabytes());
    // The comparison is strict. With a setting of 2, a device reporting 2000 MB loses ads, while
    // one reporting exactly 2048 keeps them.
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

// The seven banner arrays get the same length, so an index checked against one of them fits the
// others. `assign` also overwrites old contents, where `resize` would keep them.
void AdmobManager::Start_Banner() {
    _BannerAdId = unitIds(_BannerAdUnit, _TestMode, kSampleBannerId);
    const size_t n = _BannerAdId.size();
    _bannerViews.assign(n, nullptr);
    _bannerLoaded.assign(n, false);
    _bannerShowing.assign(n, false);
    _bannerShowingForAppOpen.assign(n, false);
    bannerFailures_.assign(n, 0);
    bannerRetryAt_.assign(n, 0.0);
    bannerFailed_.assign(n, false);
}

// Ads and their load records are sized from the id table, so slot i means the same unit in all
// three; the two rewarded formats follow the same pattern.
void AdmobManager::Start_Interstitial() {
    InterstitialAdId = unitIds(_InterstitialAdUnit, _TestMode, kSampleInterstitialId);
    _interstitialAd.assign(InterstitialAdId.size(), nullptr);
    interstitialLoads.assign(InterstitialAdId.size(), SlotLoad{});
}

void AdmobManager::Start_Rewarded() {
    RewardedAdId = unitIds(_RewardedAdUnit, _TestMode, kSampleRewardedId);
    _rewardedAd.assign(RewardedAdId.size(), nullptr);
    rewardedLoads.assign(RewardedAdId.size(), SlotLoad{});
}

void AdmobManager::Start_RewardedInterstitial() {
    RewardedInterstitialAdId = unitIds(_RewardedInterstitalAdUnit, _TestMode, kSampleRewardedInterstitialId);
    _rewardedIntertitialAd.assign(RewardedInterstitialAdId.size(), nullptr);
    rewardedInterstitialLoads.assign(RewardedInterstitialAdId.size(), SlotLoad{});
}

// This format has a single ad, so it needs one id and no slot arrays.
void AdmobManager::Start_AppOpen() {
    _AppOpenAdId = _TestMode ? std::string(kSampleAppOpenId) : trimmedUnitId(_AppOpenAdUnit.ANDROID);
}

rc::Routine AdmobManager::StartSecond() {
    co_await rc::WaitSeconds{static_cast<float>(SecondslimitToShowAppOpen)};
    CanShowAppopenAtStartup = false;
}

// ---------------------------------------------------------------- consent and SDK start

bool AdmobManager::canRequestAds() const {
    // A consent controller set in the scene has the final say. The SDK's own consent service is
    // asked only when the handle is empty, and with no backend either the answer is no.
    if (const ConsentController* consent = _consentController.get()) return consent->CanRequestAds();
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    return ads && ads->consent().canRequestAds();
}

void AdmobManager::Start_UserConsent() {
    // Order matters: a remembered consent starts the SDK without waiting for the gathering below,
    // whose completion asks for the start again and is turned away by `_isInitialized`.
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
    // The completion may come after this component is gone, so it holds a handle rather than
    // `this` and gives up when the handle is empty. An error is logged, and the start is still
    // requested afterwards.
    consent->GatherConsent([self = handleAs<AdmobManager>()](const std::optional<std::string>& error) {
        AdmobManager* manager = self.get();
        if (!manager) return;
        if (error) manager->PrintStatus("Failed to gather consent: " + *error, true);
        manager->InitializeGoogleMobileAds();
    });
}

void AdmobManager::InitializeGoogleMobileAds() {
    // Both false and true count as a value, so a call made during a pending start is turned away
    // just like one made after it.
    if (_isInitialized.has_value()) return;
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    // Tested before the flag is written: with no backend the flag stays empty, and a later call
    // can still start the SDK.
    if (!ads) return;
    _isInitialized = false;

    // Applied before `initialize`, so the tags are in place when the SDK starts. In test mode the
    // configuration is left untouched.
    if (!_TestMode && canRequestAds()) {
        rc::ads::RequestConfiguration configuration;
        configuration.tagForChildDirectedTreatment = rc::ads::RequestTag::False;
        configuration.tagForUnderAgeOfConsent = rc::ads::RequestTag::False;
        configuration.sameAppKeyEnabled = rc::ads::RequestTag::True;
        ads->setRequestConfiguration(configuration);
    }

    PrintStatus("Initializing Google Mobile Ads.", false);
    ads->initialize().onCompletion([self = handleAs<AdmobManager>()](
                                       const rc::Future<rc::ads::InitializationStatus>& start) {
        if (!start.result()) {
            // Reopens the guard at the top of `InitializeGoogleMobileAds`; without this the retry
            // would return at once. It happens even if the manager is gone, since the flag is
            // shared.
            _isInitialized.reset();
            if (AdmobManager* manager = self.get()) {
                manager->PrintStatus("Google Mobile Ads failed to start: " + start.errorMessage(), false);
                // Tried again after the back-off, so ads come back once the service answers.
                if (manager->object().activeInHierarchy())
                    manager->startRoutine(manager->RetryStart(retryDelaySeconds(++manager->startFailures_)));
            }
            return;
        }
        // Set before `onSdkStarted`, so requests made from there already see a started SDK.
        _isInitialized = true;
        if (AdmobManager* manager = self.get()) manager->onSdkStarted();
    });
}

void AdmobManager::onSdkStarted() {
    PrintStatus("Google Mobile Ads started.", false);
    // An inactive object gets no staggered loads, but the subscription, the app-open load and the
    // waiting requests below still go ahead.
    if (object().activeInHierarchy()) startRoutine(InitiliazeAdUnits());
    // `subscribedTo_` prevents a second subscription and remembers which backend `onDestroy` has
    // to withdraw from.
    if (rc::ads::MobileAds* ads = rc::ads::MobileAds::current(); ads && !subscribedTo_) {
        subscribedTo_ = ads;
        appStateListener_ =
            ads->addAppStateListener([self = handleAs<AdmobManager>()](rc::ads::AppState state) {
                if (AdmobManager* manager = self.get()) manager->OnAppStateChanged(state);
            });
    }
    LoadAppOpenAd();
    // What was asked for while the start was pending runs now.
    for (rc::ads::AdFormat format : {rc::ads::AdFormat::Interstitial, rc::ads::AdFormat::Rewarded,
                                     rc::ads::AdFormat::RewardedInterstitial}) {
        // `loadsOf` returns null only for formats that are not in this list, so the result can be
        // dereferenced.
        std::vector<SlotLoad>& loads = *loadsOf(format);
        for (size_t i = 0; i < loads.size(); ++i)
            if (loads[i].waitsForStart) requestLoad(format, static_cast<int32_t>(i));
    }
    // Picks up banners that the game wants on screen but that have no view yet; slots with a view
    // are left alone.
    for (size_t i = 0; i < _bannerShowing.size(); ++i)
        if (_bannerShowing[i] && !_bannerViews[i]) LoadAndShow_BannerAd(static_cast<int32_t>(i));
}

rc::Routine AdmobManager::InitiliazeAdUnits() {
    // A slot that already holds an ad or is loading (asked for while the start was pending)
    // is left as it is.
    auto idle = [](const auto& ads, const std::vector<SlotLoad>& loads, size_t i) {
        // The bounds are tested against the ad array as well, because `onDestroy` empties the ad
        // arrays but not the id lists that drive these loops.
        return i < ads.size() && i < loads.size() && !ads[i] && !loads[i].loading;
    };
    for (size_t i = 0; i < InterstitialAdId.size(); ++i) {
        // A skipped slot costs no wait. With two idle interstitial slots the requests go out at 0
        // s and 2 s, and the first idle rewarded slot follows at 4 s. Idleness is judged when the
        // slot's turn comes, not when the routine starts.
        if (!idle(_interstitialAd, interstitialLoads, i)) continue;
        RequestAndLoadInterstitialAd(static_cast<int32_t>(i));
        co_await rc::WaitSeconds{kFirstLoadSpacingSeconds};
    }
    for (size_t i = 0; i < RewardedAdId.size(); ++i) {
        if (!idle(_rewardedAd, rewardedLoads, i)) continue;
        RequestAndLoadRewardedAd(static_cast<int32_t>(i));
        co_await rc::WaitSeconds{kFirstLoadSpacingSeconds};
    }
    for (size_t i = 0; i < RewardedInterstitialAdId.size(); ++i) {
        if (!idle(_rewardedIntertitialAd, rewardedInterstitialLoads, i)) continue;
        RequestAndLoadRewarded_InterstitalAd(static_cast<int32_t>(i));
        co_await rc::WaitSeconds{kFirstLoadSpacingSeconds};
    }
    co_await rc::NextFrame{};
}

// ---------------------------------------------------------------- reloads after failures

double AdmobManager::retryDelaySeconds(int failures) {
    // One failure gives 4 s, two give 8 s, three 16 s and five 64 s. The loop stops at the cap, so
    // a long run of failures costs no extra turns, and a count of zero also gives 4 s.
    double delay = kRetryFirstSeconds;
    for (int i = 1; i < failures && delay < kRetryMaxSeconds; ++i)
        delay *= 2.0;
    return std::min(delay, kRetryMaxSeconds);
}

double AdmobManager::realNow() const {
    // Unscaled time keeps back-off moments independent of the game's time scale, so slowing or
    // pausing the game that way does not stretch them.
    return runtime().time().unscaledTime;
}

std::vector<AdmobManager::SlotLoad>* AdmobManager::loadsOf(rc::ads::AdFormat format) {
    switch (format) {
    case rc::ads::AdFormat::Interstitial:
        return &interstitialLoads;
    case rc::ads::AdFormat::Rewarded:
        return &rewardedLoads;
    case rc::ads::AdFormat::RewardedInterstitial:
        return &rewardedInterstitialLoads;
    // These two formats keep no `SlotLoad` records, so callers that accept any format must test
    // for null, as `loadFailed` does.
    case rc::ads::AdFormat::Banner:
    case rc::ads::AdFormat::AppOpen:
        break;
    }
    return nullptr;
}

// At most one condition holds; for banner and app-open formats the call does nothing.
void AdmobManager::requestLoad(rc::ads::AdFormat format, int32_t index) {
    if (format == rc::ads::AdFormat::Interstitial) RequestAndLoadInterstitialAd(index);
    if (format == rc::ads::AdFormat::Rewarded) RequestAndLoadRewardedAd(index);
    if (format == rc::ads::AdFormat::RewardedInterstitial) RequestAndLoadRewarded_InterstitalAd(index);
}

void AdmobManager::loadFailed(rc::ads::AdFormat format, int32_t index) {
    std::vector<SlotLoad>* loads = loadsOf(format);
    if (!loads || index < 0 || static_cast<size_t>(index) >= loads->size()) return;
    SlotLoad& load = (*loads)[static_cast<size_t>(index)];
    // Counted before the early return, so a failure that schedules nothing still lengthens the
    // next back-off.
    ++load.failures;
    // One waiting retry per slot is enough; a second failure during the wait must not start a
    // parallel routine.
    if (load.retryPending || !object().activeInHierarchy()) return;
    load.retryPending = true;
    const double delay = retryDelaySeconds(load.failures);
    PrintStatus(std::string(rc::ads::adFormatName(format)) + " slot " + std::to_string(index) +
                    " loads again in " + std::to_string(static_cast<int>(delay)) + " s",
                false);
    startRoutine(RetryLoad(delay, format, index));
}

rc::Routine AdmobManager::RetryLoad(double seconds, rc::ads::AdFormat format, int32_t index) {
    // Waits in real time, matching the delay computed by `loadFailed`. The slot's state can change
    // meanwhile, so it is read afresh below.
    co_await rc::WaitRealSeconds{static_cast<float>(seconds)};
    std::vector<SlotLoad>& loads = *loadsOf(format);
    if (static_cast<size_t>(index) >= loads.size()) co_return;
    // Cleared before the new request: if that load fails too, `loadFailed` must find the flag
    // down, or the chain of retries would end here.
    loads[static_cast<size_t>(index)].retryPending = false;
    const SlotLoad& load = loads[static_cast<size_t>(index)];
    bool holds = false;
    if (format == rc::ads::AdFormat::Interstitial) holds = bool(_interstitialAd[static_cast<size_t>(index)]);
    if (format == rc::ads::AdFormat::Rewarded) holds = bool(_rewardedAd[static_cast<size_t>(index)]);
    if (format == rc::ads::AdFormat::RewardedInterstitial)
        holds = bool(_rewardedIntertitialAd[static_cast<size_t>(index)]);
    // During the wait another request may have filled the slot or begun loading, or its ad may be
    // on screen. The retry is then dropped, as the slot no longer needs it.
    if (!holds && !load.loading && !load.showing) requestLoad(format, index);
}

rc::Routine AdmobManager::RetryStart(double seconds) {
    co_await rc::WaitRealSeconds{static_cast<float>(seconds)};
    // The failed start emptied `_isInitialized`, so this call gets through. If another caller has
    // begun a start during the wait, it returns without effect.
    InitializeGoogleMobileAds();
}

bool AdmobManager::fullScreenShowing() const {
    // The app-open ad has no slot record, so its state lives in a flag of its own.
    if (appOpenShowing_) return true;
    // The list holds pointers because a braced list of the vectors themselves would copy all
    // three.
    for (const auto* loads : {&interstitialLoads, &rewardedLoads, &rewardedInterstitialLoads})
        for (const SlotLoad& load : *loads)
            if (load.showing) return true;
    return false;
}

void AdmobManager::onDestroy() {
    // Withdraw from the backend only while it is still the live one (it may be gone).
    if (subscribedTo_ && rc::ads::MobileAds::current() == subscribedTo_)
        subscribedTo_->removeAppStateListener(appStateListener_);
    // Forgotten whether or not the handler was withdrawn, since the pointer may refer to a backend
    // that no longer exists.
    subscribedTo_ = nullptr;
    // Ads are destroyed explicitly before their pointers are released, because another holder of a
    // shared pointer could otherwise keep one alive. Slots without an ad are null and are skipped.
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
    // The app-open ad is a single pointer, so `reset` does what `clear` does for the slot arrays.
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
    // The strings are the names used in scene files and repeat the members' spelling exactly.
    // Renaming a member must leave its string alone, or existing scenes would no longer match.
    t.field("_TestMode", &AdmobManager::_TestMode);
    t.field("StopShowingAdsOnLowEndDevices", &AdmobManager::StopShowingAdsOnLowEndDevices);
    t.field("minRamSize_GB", &AdmobManager::minRamSize_GB);
    t.field("_consentController", &AdmobManager::_consentController);
    // The unit lists need custom readers because their entries are objects with keys of their own.
    // The reader's `Status` is handed back unchanged, so its message keeps the index and key of
    // the bad entry.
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
    // Takes one object rather than an array, so an error here names the key without an index.
    t.custom("_AppOpenAdUnit", [](AdmobManager& m, const nlohmann::json& j, rc::LoadContext&) {
        return readAppOpenUnit(j, m._AppOpenAdUnit);
    });
    t.field("SecondslimitToShowAppOpen", &AdmobManager::SecondslimitToShowAppOpen);
    t.field("canShowAppOpen", &AdmobManager::canShowAppOpen);
}
