// RewardedCounter: counts watched rewarded ads towards a goal and rewards the player
// when it is reached. The count persists across runs in the preference store under
// `_StoreKey` and is never reset.
//
// - enabled: takes the sound source of its own object when `_aS` is not set, reads the
//   count, shows the count and the goal on the two labels, and deactivates its own
//   object when the goal was reached already.
// - `Rewarded()`: one more watched ad: stored and saved at once, label updated. Below
//   the goal `_CounterSound` plays once; at or above it `_RewardSound` plays once and
//   `_OnRewarded` is raised. Without a sound source, the counter step writes
//   "AudioSource <source> is Empty" to the error log.
// - `ShowRewarded()`: no effect.
// - `WatchAd()`: the player asks to watch one: a rewarded ad through the ads facade (its
//   countdown, then the ad), whose earned reward is `Rewarded()`; nothing when there is no
//   facade, and nothing is counted for an ad closed early or not shown.
// - `Destroyit()`: deactivates its own object.
//
// Sounds are clip names played on `_aS` at its own volume, once (not looping).
// Scene contract: fields "_StoreKey", "_WatchedCountText", "_TotalCountText" (Text refs),
// "_WatchCount", "_TotalCount", "_RewardSound", "_CounterSound" (clip names),
// "_OnRewarded" (event list), "_aS" (AudioSource ref); ops "ShowRewarded", "WatchAd",
// "Rewarded", "Destroyit".
#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <cstdint>
#include <string>

namespace rc {
class AudioSource;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

class RewardedCounter : public rc::Component {
  public:
    std::string _StoreKey;
    rc::Handle<rc::Text> _WatchedCountText;
    rc::Handle<rc::Text> _TotalCountText;
    int32_t _WatchCount = 0;
    int32_t _TotalCount = 0;
    std::string _RewardSound;
    std::string _CounterSound;
    rc::EventList _OnRewarded;
    rc::Handle<rc::AudioSource> _aS;

    void onEnable() override;

    void ShowRewarded();
    void WatchAd();
    void Rewarded();
    void Destroyit();

    static void describe(rc::TypeBuilder<RewardedCounter>& t);

  private:
    void playOnce(const std::string& clip);
};
