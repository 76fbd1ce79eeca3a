// AdmobManager: banner slots. A slot's view is created and loaded on its first show;
// the SDK puts a banner on screen as soon as it has loaded, and the loaded handler
// hides it again when the game does not want the slot on screen.
#include "ads/AdAnalytics.h"
#include "ads/AdmobManager.h"

namespace {
// Shared by the paid report and the show report. The slot's unit id is appended right after the
// trailing space, so both reports label a banner in the same form.
const std::string kBannerLabel = ", Formate = Banner, Banner Ad Id = ";
} // namespace

// Gate for the public slot calls: they touch the tables only after it returns true. A low-memory
// device or an empty unit list gives a quiet false, while the two index-related refusals are
// logged.
bool AdmobManager::bannerSlotChecks(int32_t index, const char* operation) {
    if (lowRam || _BannerAdUnit.empty()) return false;
    // Tested before the range, so that a call made ahead of the start-up is logged as too early
    // instead of as a bad index.
    if (!tablesReady_) {
        PrintStatus(std::string(operation) + "(" + std::to_string(index) +
                        "): the ad manager has not started yet",
                    false);
        return false;
    }
    // The sign is tested first because the cast would turn -1 into a huge size_t. With 3 views, 0
    // to 2 pass, and 3 or -1 is refused.
    if (index < 0 || static_cast<size_t>(index) >= _bannerViews.size()) {
        PrintStatus(std::string(operation) + ": banner slot " + std::to_string(index) + " is outside the " +
                        std::to_string(_bannerViews.size()) + " banner slots",
                    true);
        return false;
    }
    return true;
}

// Makes sure the slot has a view with a request under way. It does not mark the slot as wanted;
// Show_BannerAd sets _bannerShowing before coming here, because the loaded handler reads that flag
// to decide whether the view stays up.
void AdmobManager::LoadAndShow_BannerAd(int32_t index) {
    if (!bannerSlotChecks(index, "LoadAndShow_BannerAd")) return;
    const size_t slot = static_cast<size_t>(index);
    if (const std::shared_ptr<rc::ads::BannerView>& view = _bannerViews[slot]) {
        // A slot never holds two views; one whose load failed loads again once its back-off has passed.
        if (bannerFailed_[slot] && realNow() >= bannerRetryAt_[slot]) {
            // Cleared before the request goes out, so that a further call while this retry is in
            // flight does not send another one. The failure count is kept; a successful load is
            // what resets it.
            bannerFailed_[slot] = false;
            PrintStatus("Requesting banner ad " + _BannerAdId[slot] + " again for slot " +
                            std::to_string(index),
                        false);
            view->loadAd(rc::ads::AdRequest{});
        }
        return;
    }

    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    if (!ads) {
        PrintStatus("No ads service: banner slot " + std::to_string(index) + " is not loaded", false);
        return;
    }
    if (_isInitialized != true) {
        // Loaded when the SDK start completes, if the slot is still wanted then.
        PrintStatus("Banner slot " + std::to_string(index) + " loads once the ads SDK has started", false);
        return;
    }
    // An invalid size leaves the slot without a view, so a later call runs through these checks
    // again.
    const std::optional<rc::ads::AdSize> size = _BannerAdUnit[slot]._AdSize();
    if (!size) {
        PrintStatus("Banner slot " + std::to_string(index) + " has no valid size (adSize " +
                        std::to_string(static_cast<int32_t>(_BannerAdUnit[slot].adSize)) + ")",
                    true);
        return;
    }
    std::shared_ptr<rc::ads::BannerView> view =
        ads->createBannerView(_BannerAdId[slot], *size, _BannerAdUnit[slot]._AdPosition);
    if (!view) {
        PrintStatus("The ads service made no banner view for slot " + std::to_string(index), true);
        return;
    }
    view->setSlot(index);
    // Stored and given its handlers before loadAd, so the loaded handler finds the view in the
    // table, and no load event is missed, however early the result comes.
    _bannerViews[slot] = view;
    attachBannerHandlers(*view, slot);
    PrintStatus("Requesting banner ad " + _BannerAdId[slot] + " for slot " + std::to_string(index), false);
    view->loadAd(rc::ads::AdRequest{});
}

