/*
 * Turns the game's ad requests into calls on the ad manager, using the state of a slot to decide
 * whether to show, load or fail. Direct requests are settled at once, while loading requests start
 * a `Countdown` routine that waits and then shows what is ready. `runningCountdowns_` makes later
 * loading requests join the one under way, and `joined_` keeps the callbacks of rewarded ones
 * until that countdown settles them or is abandoned. `beginCountdown` and `endCountdown` must stay
 * paired, and `abandonCountdowns` cleans up after a routine that never reached its end.
 */
#include "ads/AdsController.h"

#include "platform/ads/MobileAds.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

#include <cstddef>
#include <memory>
#include <vector>

rc::Handle<AdsController> AdsController::Instance;

namespace {
// Positions in the ad manager's banner lists, so the order of the units configured there decides
// which banner each named call reaches.
constexpr int kTopRight = 0;
constexpr int kTopLeft = 1;
constexpr int kMrectBottomLeft = 2;

// With three entries, 0 to 2 pass while -1 and 3 are refused. An empty list refuses every index,
// so callers can index straight after this check.
template <class List> bool hasSlot(const List& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

/// The ad a slot holds, or nullptr (also for a slot outside the list).
template <class Ad> Ad* slotAd(const std::vector<std::shared_ptr<Ad>>& slots, int index) {
    return hasSlot(slots, index) ? slots[static_cast<size_t>(index)].get() : nullptr;
}

/// The slot holds an ad that the SDK says can be shown.
template <class Ad> bool canShowSlot(const std::vector<std::shared_ptr<Ad>>& slots, int index) {
    // A slot outside the list, an empty slot and an ad that is not showable all give the same
    // answer, so callers need no separate checks.
    Ad* ad = slotAd(slots, index);
    return ad && ad->canShow();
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
    // A duplicate may get here before its object is gone; it must leave the overlay and the device
    // setting to the live facade.
    if (!isInstance()) return;
    if (rc::Object* canvas = _LoadingAdStuff.Canvas.get()) canvas->setActive(false);
    if (rc::Object* timer = _LoadingAdStuff._Timer_Panel.get()) timer->setActive(false);
    runtime().device().setScreenSleepTimeout(rc::Device::kNeverSleep);
}

void AdsController::onDisable() {
    // Routines end when the object goes inactive; a countdown cut short must not
    // leave the game frozen.
    if (!object().activeInHierarchy() || object().isDestroying()) abandonCountdowns();
}

void AdsController::onDestroy() {
    // Comes before the instance check because countdown state belongs to each facade. If
    // `onDisable` has already cleaned up, the counter is 0 and this does nothing.
    abandonCountdowns();
    // A duplicate stops here, otherwise its destruction would clear `Instance` and let the screen
    // sleep while the live facade is still in use.
    if (!isInstance()) return;
    runtime().device().setScreenSleepTimeout(rc::Device::kSystemSetting);
    Instance.reset();
}

bool AdsController::isInstance() const {
    return Instance.get() == this;
}

// The handle is resolved on each call, so a manager that becomes available later is picked up;
// only the warning is limited to one per facade.
AdmobManager* AdsController::manager() {
    AdmobManager* m = _admobManager.get();
    if (!m && !warnedNoManager_) {
        warnedNoManager_ = true;
        rc::logWarning("AdsController on " + object().path() + " has no ad manager: ad requests do nothing");
    }
    return m;
}

void AdsController::PrintStatus(const std::string& _string, bool errorLog) {
    if (errorLog)
        rc::logError("AdsController: " + _string);
    else
        rc::logDebug("AdsController: " + _string);
}

// --- banners

void AdsController::HideAllBanners() {
    AdmobManager* m = manager();
    if (!m) return;
    // Walks the configured units, not the loaded flags, so a hide request also reaches slots whose
    // banner has not loaded yet.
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
    if (!m || m->_BannerAdUnit.empty()) return;
    // Only the length of `_bannerLoaded` is tested here, and the code below uses the same slot in
    // `_bannerShowing`, so the two lists must keep equal lengths.
    if (!hasSlot(m->_bannerLoaded, index)) {
        // The ad manager checks and reports the slot (outside the list, or not started yet).
        m->Show_BannerAd(index);
        return;
    }
    const size_t slot = static_cast<size_t>(index);
    // A loaded, hidden banner is simply shown. A slot that is not loaded, or is already marked as
    // showing, takes the load path instead, and with `lowRam` set that path does nothing.
    if (m->_bannerLoaded[slot] && !m->_bannerShowing[slot]) {
        m->Show_BannerAd(index);
    } else if (!m->lowRam) {
        // The flag is set ahead of the call, so the manager already sees the slot as wanted on
        // screen while it loads.
        m->_bannerShowing[slot] = true;
        m->LoadAndShow_BannerAd(index);
    }
}

void AdsController::HideBanner_Admob(int index) {
    AdmobManager* m = manager();
    if (!m || m->_BannerAdUnit.empty()) return;
    m->Hide_BannerAd(index);
}

void AdsController::DestroyBanner_Admob(int index) {
    AdmobManager* m = manager();
    if (!m || m->_BannerAdUnit.empty()) return;
    m->Destroy_BannerAd(index);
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

void AdsController::ShowInterstitial_Loading(int index, bool showWhenLoaded, bool showbackGround,
                                             bool pauseTimeScale) {
    AdmobManager* m = manager();
    if (!m || m->_InterstitialAdUnit.empty()) return;
    if (!object().activeInHierarchy()) {
        PrintStatus("ShowInterstitial_Loading: the facade is inactive", true);
        return;
    }
    // An interstitial request has no callbacks to keep, so joining means it is dropped. If the
    // running countdown is a rewarded one, no interstitial follows it.
    if (runningCountdowns_ > 0) {
        PrintStatus("ShowInterstitial_Loading joins the countdown under way", false);
        return;
    }
    startRoutine(Countdown(index, showWhenLoaded, showbackGround, pauseTimeScale));
}

void AdsController::ShowRewardedAd(int index, Callback _reward, Callback _failed) {
    AdmobManager* m = manager();
    if (!m || m->_RewardedAdUnit.empty()) return;
    if (m->fullScreenShowing()) {
        // An ad is on screen (maybe the last rewarded one): none can show now, and that one stays.
        PrintStatus("ShowRewardedAd: a full-screen ad is on screen", false);
        if (_failed) _failed();
        return;
    }
    // The rewarded slot comes first and the rewarded interstitial of the same index is the
    // fallback. If slot 0 has no showable rewarded ad but its rewarded interstitial is ready, that
    // one is shown and pays the same `_reward`.
    if (canShowSlot(m->_rewardedAd, index)) {
        m->ShowRewardedAd(index, std::move(_reward), std::move(_failed));
    } else if (!m->_RewardedInterstitalAdUnit.empty() && canShowSlot(m->_rewardedIntertitialAd, index)) {
        // Asks for a new rewarded ad before the fallback opens, so the slot can fill while the
        // player watches.
        m->RequestAndLoadRewardedAd(index);
        m->ShowRewarded_InterstitalAd(index, std::move(_reward), std::move(_failed));
    } else {
        PrintStatus("ShowRewardedAd: no rewarded ad ready in slot " + std::to_string(index), false);
        // The caller hears of the failure before the new loads are requested; they serve a later
        // request, not this one.
        if (_failed) _failed();
        m->RequestAndLoadRewarded_InterstitalAd(index);
        // The rewarded slot itself loads again too when it is empty (also without rewarded interstitials).
        const bool idle = hasSlot(m->_rewardedAd, index) && !m->_rewardedAd[static_cast<size_t>(index)] &&
                          !m->rewardedLoads[static_cast<size_t>(index)].loading;
        // Needs a valid slot that is empty and not loading, which avoids a second load beside one
        // in progress. A slot holding an ad that cannot be shown does not count as idle.
        if (idle) m->RequestAndLoadRewardedAd(index);
    }
}

void AdsController::ShowRewarded_Loading(int index, Callback _reward, Callback _failed, bool showWhenLoaded,
                                         bool showbackGround, bool pauseTimeScale) {
    AdmobManager* m = manager();
    if (!m || m->_RewardedAdUnit.empty()) return;
    if (!object().activeInHierarchy()) {
        PrintStatus("ShowRewarded_Loading: the facade is inactive", true);
        return;
    }
    if (runningCountdowns_ > 0) {
        // One countdown at a time: this request shares the outcome of the one under way.
        PrintStatus("ShowRewarded_Loading joins the countdown under way", false);
        // Only the callbacks are kept. The index and the display flags of this request are
        // dropped, since the running countdown decides which slot is shown.
        joined_.push_back({std::move(_reward), std::move(_failed)});
        return;
    }
    startRoutine(Countdown(index, std::move(_reward), std::move(_failed), showWhenLoaded, showbackGround,
                           pauseTimeScale));
}

void AdsController::ShowRewardedInterstitialAd(int index, Callback _reward, Callback _failed) {
    AdmobManager* m = manager();
    if (!m || m->_RewardedInterstitalAdUnit.empty()) return;
    if (m->fullScreenShowing()) {
        PrintStatus("ShowRewardedInterstitialAd: a full-screen ad is on screen", false);
        if (_failed) _failed();
        return;
    }
    // Unlike `ShowRewardedAd`, this has no fallback to the other rewarded kind: a miss fails and
    // reloads this slot alone.
    if (canShowSlot(m->_rewardedIntertitialAd, index)) {
        m->ShowRewarded_InterstitalAd(index, std::move(_reward), std::move(_failed));
    } else {
        PrintStatus("ShowRewardedInterstitialAd: no ad ready in slot " + std::to_string(index), false);
        if (_failed) _failed();
        m->RequestAndLoadRewarded_InterstitalAd(index);
    }
}

// --- countdowns

float AdsController::beginCountdown(bool showbackGround, bool pauseTimeScale) {
    // This counter is what makes later requests join, so it has to rise before the routine first
    // waits.
    ++runningCountdowns_;
    if (rc::Object* canvas = _LoadingAdStuff.Canvas.get()) canvas->setActive(true);
    if (rc::Object* timer = _LoadingAdStuff._Timer_Panel.get()) timer->setActive(true);
    if (rc::Object* background = _LoadingAdStuff._BackGround.get()) background->setActive(showbackGround);
    // Passing false does not keep the current time scale but sets it to 1.
    runtime().setTimeScale(pauseTimeScale ? 0.0f : 1.0f);
    // No ads service in the program: no ad can come, so there is nothing to wait for.
    if (!rc::ads::MobileAds::current()) return 0.0f;
    // A configured time of 0 or less also skips the waiting loop, and the countdown goes straight
    // to its end.
    return static_cast<float>(_LoadingAdStuff._CountdownTime);
}

void AdsController::showCount(float count) {
    if (rc::Text* display = _LoadingAdStuff._CountdownDisplay.get())
        display->setText(std::to_string(static_cast<int>(count)));
}

// Leaves the canvas up, because only the calling routine knows whether an ad will follow.
void AdsController::endCountdown() {
    if (runningCountdowns_ > 0) --runningCountdowns_;
    showCount(0.0f);
    if (rc::Object* timer = _LoadingAdStuff._Timer_Panel.get()) timer->setActive(false);
    runtime().setTimeScale(1.0f);
}

void AdsController::abandonCountdowns() {
    // Without a countdown the time scale must stay untouched; otherwise destroying a duplicate
    // facade would unfreeze the game during the live one's countdown.
    if (runningCountdowns_ == 0) return;
    runningCountdowns_ = 0;
    // Joined requests are dropped here without running either of their callbacks.
    joined_.clear();
    runtime().setTimeScale(1.0f);
}

rc::Routine AdsController::Countdown(int index, bool showWhenLoaded, bool showbackGround,
                                     bool pauseTimeScale) {
    float count = beginCountdown(showbackGround, pauseTimeScale);
    while (count > 0.0f) {
        showCount(count);
        // The wait must use real time: at time scale 0 a wait in game time would never finish.
        co_await rc::WaitRealSeconds{1.0f};
        // Looked up again after each wait, because the manager may have been destroyed while the
        // routine was suspended.
        AdmobManager* m = _admobManager.get();
        // Tests that an ad is present, not that it can show; that is checked after the loop. With
        // a count of 5, an ad arriving during the third second ends the loop after 5, 4 and 3 were
        // displayed.
        if (showWhenLoaded && m && slotAd(m->_interstitialAd, index)) break;
        count -= 1.0f;
    }
    endCountdown();
    AdmobManager* m = _admobManager.get();
    // An interstitial earns no reward, so rewarded requests that joined it fail. This follows
    // `endCountdown`, so a callback that asks for another ad starts a fresh countdown instead of
    // joining a finished one.
    failJoined();
    if (m && canShowSlot(m->_interstitialAd, index)) {
        m->ShowInterstitialAd(index);
    } else if (rc::Object* canvas = _LoadingAdStuff.Canvas.get()) {
        canvas->setActive(false);
    }
}

rc::Routine AdsController::Countdown(int index, Callback _reward, Callback _failed, bool showWhenLoaded,
                                     bool showbackGround, bool pauseTimeScale) {
    float count = beginCountdown(showbackGround, pauseTimeScale);
    if (AdmobManager* m = _admobManager.get()) {
        // Starts a load at the beginning so the ad can arrive during the count. The rewarded
        // interstitial is requested only when the rewarded slot is filled or out of range, so at
        // most one load is requested.
        if (hasSlot(m->_rewardedAd, index) && !m->_rewardedAd[static_cast<size_t>(index)])
            m->RequestAndLoadRewardedAd(index);
        else if (hasSlot(m->_rewardedIntertitialAd, index) &&
                 !m->_rewardedIntertitialAd[static_cast<size_t>(index)])
            m->RequestAndLoadRewarded_InterstitalAd(index);
    }
    while (count > 0.0f) {
        showCount(count);
        co_await rc::WaitRealSeconds{1.0f};
        AdmobManager* m = _admobManager.get();
        // Either kind of ad ends the wait, matching the fallback in `ShowRewardedAd`.
        // `ShowRewardedAd_Loading_Admob` passes false for `showWhenLoaded`, so its count runs in
        // full.
        if (showWhenLoaded && m &&
            (slotAd(m->_rewardedAd, index) || slotAd(m->_rewardedIntertitialAd, index)))
            break;
        count -= 1.0f;
    }
    endCountdown();
    // Requests that joined this countdown get the same outcome.
    std::vector<std::pair<Callback, Callback>> joined;
    // Emptying the member first means a request made from one of these callbacks lands in a new
    // list, not in the one being walked.
    joined.swap(joined_);
    // The request that started the countdown goes first, so its callback runs before those of the
    // joined ones.
    joined.insert(joined.begin(), {std::move(_reward), std::move(_failed)});
    // Both lambdas share this one list, which lives as long as either does. With two joined
    // requests, one earned reward runs up to three reward callbacks.
    auto rewards = std::make_shared<std::vector<std::pair<Callback, Callback>>>(std::move(joined));
    ShowRewardedAd(
        index,
        [rewards] {
            for (auto& r : *rewards)
                if (r.first) r.first();
        },
        [rewards] {
            for (auto& r : *rewards)
                if (r.second) r.second();
        });
}

void AdsController::failJoined() {
    std::vector<std::pair<Callback, Callback>> joined;
    // Detached before the loop, so a callback that queues a new request cannot alter the list
    // during iteration.
    joined.swap(joined_);
    for (auto& r : joined)
        if (r.second) r.second();
}

// --- test paths

void AdsController::Test_ShowReward() {
    // Captures a handle instead of `this`, because the reward may arrive after the facade is
    // destroyed; the handle then gives null and nothing runs.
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
// Keys absent from the scene keep their defaults, such as 5 for `_CountdownTime`. Reading stops at
// the first unknown key or bad value, and fields read before it keep their new values.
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
        // Prefixes the field name, so the message tells which entry of the object failed.
        if (!st) return rc::Status::failure(key + ": " + st.error);
    }
    return {};
}
} // namespace

// These strings are what scene files refer to, so renaming one breaks scenes that use it. Requests
// that take callbacks are not bound; the `Test_` ops reach them with a fixed reward.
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
