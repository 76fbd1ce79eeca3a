// Shared fixture of the ad layer tests: a runtime with a sandbox ad network (exact
// settings: no jitter, fixed latencies, ads stay on screen until closed), the analytics
// outbox with both services up, a live Firebase handler, and the ad layer object
// (facade, ad manager, consent controller, loading overlay) built in code.
#pragma once

#include "ads/AdmobManager.h"
#include "ads/AdsController.h"
#include "ads/ConsentController.h"
#include "analytics/FirebaseAnalyticsHandler.h"
#include "platform/ads/SandboxAdNetwork.h"
#include "platform/analytics/AnalyticsOutbox.h"
#include "platform/analytics/OutboxFirebaseAnalytics.h"
#include "platform/analytics/OutboxGameAnalytics.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace adtest {

using rc::ads::AdFormat;

/// The unit lists and flags of the ad layer a test builds.
struct LayerSetup {
    int banners = 3;
    int interstitials = 1;
    int rewarded = 1;
    int rewardedInterstitials = 1;
    bool testMode = true;
    bool consentController = true;
    /// 0 closes the app-open start-up window at once, so no start-up ad covers the screen.
    int32_t appOpenWindowSeconds = 0;
    int32_t countdownSeconds = 5;
    std::function<void(AdmobManager&)> configure = nullptr;
};

/// The unit id of entry `i` of a format ("banner-0", ...), with spaces around it.
inline std::string rawUnitId(const std::string& format, int i) {
    return "  " + format + "-" + std::to_string(i) + " ";
}

inline rc::ads::SandboxAdSettings exactSettings() {
    rc::ads::SandboxAdSettings s;
    s.initializeLatencySeconds = 0.0;
    s.consentLatencySeconds = 0.0;
    s.fullScreenAutoCloseSeconds = 0.0; // on screen until closeFullScreenAd()
    s.rewardAfterSeconds = 1.0;
    s.consentFormAutoCloseSeconds = 0.0;
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                       AdFormat::RewardedInterstitial, AdFormat::AppOpen}) {
        s.format(f).loadLatencySeconds = 0.5;
        s.format(f).loadLatencyJitterSeconds = 0.0;
    }
    return s;
}

inline rc::Status noScene(rc::Scene&, rc::Object&) {
    return {};
}

class AdLayerTest : public ::testing::Test {
  protected:
    rc::test::RuntimeTestContext ctx;
    std::unique_ptr<rc::ads::SandboxAdNetwork> net;
    std::unique_ptr<rc::analytics::AnalyticsOutbox> outbox;
    std::unique_ptr<rc::analytics::OutboxGameAnalytics> ga;
    std::unique_ptr<rc::analytics::OutboxFirebaseAnalytics> firebase;

    rc::Object* root = nullptr;
    AdsController* ads = nullptr;
    AdmobManager* manager = nullptr;
    ConsentController* consent = nullptr;
    rc::Object* canvas = nullptr;
    rc::Object* timer = nullptr;
    rc::Object* background = nullptr;
    rc::Text* display = nullptr;

    void SetUp() override {
        AdmobManager::_isInitialized.reset(); // class-wide: one SDK start per run, and each test is a run
        ConsentController::Showform = nullptr;
        ctx.runtime().scenes().setBuildList({{"A", "", noScene}, {"B", "", noScene}});
        ctx.runtime().scenes().loadNow(0);
    }

    void TearDown() override {
        ConsentController::Showform = nullptr;
        firebase.reset();
        ga.reset();
        outbox.reset();
        net.reset();
    }

    void startNetwork(rc::ads::SandboxAdSettings settings = exactSettings()) {
        net = std::make_unique<rc::ads::SandboxAdNetwork>(ctx.runtime(), std::move(settings));
    }

    /// Both analytics services up, with a live Firebase handler that passes events on.
    void startAnalytics() {
        outbox = std::make_unique<rc::analytics::AnalyticsOutbox>(ctx.runtime(), std::filesystem::path());
        rc::analytics::KeySources none;
        none.environment = [](const char*) { return std::optional<std::string>(); };
        ga = std::make_unique<rc::analytics::OutboxGameAnalytics>(*outbox, none);
        ga->configureKeys(std::string(32, 'a'), std::string(40, 'b'));
        ga->initialize();
        firebase = std::make_unique<rc::analytics::OutboxFirebaseAnalytics>(*outbox);
        firebase->initialize();
        auto* handler = ctx.scene().createObject("Firebase").addComponent<FirebaseAnalyticsHandler>();
        handler->InitializeFirebase_Analytics();
    }