// The closures carry a handle to the manager, the slot number and a copy of the log text, but not
// the view itself. Each one tests the handle first, as an event may arrive after the manager is
// gone.
void AdmobManager::attachBannerHandlers(rc::ads::BannerView& view, size_t slot) {
    const rc::Handle<AdmobManager> self = handleAs<AdmobManager>();
    const std::string slotText = "Banner view " + std::to_string(slot);
    rc::ads::BannerCallbacks c;
    c.onLoaded = [self, slot, slotText] {
        AdmobManager* m = self.get();
        if (!m || slot >= m->_bannerLoaded.size()) return;
        m->_bannerLoaded[slot] = true;
        // A success ends the run of failures, so the next failure is counted as the first again.
        m->bannerFailures_[slot] = 0;
        m->bannerFailed_[slot] = false;
        m->PrintStatus(slotText + " loaded an ad.", false);
        // Not wanted now: off screen again (a view-only hide: a slot hidden for an app-open ad
        // stays due back).
        if (!m->_bannerShowing[slot] && m->_bannerViews[slot]) m->_bannerViews[slot]->hide();
    };
    c.onLoadFailed = [self, slot, slotText](const rc::ads::AdError& error) {
        AdmobManager* m = self.get();
        if (!m || slot >= m->_bannerLoaded.size()) return;
        m->_bannerLoaded[slot] = false;
        m->bannerFailed_[slot] = true;
        // The count is raised before it is used: the first failure in a row passes 1 to
        // retryDelaySeconds, the second 2. LoadAndShow_BannerAd compares the resulting time with
        // realNow() before it loads again.
        m->bannerRetryAt_[slot] = m->realNow() + retryDelaySeconds(++m->bannerFailures_[slot]);
        m->PrintStatus(slotText + " failed to load an ad with error : " + error.message, false);
    };
    c.onPaid = [self, slot, slotText](const rc::ads::AdValue& value) {
        AdmobManager* m = self.get();
        if (!m || slot >= m->_BannerAdId.size()) return;
        const std::string& id = m->_BannerAdId[slot];
        // The amount is logged in micros, millionths of the currency unit: 1500000 USD in the log
        // means 1.5 USD.
        m->PrintStatus(
            slotText + " paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".", false);
        adanalytics::reportPaid(value, "Banner", id, kBannerLabel + id);
    };
    c.onImpression = [self, slotText] {
        if (AdmobManager* m = self.get()) m->PrintStatus(slotText + " recorded an impression.", false);
    };
    c.onClicked = [self, slotText] {
        if (AdmobManager* m = self.get()) m->PrintStatus(slotText + " was clicked.", false);
    };
    c.onFullScreenContentOpened = [self, slotText] {
        if (AdmobManager* m = self.get()) m->PrintStatus(slotText + " full screen content opened.", false);
    };
    c.onFullScreenContentClosed = [self, slotText] {
        if (AdmobManager* m = self.get()) m->PrintStatus(slotText + " full screen content closed.", false);
    };
    view.setCallbacks(std::move(c));
}

// Shows a loaded banner at once and reports it. Otherwise it records the wish and leaves the rest
// to the load path, where the loaded handler sees the flag and does not hide the view.
void AdmobManager::Show_BannerAd(int32_t index) {
    if (!bannerSlotChecks(index, "Show_BannerAd")) return;
    const size_t slot = static_cast<size_t>(index);
    const std::shared_ptr<rc::ads::BannerView>& view = _bannerViews[slot];
    if (view && _bannerLoaded[slot]) {
        view->show();
        _bannerShowing[slot] = true;
        const std::string& id = _BannerAdId[slot];
        PrintStatus("Showing banner slot " + std::to_string(index), false);
        adanalytics::reportAdEvent(rc::analytics::AdAction::Show, rc::analytics::AdType::Banner, "ADMOB",
                                   " _BannerAdId " + id);
        adanalytics::reportFirebase("Ad Action = Show", ", Ad Type = Banner ", kBannerLabel + id);
        return;
    }
    // Not loaded yet (or its load failed): wanted on screen; a loading view stays up once loaded.
    _bannerShowing[slot] = true;
    // While a first load is running this call changes nothing. Without a view it creates one, and
    // after a failed load it retries if the back-off has passed.
    LoadAndShow_BannerAd(index);
}

void AdmobManager::Hide_BannerAd(int32_t index) {
    if (!bannerSlotChecks(index, "Hide_BannerAd")) return;
    const size_t slot = static_cast<size_t>(index);
    if (_bannerViews[slot]) _bannerViews[slot]->hide();
    // Cleared even when there is no view or its load is still running, so that a banner finishing
    // later is hidden by the loaded handler.
    _bannerShowing[slot] = false;
    _bannerShowingForAppOpen[slot] = false; // hidden by the game: not due back after an app-open ad
}

void AdmobManager::Destroy_BannerAd(int32_t index) {
    if (!bannerSlotChecks(index, "Destroy_BannerAd")) return;
    const size_t slot = static_cast<size_t>(index);
    if (_bannerViews[slot]) {
        _bannerViews[slot]->destroy();
        PrintStatus("Destroyed banner slot " + std::to_string(index), false);
    }
    // With the pointer empty, the next show request creates a new view instead of reusing the
    // destroyed one.
    _bannerViews[slot] = nullptr;
    _bannerLoaded[slot] = false;
    _bannerShowing[slot] = false;
}

// Moves the wish for each slot from _bannerShowing to _bannerShowingForAppOpen. Slots that are
// wanted but still loading are included, since the flag and not the view is tested. With slots 0
// and 2 wanted out of three, the second table ends up true, false, true.
void AdmobManager::HideBannersForOpenApp() {
    if (lowRam) return;
    for (size_t i = 0; i < _bannerShowing.size(); ++i) {
        if (!_bannerShowing[i]) continue;
        Hide_BannerAd(static_cast<int32_t>(i));
        // Has to follow Hide_BannerAd, which clears this same mark as it does for a hide by the
        // game. In the other order no banner would come back.
        _bannerShowingForAppOpen[i] = true;
    }
}

void AdmobManager::ShowBannersForOpenApp() {
    if (lowRam) return;
    for (size_t i = 0; i < _bannerShowingForAppOpen.size(); ++i) {
        if (!_bannerShowingForAppOpen[i]) continue;
        // The mark is used up before the show, so a second call, for instance a destroy after a
        // close, finds nothing left to restore.
        _bannerShowingForAppOpen[i] = false;
        Show_BannerAd(static_cast<int32_t>(i));
    }
}
