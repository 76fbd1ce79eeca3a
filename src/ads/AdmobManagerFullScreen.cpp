// AdmobManager: interstitial, rewarded and rewarded interstitial slots. A slot is empty
// while its load is in flight; each load's completion remembers the manager (weakly)
// and the slot, and the loaded ad's handlers act on that slot only. A closed ad, or
// one that failed to open, reloads its slot at once.
#include "ads/AdAnalytics.h"
#include "ads/AdmobManager.h"

namespace {

using SlotLoad = AdmobManager::SlotLoad;
using rc::analytics::AdAction;
using rc::analytics::AdType;

// The sign test comes before the cast, which would turn a negative index into a huge number. An
// empty list refuses every index, which is also the case before the ids are filled in.
bool inRange(const std::vector<std::string>& ids, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < ids.size();
}

/// Reports a slot index outside the list: an error once the tables exist, else a
/// request that came before the start-up.
void reportOutside(AdmobManager& m, const std::string& operation, int32_t index, size_t slots) {
    if (m.tablesReady())
        m.PrintStatus(operation + ": slot " + std::to_string(index) + " is outside the " +
                          std::to_string(slots) + " slots",
                      true);
    else
        m.PrintStatus(operation + "(" + std::to_string(index) + "): the ad manager has not started yet",
                      false);
}

/// The load step shared by the three kinds: destroy and clear the slot, make a new ad
/// object, load it with the slot's unit id; on success store it and attach its handlers.
/// A slot whose ad is on screen is left alone (it reloads when the ad closes); before the
/// SDK start has completed the request waits for it; a failed load loads again after the
/// back-off.
template <class Ad, class Create, class Attach>
void requestAndLoad(AdmobManager& m, const std::string& kind, rc::ads::AdFormat format,
                    std::vector<std::shared_ptr<Ad>> AdmobManager::*slots,
                    std::vector<AdmobManager::SlotLoad> AdmobManager::*states,
                    const std::vector<std::string>& ids, int32_t index, Create create, Attach attach) {
    // The range is checked against the ids alone, so the ad table and the state table of the same
    // kind must have at least as many entries as the id list.
    if (!inRange(ids, index)) {
        reportOutside(m, "RequestAndLoad " + kind, index, ids.size());
        return;
    }
    const size_t slot = static_cast<size_t>(index);
    // The member pointers select the tables of one kind, which lets a single template serve all
    // three. The same slot number indexes the ids, the ads and the load states.
    AdmobManager::SlotLoad& state = (m.*states)[slot];
    if (state.showing) {
        m.PrintStatus(kind + " slot " + std::to_string(index) + " is on screen; it reloads when it closes",
                      false);
        return;
    }
    std::vector<std::shared_ptr<Ad>>& list = m.*slots;
    // A loaded ad that was not shown is given up here too, so requesting a filled slot replaces
    // its ad. This happens before the service and start checks, so the slot is empty even when one
    // of those returns early.
    if (list[slot]) {
        list[slot]->destroy();
        list[slot] = nullptr;
    }
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    if (!ads) {
        m.PrintStatus("No ads service: " + kind + " slot " + std::to_string(index) + " is not loaded", false);
        return;
    }
    if (AdmobManager::_isInitialized != true) {
        // Records that this slot still owes a load. The mark is cleared further down, once an ad
        // object exists and its request is about to go out.
        state.waitsForStart = true;
        m.PrintStatus(kind + " slot " + std::to_string(index) + " loads once the ads SDK has started", false);
        return;
    }
    std::shared_ptr<Ad> ad = create(*ads);
    // Without an ad object the slot stays empty and neither loading nor the token changes, so a
    // later request starts from the same state.
    if (!ad) {
        m.PrintStatus("The ads service made no " + kind + " ad for slot " + std::to_string(index), true);
        return;
    }
    ad->setSlot(index);
    state.waitsForStart = false;
    state.loading = true;
    // Numbers the loads of a slot so that a completion can tell whether it is the newest. If load
    // 1 is still running when load 2 starts, the state holds 2; load 1 then finds 1 != 2 and
    // leaves loading and the failure count alone.
    const int token = ++state.token;
    m.PrintStatus("Requesting " + kind + " ad " + ids[slot] + " for slot " + std::to_string(index), false);
    // The closure keeps the ad alive while it loads; it is released with the closure
    // when the manager is gone by then.
    ad->load(ids[slot], rc::ads::AdRequest{})
        .onCompletion([self = m.template handleAs<AdmobManager>(), ad, slot, slots, states, kind, format,
                       token, attach](const rc::Future<rc::ads::ResponseInfo>& done) {
            AdmobManager* manager = self.get();
            // The load may finish after the manager is gone, so nothing of it is touched before
            // this test. The size test covers a state table that no longer has this slot.
            if (!manager || slot >= (manager->*states).size()) return;
            AdmobManager::SlotLoad& now = (manager->*states)[slot];
            const bool latest = now.token == token;
            if (latest) now.loading = false;
            if (done.error() != 0) {
                manager->PrintStatus(kind + " ad failed to load an ad with error : " + done.errorMessage(),
                                     false);
                // A superseded load that fails must not start a back-off, because the newer
                // request is still responsible for the slot. The format tells loadFailed which
                // kind the slot number belongs to.
                if (latest) manager->loadFailed(format, static_cast<int32_t>(slot));
                return;
            }
            if (!done.ok()) return;
            std::vector<std::shared_ptr<Ad>>& current = manager->*slots;
            if (slot >= current.size()) return;
            // Only the newest load ends the run of failures. An older one that succeeds still
            // stores its ad below, but leaves the count as it is.
            if (latest) now.failures = 0;
            // Two overlapping loads of one slot: the later completion replaces the earlier ad.
            if (current[slot] && current[slot] != ad) current[slot]->destroy();
            // Stored from the completion and not at request time, so a slot that holds an ad holds
            // one that has finished loading.
            current[slot] = ad;
            // Handlers are attached as part of the same completion that fills the slot, so they
            // are in place before a show call can pick the ad up.
            attach(*manager, *ad, slot);
            manager->PrintStatus(kind + " ad loaded with response : " + done.result()->responseId, false);
        });
}

/// Diagnostics-only handlers every full-screen kind gets.
void attachDiagnostics(rc::ads::FullScreenAdCallbacks& c, const rc::Handle<AdmobManager>& self,
                       const std::string& kind) {
    // The closures copy the handle and the text. Both come in as references, and callers pass the
    // text as a literal, so its temporary string is gone by the time an event fires.
    c.onImpression = [self, kind] {
        if (AdmobManager* m = self.get()) m->PrintStatus(kind + " ad recorded an impression.", false);
    };
    c.onClicked = [self, kind] {
        if (AdmobManager* m = self.get()) m->PrintStatus(kind + " ad was clicked.", false);
    };
}

// Gives the amount as received, in micros: a value of 2500 in USD for a rewarded ad reads
// "Rewarded ad paid 2500 USD." and stands for 0.0025 USD.
std::string paidText(const std::string& kind, const rc::ads::AdValue& value) {
    return kind + " ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".";
}

} // namespace