    /// Builds the ad layer (inactive while its fields are set), then activates it.
    void buildLayer(const LayerSetup& setup = {}) {
        root = &ctx.scene().createInactiveObject("Ads");
        canvas = &ctx.scene().createObject("AdCanvas", root);
        timer = &ctx.scene().createObject("TimerPanel", canvas);
        background = &ctx.scene().createObject("Background", timer);
        display = ctx.scene().createObject("Countdown", timer).addComponent<rc::Text>();
        ads = root->addComponent<AdsController>();
        manager = root->addComponent<AdmobManager>();
        if (setup.consentController) consent = root->addComponent<ConsentController>();
        ads->TestMode = setup.testMode;
        ads->_admobManager = manager->handleAs<AdmobManager>();
        ads->_LoadingAdStuff.Canvas = canvas->handle();
        ads->_LoadingAdStuff._Timer_Panel = timer->handle();
        ads->_LoadingAdStuff._BackGround = background->handle();
        ads->_LoadingAdStuff._CountdownDisplay = display->handleAs<rc::Text>();
        ads->_LoadingAdStuff._CountdownTime = setup.countdownSeconds;
        if (consent) manager->_consentController = consent->handleAs<ConsentController>();
        const rc::ads::AdPosition positions[] = {rc::ads::AdPosition::TopRight, rc::ads::AdPosition::TopLeft,
                                                 rc::ads::AdPosition::BottomLeft};
        const BannerAdSize sizes[] = {BannerAdSize::Banner, BannerAdSize::Banner,
                                      BannerAdSize::MediumRectangle};
        for (int i = 0; i < setup.banners; ++i) {
            _bannerAd unit;
            unit.ANDROID = rawUnitId("banner", i);
            unit._AdPosition = positions[i % 3];
            unit.adSize = sizes[i % 3];
            manager->_BannerAdUnit.push_back(unit);
        }
        for (int i = 0; i < setup.interstitials; ++i)
            manager->_InterstitialAdUnit.push_back({rawUnitId("interstitial", i), ""});
        for (int i = 0; i < setup.rewarded; ++i)
            manager->_RewardedAdUnit.push_back({rawUnitId("rewarded", i), ""});
        for (int i = 0; i < setup.rewardedInterstitials; ++i)
            manager->_RewardedInterstitalAdUnit.push_back({rawUnitId("rewardedInterstitial", i), ""});
        manager->_AppOpenAdUnit = {rawUnitId("appOpen", 0), ""};
        manager->SecondslimitToShowAppOpen = setup.appOpenWindowSeconds;
        if (setup.configure) setup.configure(*manager);
        root->setActive(true);
    }

    /// Network, analytics and layer, run until the SDK start has completed.
    void startAds(const LayerSetup& setup = {}, rc::ads::SandboxAdSettings settings = exactSettings()) {
        startNetwork(std::move(settings));
        startAnalytics();
        buildLayer(setup);
        ASSERT_TRUE(sdkStarted(1.0));
    }

    bool sdkStarted(double maxSeconds) {
        return ctx.runUntil([] { return AdmobManager::_isInitialized == true; }, maxSeconds);
    }

    /// Runs until every full-screen slot of the default layer has loaded (staggered 2 s apart).
    void loadAllFullScreen() { ctx.simulate(6.6); }

    double now() const { return ctx.time().unscaledTime; }

    bool showing(AdFormat format) const {
        auto ad = net->fullScreenAd();
        return ad && ad->format == format;
    }

    /// The analytics records of a service and kind, parsed.
    std::vector<nlohmann::json> records(const std::string& service, const std::string& kind) const {
        std::vector<nlohmann::json> out;
        if (!outbox) return out;
        for (const auto& r : outbox->records())
            if (r.service == service && r.kind == kind) out.push_back(nlohmann::json::parse(r.line));
        return out;
    }
    std::vector<nlohmann::json> adEvents() const { return records("gameanalytics", "ad"); }
    std::vector<nlohmann::json> businessEvents() const { return records("gameanalytics", "business"); }
    std::vector<nlohmann::json> firebaseEvents() const { return records("firebase", "event"); }
};

/// {"action", "adType", "sdkName", "placement"} of a GameAnalytics ad record.
inline std::vector<std::string> adEventFields(const nlohmann::json& j) {
    return {j["action"], j["adType"], j["sdkName"], j["placement"]};
}

/// {"currency", amount, "itemType", "itemId", "cartType"} of a business record, amount as text.
inline std::vector<std::string> businessFields(const nlohmann::json& j) {
    return {j["currency"], std::to_string(j["amount"].get<int64_t>()), j["itemType"], j["itemId"],
            j["cartType"]};
}

/// {name, "parameter=value", ...} of a Firebase event (text values as they are, numbers in decimal).
inline std::vector<std::string> firebaseFields(const nlohmann::json& j) {
    std::vector<std::string> out{j["name"]};
    for (const auto& p : j["params"])
        out.push_back(p["name"].get<std::string>() + "=" +
                      (p["value"].is_string() ? p["value"].get<std::string>() : p["value"].dump()));
    return out;
}

} // namespace adtest
