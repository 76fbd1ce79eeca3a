/*
 * Keeps a stored count of watched ads moving towards a goal. onEnable() loads the count into
 * _WatchCount; WatchAd() hands two callbacks to the ads facade, and the one for an earned reward
 * leads to Rewarded(), which saves, updates the label and then picks the sound or event. Both
 * sounds go through playOnce(), which needs the _aS handle that onEnable() tries to fill.
 */
#include "ads/RewardedCounter.h"

#include "ads/AdsController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

namespace {
void setLabel(const rc::Handle<rc::Text>& label, int32_t value) {
    if (rc::Text* text = label.get()) text->setText(std::to_string(value));
}
} // namespace

void RewardedCounter::onEnable() {
    if (_aS.empty())
        if (rc::AudioSource* own = object().getComponent<rc::AudioSource>())
            _aS = own->handleAs<rc::AudioSource>();
    _WatchCount = runtime().store().getInt(_StoreKey, 0);
    setLabel(_WatchedCountText, _WatchCount);
    setLabel(_TotalCountText, _TotalCount);
    // With 5 of 5 watched the object goes inactive here; a _TotalCount left at 0 does so at once,
    // since 0 >= 0.
    if (_WatchCount >= _TotalCount) object().setActive(false);
}

void RewardedCounter::ShowRewarded() {}

void RewardedCounter::WatchAd() {
    AdsController* ads = AdsController::Instance.get();
    if (!ads) {
        rc::logInfo("RewardedCounter: no ads facade; nothing to watch");
        return;
    }
    // The reward callback holds a handle instead of a raw pointer, because the ad ends later and
    // this component may be gone by then; get() then gives null and nothing is counted.
    ads->ShowRewardedAd_Loading_Admob(
        [self = handleAs<RewardedCounter>()] {
            if (RewardedCounter* counter = self.get()) counter->Rewarded();
        },
        [] { rc::logInfo("RewardedCounter: no rewarded ad to watch now"); });
}

void RewardedCounter::Rewarded() {
    ++_WatchCount;
    rc::PreferenceStore& store = runtime().store();
    // Stored and saved before any sound or event, so the early returns below cannot lose the
    // count.
    store.setInt(_StoreKey, _WatchCount);
    store.save();
    setLabel(_WatchedCountText, _WatchCount);
    // With a goal of 3, counts 1 and 2 take this branch and 3 falls through to the reward.
    if (_WatchCount < _TotalCount) {
        if (_aS.empty()) {
            // The text form of a missing source is empty.
            rc::logError("AudioSource  is Empty");
            return;
        }
        playOnce(_CounterSound);
        return;
    }
    if (!_aS.empty()) playOnce(_RewardSound);
    if (!_OnRewarded.empty()) _OnRewarded.invoke();
}

void RewardedCounter::Destroyit() {
    object().setActive(false);
}

void RewardedCounter::playOnce(const std::string& clip) {
    rc::AudioSource* source = _aS.get();
    if (!source) return;
    source->clip = clip;
    source->loop = false;
    source->play();
}

void RewardedCounter::describe(rc::TypeBuilder<RewardedCounter>& t) {
    t.field("_StoreKey", &RewardedCounter::_StoreKey);
    t.field("_WatchedCountText", &RewardedCounter::_WatchedCountText);
    t.field("_TotalCountText", &RewardedCounter::_TotalCountText);
    t.field("_WatchCount", &RewardedCounter::_WatchCount);
    t.field("_TotalCount", &RewardedCounter::_TotalCount);
    t.field("_RewardSound", &RewardedCounter::_RewardSound);
    t.field("_CounterSound", &RewardedCounter::_CounterSound);
    t.field("_OnRewarded", &RewardedCounter::_OnRewarded);
    t.field("_aS", &RewardedCounter::_aS);
    t.op("ShowRewarded", &RewardedCounter::ShowRewarded);
    t.op("WatchAd", &RewardedCounter::WatchAd);
    t.op("Rewarded", &RewardedCounter::Rewarded);
    t.op("Destroyit", &RewardedCounter::Destroyit);
}