// ---------------------------------------------------------------- interstitial

void AdmobManager::RequestAndLoadInterstitialAd(int32_t index) {
    // A low-memory device or an empty unit list ends the call without a log line. The other
    // interstitial calls below open with the same test.
    if (lowRam || _InterstitialAdUnit.empty()) return;
    // Hands the shared step the interstitial tables plus two small functions: one creates the ad
    // object, the other attaches the handlers once it has loaded.
    requestAndLoad(
        *this, "Interstitial", rc::ads::AdFormat::Interstitial, &AdmobManager::_interstitialAd,
        &AdmobManager::interstitialLoads, InterstitialAdId, index,
        [](rc::ads::MobileAds& ads) { return ads.createInterstitialAd(); },
        [](AdmobManager& m, rc::ads::InterstitialAd& ad, size_t slot) {
            m.attachInterstitialHandlers(ad, slot);
        });
}

// Shows the slot's ad if it is ready, otherwise requests one. The requested ad is not shown when
// it arrives; the game has to call again.
void AdmobManager::ShowInterstitialAd(int32_t index) {
    if (lowRam || _InterstitialAdUnit.empty()) return;
    if (!inRange(InterstitialAdId, index)) {
        reportOutside(*this, "ShowInterstitialAd", index, InterstitialAdId.size());
        return;
    }
    const std::shared_ptr<rc::ads::InterstitialAd>& ad = _interstitialAd[static_cast<size_t>(index)];
    if (ad && ad->canShow()) {
        PrintStatus("Showing interstitial ad.", false);
        // Set before show(), so that an open failure reported during that call can clear it
        // without being overwritten afterwards. While it is set, requestAndLoad leaves the slot
        // alone.
        interstitialLoads[static_cast<size_t>(index)].showing = true;
        ad->show();
    } else {
        PrintStatus("Interstitial ad is not ready yet.", false);
        RequestAndLoadInterstitialAd(index);
    }
}

