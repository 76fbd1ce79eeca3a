#include "ads/AdsController.h"

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

#include <cstddef>

rc::Handle<AdsController> AdsController::Instance;

namespace {
constexpr int kTopRight = 0;
constexpr int kTopLeft = 1;
constexpr int kMrectBottomLeft = 2;

template <class List> bool hasSlot(const List& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}
} // namespace

// --- lifecycle

void AdsController::onCreate() {
    if (Instance.empty()) {
        Instance = handleAs<AdsController>();
        scene().keepAcrossLoads(object());
    } else if (Instance.get() != this) {
        // A reloaded scene brought its own copy: the first facade stays in charge.
        scene().destroy(object());
    }
    if (AdmobManager* m = _admobManager.get()) m->_TestMode = TestMode;
}

void AdsController::onFirstRun() {
    if (!isInstance()) return;
    if (rc::Object* canvas = _LoadingAdStuff.Canvas.get()) canvas->setActive(false);
    if (rc::Object* timer = _LoadingAdStuff._Timer_Panel.get()) timer->setActive(false);
    runtime().device().setScreenSleepTimeout(rc::Device::kNeverSleep);
}

void AdsController::onDestroy() {
    if (!isInstance()) return;
    runtime().device().setScreenSleepTimeout(rc::Device::kSystemSetting);
    Instance.reset();
}

bool AdsController::isInstance() const {
    return Instance.get() == this;
}

AdmobManager* AdsController::manager() {
    AdmobManager* m = _admobManager.get();
    if (!m && !warnedNoManager_) {
        warnedNoManager_ = true;
        rc::logWarning("AdsController on " + object().path() + " has no ad manager: ad requests do nothing");
    }
    return m;
}

void AdsController::PrintStatus(const std::string& /*_string*/, bool /*errorLog*/) {}

// --- banners

void AdsController::HideAllBanners() {
    AdmobManager* m = manager();
    if (!m) return;
    for (size_t i = 0; i < m->_BannerAdUnit.size(); ++i)
        HideBanner_Admob(static_cast<int>(i));
}

void AdsController::ShowBanner_TopRight() {
    ShowBanner_Admob(kTopRight);
}
void AdsController::HideBanner_TopRight() {
    HideBanner_Admob(kTopRight);
}
void AdsController::ShowBanner_TopLeft() {
    ShowBanner_Admob(kTopLeft);
}
void AdsController::HideBanner_TopLeft() {
    HideBanner_Admob(kTopLeft);
}
void AdsController::ShowBanner_MrectBottomLeft() {
    ShowBanner_Admob(kMrectBottomLeft);
}
void AdsController::HideBanner_MrectBottomLeft() {
    HideBanner_Admob(kMrectBottomLeft);
}

void AdsController::ShowBanner_Admob(int index) {
    AdmobManager* m = manager();
    if (!m || !hasSlot(m->_BannerAdUnit, index)) return;
    PrintStatus("ShowBanner_Admob: the ad manager cannot show banners yet", false);
}

void AdsController::HideBanner_Admob(int index) {
    AdmobManager* m = manager();
    if (!m || !hasSlot(m->_BannerAdUnit, index)) return;
    PrintStatus("HideBanner_Admob: the ad manager holds no banner views yet", false);
}

void AdsController::DestroyBanner_Admob(int index) {
    AdmobManager* m = manager();
    if (!m || !hasSlot(m->_BannerAdUnit, index)) return;
    PrintStatus("DestroyBanner_Admob: the ad manager holds no banner views yet", false);
}

// --- full-screen ads

void AdsController::ShowInterstitialAd_Admob() {
    ShowInterstitial_Loading(0, true, true, true);
}
void AdsController::ShowInterstitialAd_Loading_Admob() {
    ShowInterstitial_Loading(0, false, true, true);
}

void AdsController::ShowRewardedAd_Admob(Callback reward, Callback failed) {
    ShowRewardedAd(0, std::move(reward), std::move(failed));
}

void AdsController::ShowRewardedAd_Loading_Admob(Callback reward, Callback failed) {
    ShowRewarded_Loading(0, std::move(reward), std::move(failed), false, true, true);
}

void AdsController::ShowRewardedInterstitialAd_Admob(Callback reward, Callback failed) {
    ShowRewardedInterstitialAd(0, std::move(reward), std::move(failed));
}

void AdsController::ShowInterstitial_Loading(int index, bool /*showWhenLoaded*/, bool /*showbackGround*/,
                                             bool /*pauseTimeScale*/) {
    AdmobManager* m = manager();
    if (!m || m->_InterstitialAdUnit.empty()) return;
    if (!warnedNotConnected_) {
        warnedNotConnected_ = true;
        rc::logWarning("AdsController: interstitial units are set but ads cannot load yet; request " +
                       std::to_string(index) + " ignored");
    }
}

