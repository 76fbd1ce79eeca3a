// AdmobManager: the app-open ad. It loads when the SDK start completes, shows at most
// once at start-up (within `SecondslimitToShowAppOpen` game seconds of the first run)
// and then on every return to the foreground, if it is younger than `TIMEOUT` by the
// SDK's clock and the facade has not just shown a full-screen ad. While it covers the
// screen the banners that were on screen are hidden; they come back when it closes.
#include "ads/AdAnalytics.h"
#include "ads/AdmobManager.h"

namespace {
double sdkNow() {
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    return ads ? ads->clock().now() : 0.0;
}
} // namespace

void AdmobManager::LoadAppOpenAd() {
    if (lowRam) return;
    if (_appOpenAd) {
        _appOpenAd->destroy();
        _appOpenAd = nullptr;
    }
    if (appOpenShowing_) {
        // Taken off screen without its close event: the banners hidden for it come back.
        appOpenShowing_ = false;
        ShowBannersForOpenApp();
    }
    if (_AppOpenAdId.empty()) {
        PrintStatus("No app-open unit id: no app-open ad is loaded", false);
        return;
    }
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    if (!ads) return;
    std::shared_ptr<rc::ads::AppOpenAd> ad = ads->createAppOpenAd();
    if (!ad) {
        PrintStatus("The ads service made no app-open ad", true);
        return;
    }
    ad->setSlot(0); // the one app-open slot
    PrintStatus("Requesting app open ad " + _AppOpenAdId, false);
    ad->load(_AppOpenAdId, rc::ads::AdRequest{})
        .onCompletion([self = handleAs<AdmobManager>(), ad](const rc::Future<rc::ads::ResponseInfo>& done) {
            AdmobManager* m = self.get();
            if (!m) return;
            if (done.error() != 0) {
                m->PrintStatus("App open ad failed to load an ad with error : " + done.errorMessage(), false);
                return;
            }
            if (!done.ok()) return;
            if (m->_appOpenAd && m->_appOpenAd != ad) m->_appOpenAd->destroy(); // an overlapping load
            m->_appOpenAd = ad;
            m->_expireTime = sdkNow() + TIMEOUT;
            m->RegisterEventHandlers(*ad);
            m->PrintStatus("App open ad loaded with response : " + done.result()->responseId, false);
            if (!m->showFirstOpen && m->CanShowAppopenAtStartup) {
                m->ShowAdIfAvailable();
                m->showFirstOpen = true;
            }
        });
}

void AdmobManager::ShowAdIfAvailable() {
    if (lowRam) return;
    if (appOpenShowing_) {
        PrintStatus("App open ad is on screen already.", false); // back from the background while it shows
        return;
    }
    if (!canShowAppOpen) {
        canShowAppOpen = true; // this one attempt is skipped
        PrintStatus("App open ad skipped after a full-screen ad.", false);
        return;
    }
    if (_appOpenAd && _appOpenAd->canShow() && sdkNow() < _expireTime) {
        PrintStatus("Showing app open ad.", false);
        appOpenShowing_ = true;
        _appOpenAd->show();
        HideBannersForOpenApp();
        return;
    }
    LoadAppOpenAd();
}

void AdmobManager::DestroyAppOpenAd() {
    if (lowRam) return;
    if (_appOpenAd) {
        PrintStatus("Destroying app open ad.", false);
        _appOpenAd->destroy();
    }
    _appOpenAd = nullptr;
    if (appOpenShowing_) {
        appOpenShowing_ = false;
        ShowBannersForOpenApp();
    }
}

void AdmobManager::OnAppStateChanged(rc::ads::AppState state) {
    PrintStatus(std::string("App State changed to : ") +
                    (state == rc::ads::AppState::Foreground ? "Foreground" : "Background"),
                false);
    if (state == rc::ads::AppState::Foreground) ShowAdIfAvailable();
}

void AdmobManager::RegisterEventHandlers(rc::ads::AppOpenAd& ad) {
    const rc::Handle<AdmobManager> self = handleAs<AdmobManager>();
    rc::ads::FullScreenAdCallbacks c;
    c.onPaid = [self](const rc::ads::AdValue& value) {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus(
            "App open ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".", false);
        adanalytics::reportPaid(value, "AppOpen ", m->_AppOpenAdId,
                                ", Formate = AppOpen, _AppOpen AdId = " + m->_AppOpenAdId);
    };
    c.onImpression = [self] {
        if (AdmobManager* m = self.get()) m->PrintStatus("App open ad recorded an impression.", false);
    };
    c.onClicked = [self] {
        if (AdmobManager* m = self.get()) m->PrintStatus("App open ad was clicked.", false);
    };
    c.onFullScreenContentOpened = [self] {
        if (AdmobManager* m = self.get()) m->PrintStatus("App open ad full screen content opened.", false);
        adanalytics::reportAdEvent(rc::analytics::AdAction::Show, rc::analytics::AdType::AppOpen, "Admob",
                                   "<AppOpenAd>");
    };
    c.onFullScreenContentClosed = [self] {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("App open ad full screen content closed.", false);
        m->appOpenShowing_ = false;
        m->ShowBannersForOpenApp();
        m->LoadAppOpenAd();
    };
    c.onFullScreenContentFailed = [self](const rc::ads::AdError& error) {
        AdmobManager* m = self.get();
        if (!m) return;
        m->PrintStatus("App open ad failed to open full screen content with error : " + error.message, true);
        m->appOpenShowing_ = false;
        m->ShowBannersForOpenApp();
        m->LoadAppOpenAd();
    };
    ad.setCallbacks(std::move(c));
}