void AdmobManager::DestroyInterstitialAd(int32_t index) {
    if (lowRam || _InterstitialAdUnit.empty()) return;
    if (!inRange(InterstitialAdId, index)) {
        reportOutside(*this, "DestroyInterstitialAd", index, InterstitialAdId.size());
        return;
    }
    // A reference to the table entry, not a copy, so that assigning nullptr below empties the slot
    // itself.
    std::shared_ptr<rc::ads::InterstitialAd>& ad = _interstitialAd[static_cast<size_t>(index)];
    if (ad) {
        PrintStatus("Destroying interstitial ad.", false);
        ad->destroy();
    }
    ad = nullptr;
}

// Builds the full set of callbacks first and hands it over in one move at the end. The index is
// kept as int32_t as well, because the reload goes through the public request method.
void AdmobManager::attachInterstitialHandlers(rc::ads::InterstitialAd& ad, size_t slot) {
    const rc::Handle<AdmobManager> self = handleAs<AdmobManager>();
    const int32_t index = static_cast<int32_t>(slot);
    rc::ads::FullScreenAdCallbacks c;
    attachDiagnostics(c, self, "Interstitial");
    c.onFullScreenContentOpened = [self] {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("Interstitial ad full screen content opened.", false);
        // ShowAdIfAvailable reads this flag on the return to the foreground, skips that one
        // attempt and sets it back to true.
        m->canShowAppOpen = false; // an ad of the game was on screen: skip the next app-open attempt
        adanalytics::reportAdEvent(AdAction::Show, AdType::Interstitial, "Admob", "<InterstitialAd>");
    };
    c.onPaid = [self, slot](const rc::ads::AdValue& value) {
        AdmobManager* m = self.get();
        if (!m || slot >= m->InterstitialAdId.size()) return;
        // The id is looked up when the payment arrives, after the bounds test, and goes into the
        // report both as a value and within the label.
        const std::string& id = m->InterstitialAdId[slot];
        m->PrintStatus(paidText("Interstitial", value), false);
        adanalytics::reportPaid(value, "InterStitial ad id", id,
                                ", Formate = InterStitial, InterStitial Ad Id = " + id);
    };
    c.onFullScreenContentClosed = [self, index] {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("Interstitial ad full screen content closed.", false);
        // Must be cleared before the reload. With the flag still set, requestAndLoad would take
        // the ad to be on screen and return, and the slot would not be refilled.
        m->interstitialLoads[static_cast<size_t>(index)].showing = false;
        m->RequestAndLoadInterstitialAd(index);
    };
    c.onFullScreenContentFailed = [self, index](const rc::ads::AdError& error) {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("Interstitial ad failed to open full screen content with error : " + error.message,
                       true);
        // An ad that failed to open gets no close handling here, so the flag is cleared in this
        // handler as well, again ahead of the reload.
        m->interstitialLoads[static_cast<size_t>(index)].showing = false;
        m->RequestAndLoadInterstitialAd(index);
    };
    ad.setCallbacks(std::move(c));
}

// ---------------------------------------------------------------- rewarded