void AdsController::ShowRewardedAd(int index, Callback _reward, Callback _failed) {
    (void)_reward; // only a shown ad can earn it, and no ad loads yet
    AdmobManager* m = manager();
    if (!m || m->_RewardedAdUnit.empty()) return;
    // No slot holds a loaded ad of either kind, so this is the "none ready" path.
    if (_failed) _failed();
    PrintStatus("ShowRewardedAd: no rewarded ad ready in slot " + std::to_string(index), false);
}

void AdsController::ShowRewarded_Loading(int index, Callback _reward, Callback _failed,
                                         bool /*showWhenLoaded*/, bool /*showbackGround*/,
                                         bool /*pauseTimeScale*/) {
    (void)_reward;
    (void)_failed;
    AdmobManager* m = manager();
    if (!m || m->_RewardedAdUnit.empty()) return;
    if (!warnedNotConnected_) {
        warnedNotConnected_ = true;
        rc::logWarning("AdsController: rewarded units are set but ads cannot load yet; request " +
                       std::to_string(index) + " ignored");
    }
}

void AdsController::ShowRewardedInterstitialAd(int index, Callback _reward, Callback _failed) {
    (void)_reward;
    AdmobManager* m = manager();
    if (!m || m->_RewardedInterstitalAdUnit.empty()) return;
    if (_failed) _failed();
    PrintStatus("ShowRewardedInterstitialAd: no ad ready in slot " + std::to_string(index), false);
}

// --- test paths

void AdsController::Test_ShowReward() {
    ShowRewardedAd_Admob([h = handleAs<AdsController>()] {
        if (AdsController* self = h.get()) self->Test_Reward();
    });
}

void AdsController::Test_ShowRewardLoading() {
    ShowRewardedAd_Loading_Admob([h = handleAs<AdsController>()] {
        if (AdsController* self = h.get()) self->Test_Reward();
    });
}

void AdsController::Test_ShowRewardInter() {
    ShowRewardedInterstitialAd_Admob([h = handleAs<AdsController>()] {
        if (AdsController* self = h.get()) self->Test_Reward();
    });
}

void AdsController::Test_Reward() {
    PrintStatus("Test_Reward: reward earned", false);
}

// --- scene files

namespace {
rc::Status readLoadingAdStuff(AdsController& c, const nlohmann::json& j, rc::LoadContext& ctx) {
    if (!j.is_object()) return rc::detail::typeError("an object", j);
    _loadingAdStuff& s = c._LoadingAdStuff;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        rc::Status st;
        if (key == "Canvas")
            st = rc::FieldCodec<rc::Handle<rc::Object>>::read(*it, s.Canvas, ctx);
        else if (key == "_Timer_Panel")
            st = rc::FieldCodec<rc::Handle<rc::Object>>::read(*it, s._Timer_Panel, ctx);
        else if (key == "_BackGround")
            st = rc::FieldCodec<rc::Handle<rc::Object>>::read(*it, s._BackGround, ctx);
        else if (key == "_CountdownTime")
            st = rc::FieldCodec<int>::read(*it, s._CountdownTime, ctx);
        else if (key == "_CountdownDisplay")
            st = rc::FieldCodec<rc::Handle<rc::Text>>::read(*it, s._CountdownDisplay, ctx);
        else
            return rc::Status::failure("unknown field \"" + key + "\" of _LoadingAdStuff");
        if (!st) return rc::Status::failure(key + ": " + st.error);
    }
    return {};
}
} // namespace

void AdsController::describe(rc::TypeBuilder<AdsController>& t) {
    t.field("TestMode", &AdsController::TestMode);
    t.field("_admobManager", &AdsController::_admobManager);
    t.custom("_LoadingAdStuff", readLoadingAdStuff);
    t.op("HideAllBanners", &AdsController::HideAllBanners);
    t.op("ShowBanner_TopRight", &AdsController::ShowBanner_TopRight);
    t.op("HideBanner_TopRight", &AdsController::HideBanner_TopRight);
    t.op("ShowBanner_TopLeft", &AdsController::ShowBanner_TopLeft);
    t.op("HideBanner_TopLeft", &AdsController::HideBanner_TopLeft);
    t.op("ShowBanner_MrectBottomLeft", &AdsController::ShowBanner_MrectBottomLeft);
    t.op("HideBanner_MrectBottomLeft", &AdsController::HideBanner_MrectBottomLeft);
    t.op("HideBanner_Admob", &AdsController::HideBanner_Admob);
    t.op("DestroyBanner_Admob", &AdsController::DestroyBanner_Admob);
    t.op("ShowInterstitialAd_Admob", &AdsController::ShowInterstitialAd_Admob);
    t.op("ShowInterstitialAd_Loading_Admob", &AdsController::ShowInterstitialAd_Loading_Admob);
    t.op("Test_ShowReward", &AdsController::Test_ShowReward);
    t.op("Test_ShowRewardLoading", &AdsController::Test_ShowRewardLoading);
    t.op("Test_ShowRewardInter", &AdsController::Test_ShowRewardInter);
}