void AdmobManager::RequestAndLoadRewardedAd(int32_t index) {
    if (lowRam || _RewardedAdUnit.empty()) return;
    // Same shared step as for interstitials, with the rewarded tables. The format value is what a
    // failed load passes on, so it has to match the tables given here.
    requestAndLoad(
        *this, "Rewarded", rc::ads::AdFormat::Rewarded, &AdmobManager::_rewardedAd,
        &AdmobManager::rewardedLoads, RewardedAdId, index,
        [](rc::ads::MobileAds& ads) { return ads.createRewardedAd(); },
        [](AdmobManager& m, rc::ads::RewardedAd& ad, size_t slot) { m.attachRewardedHandlers(ad, slot); });
}

// Shows the rewarded ad if it is ready and passes _reward on to the SDK's reward event. For an
// index outside the list, or an ad that is not ready, _failed runs at once. Either callback may be
// empty and is tested before the call.
void AdmobManager::ShowRewardedAd(int32_t index, Callback _reward, Callback _failed) {
    if (lowRam || _RewardedAdUnit.empty()) return;
    if (!inRange(RewardedAdId, index)) {
        reportOutside(*this, "ShowRewardedAd", index, RewardedAdId.size());
        if (_failed) _failed();
        return;
    }
    const std::shared_ptr<rc::ads::RewardedAd>& ad = _rewardedAd[static_cast<size_t>(index)];
    if (ad && ad->canShow()) {
        PrintStatus("Showing rewarded ad.", false);
        SlotLoad& load = rewardedLoads[static_cast<size_t>(index)];
        load.showing = true;
        // Starts each show with no reward noted. The handler for a failed opening clears showing
        // but not this flag, so the reset here keeps an earlier value from being counted for the
        // new ad.
        load.rewardEarned = false;
        // Held through a shared pointer so that copies of the closure work on the same flag. A
        // second reward event for this show finds it true and returns before the callback.
        auto earned = std::make_shared<bool>(false); // at most one reward per shown ad
        ad->show([self = handleAs<AdmobManager>(), _reward, earned, index](const rc::ads::RewardItem& item) {
            if (*earned) return;
            *earned = true;
            // The manager is needed for the log and the slot state but not for the reward: _reward
            // below runs even if the manager has gone in the meantime.
            if (AdmobManager* m = self.get()) {
                m->PrintStatus(
                    "Rewarded ad granted a reward: " + std::to_string(item.amount) + " " + item.type, false);
                // Noted for the close handler, which sends the reward analytics.
                m->rewardedLoads[static_cast<size_t>(index)].rewardEarned = true;
            }
            if (_reward) _reward();
        });
        return;
    }
    PrintStatus("Rewarded ad is not ready yet.", false);
    // The caller hears at once that there is nothing to show and does not wait for the load
    // requested next. That ad serves a later call.
    if (_failed) _failed();
    RequestAndLoadRewardedAd(index);
}

void AdmobManager::DestroyRewardedlAd(int32_t index) {
    if (lowRam || _RewardedAdUnit.empty()) return;
    if (!inRange(RewardedAdId, index)) {
        reportOutside(*this, "DestroyRewardedlAd", index, RewardedAdId.size());
        return;
    }
    // Taken by reference so that the nullptr below lands in the table. The next show then finds an
    // empty slot and requests a new ad.
    std::shared_ptr<rc::ads::RewardedAd>& ad = _rewardedAd[static_cast<size_t>(index)];
    if (ad) {
        PrintStatus("Destroying rewarded ad.", false);
        ad->destroy();
    }
    ad = nullptr;
}

// Follows the interstitial pattern, with one addition: the close handler also reports a reward
// that was earned during the show.
void AdmobManager::attachRewardedHandlers(rc::ads::RewardedAd& ad, size_t slot) {
    const rc::Handle<AdmobManager> self = handleAs<AdmobManager>();
    const int32_t index = static_cast<int32_t>(slot);
    rc::ads::FullScreenAdCallbacks c;
    attachDiagnostics(c, self, "Rewarded");
    c.onPaid = [self, slot](const rc::ads::AdValue& value) {
        AdmobManager* m = self.get();
        if (!m || slot >= m->RewardedAdId.size()) return;
        const std::string& id = m->RewardedAdId[slot];
        m->PrintStatus(paidText("Rewarded", value), false);
        adanalytics::reportPaid(value, "Rewarded", id, ", Formate = Rewarded video, Rewarded Ad Id = " + id);
    };
    c.onFullScreenContentOpened = [self] {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("Rewarded ad full screen content opened.", false);
        // As with interstitials, the next app-open attempt is skipped, so leaving this ad does not
        // lead straight into another one.
        m->canShowAppOpen = false;
        adanalytics::reportAdEvent(AdAction::Show, AdType::RewardedVideo, "Admob", "<RewardedAd>");
    };
    c.onFullScreenContentClosed = [self, index] {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("Rewarded ad full screen content closed.", false);
        SlotLoad& load = m->rewardedLoads[static_cast<size_t>(index)];
        // Copied before the flag is reset two lines further down, since the report at the end
        // still needs it. If the reward event set it, one RewardReceived event goes out; an ad
        // closed early sends none.
        const bool earned = load.rewardEarned;
        load.showing = false;
        load.rewardEarned = false;
        // Comes after showing is cleared, as the shared load step refuses a slot that is marked as
        // on screen.
        m->RequestAndLoadRewardedAd(index);
        if (earned)
            adanalytics::reportAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "Admob",
                                       "<RewardedAd>");
    };
    c.onFullScreenContentFailed = [self, index](const rc::ads::AdError& error) {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("Rewarded ad failed to open full screen content with error : " + error.message, true);
        // The slot counts as free again, so the request on the next line replaces the ad that
        // could not open.
        m->rewardedLoads[static_cast<size_t>(index)].showing = false;
        m->RequestAndLoadRewardedAd(index);
    };
    ad.setCallbacks(std::move(c));
}

// ---------------------------------------------------------------- rewarded interstitial

void AdmobManager::RequestAndLoadRewarded_InterstitalAd(int32_t index) {
    if (lowRam || _RewardedInterstitalAdUnit.empty()) return;
    // Uses the third set of tables. Its failures and back-off are kept apart from those of the
    // plain rewarded slots, even where the slot numbers are equal.
    requestAndLoad(
        *this, "Rewarded interstitial", rc::ads::AdFormat::RewardedInterstitial,
        &AdmobManager::_rewardedIntertitialAd, &AdmobManager::rewardedInterstitialLoads,
        RewardedInterstitialAdId, index,
        [](rc::ads::MobileAds& ads) { return ads.createRewardedInterstitialAd(); },
        [](AdmobManager& m, rc::ads::RewardedInterstitialAd& ad, size_t slot) {
            m.attachRewardedInterstitialHandlers(ad, slot);
        });
}

// Works like ShowRewardedAd on its own tables: a ready ad is shown with _reward attached, while a
// bad index or an ad that is not ready runs _failed at once.
void AdmobManager::ShowRewarded_InterstitalAd(int32_t index, Callback _reward, Callback _failed) {
    if (lowRam || _RewardedInterstitalAdUnit.empty()) return;
    if (!inRange(RewardedInterstitialAdId, index)) {
        reportOutside(*this, "ShowRewarded_InterstitalAd", index, RewardedInterstitialAdId.size());
        if (_failed) _failed();
        return;
    }
    const size_t slot = static_cast<size_t>(index);
    const std::shared_ptr<rc::ads::RewardedInterstitialAd>& ad = _rewardedIntertitialAd[slot];
    if (ad && ad->canShow()) {
        PrintStatus("Showing rewarded interstitial ad.", false);
        // Both flags are set before show(), so that events raised during that call find the state
        // of this show and not of the last one.
        rewardedInterstitialLoads[slot].showing = true;
        rewardedInterstitialLoads[slot].rewardEarned = false;
        // One flag per show, shared by copies of the closure, so repeated reward events grant the
        // reward once.
        auto earned = std::make_shared<bool>(false);
        ad->show([self = handleAs<AdmobManager>(), _reward, earned, slot](const rc::ads::RewardItem& item) {
            if (*earned) return;
            *earned = true;
            if (AdmobManager* m = self.get()) {
                m->PrintStatus("Rewarded interstitial ad granted a reward: " + std::to_string(item.amount) +
                                   " " + item.type,
                               false);
                // Read and reset by the close handler, which turns it into the RewardReceived
                // report.
                m->rewardedInterstitialLoads[slot].rewardEarned = true;
            }
            if (_reward) _reward();
        });
        return;
    }
    PrintStatus("Rewarded interstitial ad is not ready yet.", false);
    // Runs before the new request, so the caller's fallback does not depend on how the load turns
    // out.
    if (_failed) _failed();
    RequestAndLoadRewarded_InterstitalAd(index);
}

void AdmobManager::DestroyRewarded_InterstitalAd(int32_t index) {
    if (lowRam || _RewardedInterstitalAdUnit.empty()) return;
    if (!inRange(RewardedInterstitialAdId, index)) {
        reportOutside(*this, "DestroyRewarded_InterstitalAd", index, RewardedInterstitialAdId.size());
        return;
    }
    // A reference into the table, so the assignment at the end empties the slot after the ad has
    // been destroyed.
    std::shared_ptr<rc::ads::RewardedInterstitialAd>& ad = _rewardedIntertitialAd[static_cast<size_t>(index)];
    if (ad) {
        PrintStatus("Destroying rewarded interstitial ad.", false);
        ad->destroy();
    }
    ad = nullptr;
}

void AdmobManager::attachRewardedInterstitialHandlers(rc::ads::RewardedInterstitialAd& ad, size_t slot) {
    const rc::Handle<AdmobManager> self = handleAs<AdmobManager>();
    const int32_t index = static_cast<int32_t>(slot);
    rc::ads::FullScreenAdCallbacks c;
    attachDiagnostics(c, self, "Rewarded interstitial");
    // Its show analytics go when it is on screen (not when the reward is earned).
    c.onFullScreenContentOpened = [self, slot] {
        // The slot is tested against the id list because this handler, unlike its two counterparts
        // above, puts the unit id into the show reports.
        AdmobManager* m = self.get();
        if (!m || slot >= m->RewardedInterstitialAdId.size()) return;
        m->PrintStatus("Rewarded interstitial ad full screen content opened.", false);
        m->canShowAppOpen = false;
        const std::string& id = m->RewardedInterstitialAdId[slot];
        // The first report files this ad under RewardedVideo, the same type as plain rewarded ads.
        // The Firebase text that follows names RewardedInterstitial, so the two kinds can be told
        // apart there.
        adanalytics::reportAdEvent(AdAction::Show, AdType::RewardedVideo, "ADMOB",
                                   " RewardedInterstitialAdId " + id);
        adanalytics::reportFirebase("Ad Action = Show", ", Ad Type = RewardedInterstitial ",
                                    ", RewardedInterstitial Ad Id = " + id);
    };
    c.onPaid = [self, slot](const rc::ads::AdValue& value) {
        AdmobManager* m = self.get();
        if (!m || slot >= m->RewardedInterstitialAdId.size()) return;
        const std::string& id = m->RewardedInterstitialAdId[slot];
        m->PrintStatus(paidText("Rewarded interstitial", value), false);
        adanalytics::reportPaid(value, "RewardedInterstital ", id,
                                ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = " + id);
    };
    c.onFullScreenContentClosed = [self, index] {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("Rewarded interstitial ad full screen content closed.", false);
        SlotLoad& load = m->rewardedInterstitialLoads[static_cast<size_t>(index)];
        // Kept in a local because the slot state is reset for the next show before the report is
        // sent.
        const bool earned = load.rewardEarned;
        load.showing = false;
        load.rewardEarned = false;
        // The reload needs showing to be false already, or the shared step would return without
        // loading.
        m->RequestAndLoadRewarded_InterstitalAd(index);
        if (earned)
            adanalytics::reportAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "Admob",
                                       "<Rewarded_InterstitialAd>");
    };
    c.onFullScreenContentFailed = [self, index](const rc::ads::AdError& error) {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("Rewarded interstitial ad failed to open full screen content with error : " +
                           error.message,
                       true);
        // Clearing the flag first lets the request below destroy the ad that failed and load
        // another into the same slot.
        m->rewardedInterstitialLoads[static_cast<size_t>(index)].showing = false;
        m->RequestAndLoadRewarded_InterstitalAd(index);
    };
    ad.setCallbacks(std::move(c));
}
