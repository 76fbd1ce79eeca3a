// The ad layer where the straight reading of its design loses ads, rewards or data:
// loads before the SDK start, an app-open ad across a return to the foreground, banners
// hidden for it, a second rewarded request, overlapping countdowns, a failed show.
#include "AdLayerFixture.h"

#include "ads/RewardedCounter.h"

using namespace adtest;

namespace {

class AdLayerMends : public AdLayerTest {
  protected:
    // The second pair belongs to a second request made while the first is still running, so a test
    // can tell whose callbacks ran.
    int rewards = 0, failures = 0, rewards2 = 0, failures2 = 0;
    // The callback holds a reference to the counter, so the counter must outlive the request; the
    // fixture's members do, even when an ad closes late in a test.
    AdsController::Callback count(int& n) {
        return [&n] { ++n; };
    }
    // A frame runs in each state, because without the first one the two settings would cancel out
    // before anything saw the app leave.
    void toForeground() {
        ctx.runtime().setAppInBackground(true);
        ctx.stepFrame();
        ctx.runtime().setAppInBackground(false);
        ctx.stepFrame();
    }
    bool bannerOnScreen(int slot) const {
        for (const auto& b : net->visibleBanners())
            if (b.slot == slot) return true;
        return false;
    }
};

TEST_F(AdLayerMends, LoadsAskedForBeforeTheSdkStartWaitForItAndThenRun) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.region = "EEA"; // the consent form comes first and waits for the player
    startNetwork(s);
    startAnalytics();
    buildLayer();
    ctx.simulate(0.5);
    ASSERT_TRUE(net->consentFormShowing());
    ads->ShowBanner_TopRight();
    ads->ShowRewardedAd_Admob(count(rewards), count(failures));
    // Five seconds are ten times the load latency, so a load sent out too early would have shown
    // up in the request counts below.
    ctx.simulate(5.0);
    EXPECT_EQ(failures, 1); // nothing ready: failed at once, as always
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 0);
    EXPECT_EQ(net->requestCount(AdFormat::Rewarded), 0);
    // The optional is still empty, which differs from false: the start has not given any result
    // yet.
    EXPECT_FALSE(AdmobManager::_isInitialized.has_value());

    ASSERT_TRUE(net->closeConsentForm()); // the player answers: the SDK starts
    // Consent and SDK start take no time in these settings and a load takes 0.5 s, so one second
    // covers the whole chain.
    ctx.simulate(1.0);
    EXPECT_EQ(AdmobManager::_isInitialized, true);
    EXPECT_TRUE(bannerOnScreen(0)) << "the banner wanted before the start is loaded and shown";
    // Exactly one request each: the wish kept from before the start and the start's own loading
    // must not both ask for the same slot.
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 1);
    EXPECT_EQ(net->requestCount(AdFormat::Rewarded), 1) << "the rewarded load ran at the start";
    EXPECT_NE(manager->_rewardedAd[0], nullptr);
}

TEST_F(AdLayerMends, AnAppOpenAdOnScreenSurvivesAReturnToTheForegroundAndItsBannersComeBack) {
    // The 3 s window lets the start-up ad in; with the fixture's default of 0 none would come, and
    // the first check for an app-open ad would fail.
    startAds(LayerSetup{.appOpenWindowSeconds = 3});
    ads->ShowBanner_TopRight();
    ctx.simulate(0.6);
    ASSERT_TRUE(showing(AdFormat::AppOpen));
    const uint64_t id = net->fullScreenAd()->id;
    // The start-up ad covered the screen before the banner loaded: show it now, then cover it.
    net->closeFullScreenAd();
    ctx.stepFrame();
    ASSERT_TRUE(bannerOnScreen(0));
    // The closed ad is used up, so the next one needs its 0.5 s load before the return to the
    // foreground can show it.
    ctx.simulate(0.6);
    toForeground();
    ASSERT_TRUE(showing(AdFormat::AppOpen));
    EXPECT_FALSE(bannerOnScreen(0));
    const uint64_t second = net->fullScreenAd()->id;
    EXPECT_NE(second, id);
    toForeground(); // back again while it shows: it stays
    ASSERT_TRUE(showing(AdFormat::AppOpen));
    EXPECT_EQ(net->fullScreenAd()->id, second);
    net->closeFullScreenAd();
    ctx.stepFrame();
    EXPECT_TRUE(bannerOnScreen(0)) << "its close brings the banner back";
    // Destroyed while on screen (no close event): the banners come back too.
    ctx.simulate(0.6);
    toForeground();
    ASSERT_TRUE(showing(AdFormat::AppOpen));
    // No frame runs after this call and no close event comes, so the destruction itself has to
    // bring the banners back.
    manager->DestroyAppOpenAd();
    EXPECT_FALSE(net->fullScreenAd().has_value());
    EXPECT_TRUE(bannerOnScreen(0));
}

TEST_F(AdLayerMends, ABannerTheGameHidWhileAnAppOpenAdCoveredItStaysHidden) {
    startAds();
    ads->ShowBanner_TopRight();
    ads->ShowBanner_TopLeft();
    ctx.simulate(0.6);
    ASSERT_TRUE(bannerOnScreen(0) && bannerOnScreen(1));
    toForeground();
    ASSERT_TRUE(showing(AdFormat::AppOpen));
    // The manager remembers which banners it hid for the app-open ad. Hiding them now must clear
    // that memory as well, or the close would bring slot 0 back against the game's wish; slot 1
    // returns because it is asked for again.
    ads->HideAllBanners(); // a new scene: the game wants no banner, then only slot 1
    ads->ShowBanner_TopLeft();
    net->closeFullScreenAd();
    ctx.stepFrame();
    EXPECT_FALSE(bannerOnScreen(0));
    EXPECT_TRUE(bannerOnScreen(1));
    EXPECT_FALSE(manager->_bannerShowingForAppOpen[0]);
}

TEST_F(AdLayerMends, ASecondRewardedRequestLeavesTheAdOnScreenWithItsRewardAndClose) {
    startAds();
    loadAllFullScreen();
    ads->ShowRewardedAd_Admob(count(rewards), count(failures));
    ASSERT_TRUE(showing(AdFormat::Rewarded));
    const uint64_t id = net->fullScreenAd()->id;
    ads->ShowRewardedAd_Admob(count(rewards2), count(failures2));
    ads->ShowRewardedInterstitialAd_Admob(count(rewards2), count(failures2));
    // Both late requests share one counter, so 2 means one failure each, reported within the
    // calls.
    EXPECT_EQ(failures2, 2);
    ASSERT_TRUE(showing(AdFormat::Rewarded));
    EXPECT_EQ(net->fullScreenAd()->id, id) << "the ad on screen was not replaced";
    // The reward is due after 1 s on screen, so 1.5 s earns it before the close. The 0.6 s after
    // the close then cover the 0.5 s reload.
    ctx.simulate(1.5);
    net->closeFullScreenAd();
    ctx.simulate(0.6);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewards2, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_NE(manager->_rewardedAd[0], nullptr) << "reloaded after its close";
    int received = 0;
    for (const auto& e : adEvents())
        received += e["action"] == "rewardReceived";
    EXPECT_EQ(received, 1);
}

TEST_F(AdLayerMends, ARequestDuringACountdownJoinsItSoTheGameStaysHeldUntilItsEnd) {
    struct Case {
        const char* name;
        bool firstRewarded;
        bool secondRewarded;
        int rewardsOfSecond;  ///< reward callbacks of the joined request
        int failuresOfSecond; ///< failed callbacks of the joined request
    };
    // The first request decides which ad comes. A rewarded request that joins an interstitial
    // count gets no rewarded ad and fails once, while one that joins a rewarded count is paid by
    // the same single ad.
    const Case cases[] = {
        {"interstitial, then interstitial", false, false, 0, 0},
        {"interstitial, then rewarded", false, true, 0, 1},
        {"rewarded, then rewarded", true, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rewards = failures = rewards2 = failures2 = 0;
        // The layer is built in the first round only; later rounds go on with the same one, which
        // also shows that a joined count leaves nothing behind.
        if (!ads) {
            startAds();
            loadAllFullScreen();
        }
        auto request = [&](bool rewarded, int& r, int& f) {
            if (rewarded)
                ads->ShowRewardedAd_Loading_Admob(count(r), count(f));
            else
                ads->ShowInterstitialAd_Loading_Admob();
        };
        const double start = now();
        request(c.firstRewarded, rewards, failures);
        ctx.simulate(2.0);
        request(c.secondRewarded, rewards2, failures2);
        // Held at 0 for the first count's whole 5 s, then 1.
        double firstRunning = -1.0;
        // The clock here is unscaled time, since scaled time stands still during the count. If the
        // second request at 2 s restarted the count, it would end at 7 s, outside this 5.5 s
        // window, and firstRunning would stay at -1.
        while (now() - start < 5.5) {
            ctx.stepFrame();
            if (ctx.time().timeScale != 0.0f && firstRunning < 0.0) firstRunning = now() - start;
        }
        EXPECT_NEAR(firstRunning, 5.0, 2 * ctx.frameSeconds());
        ASSERT_TRUE(net->fullScreenAd().has_value());
        EXPECT_EQ(net->fullScreenAd()->format, c.firstRewarded ? AdFormat::Rewarded : AdFormat::Interstitial);
        ctx.simulate(1.5);
        net->closeFullScreenAd();
        // A separate count begun by the second request at 2 s would end about now, so its ad would
        // turn up within these 5 s.
        ctx.simulate(5.0); // no second ad comes
        EXPECT_FALSE(net->fullScreenAd().has_value());
        EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f);
        EXPECT_EQ(rewards2, c.rewardsOfSecond);
        EXPECT_EQ(failures2, c.failuresOfSecond);
        EXPECT_EQ(rewards, c.firstRewarded ? 1 : 0);
        // The loads are staggered 2 s apart, so the next case needs this pause to find its ad
        // ready.
        ctx.simulate(6.0); // every slot loaded again
    }
}

TEST_F(AdLayerMends, ACounterCountsOnlyWatchedRewardedAdsUnderItsOwnKey) {
    startAds(LayerSetup{.countdownSeconds = 1});
    loadAllFullScreen();
    ctx.runtime().store().setInt("otherCounter", 5);
    // The object stays inactive until its key, total and listener are set, so the counter never
    // starts with default values.
    rc::Object& o = ctx.scene().createInactiveObject("Unlock");
    auto* counter = o.addComponent<RewardedCounter>();
    counter->_StoreKey = "unlockWatched";
    counter->_TotalCount = 2;
    int unlocked = 0;
    counter->_OnRewarded.addListener([&unlocked](float) { ++unlocked; });
    o.setActive(true);
    // The second ad is closed about 0.1 s after it appears, well before the reward at 1 s, so the
    // count stays at 1. The third brings it to the total of 2, and _OnRewarded fires that once.
    const bool watchToTheEnd[] = {true, false, true};
    const int countAfter[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
        counter->WatchAd();
        ctx.simulate(1.1); // its countdown, then the ad
        ASSERT_TRUE(showing(AdFormat::Rewarded)) << i;
        if (watchToTheEnd[i]) ctx.simulate(1.5);
        net->closeFullScreenAd();
        ctx.simulate(1.0); // the slot loads again
        EXPECT_EQ(ctx.runtime().store().getInt("unlockWatched", 0), countAfter[i]) << i;
    }
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(ctx.runtime().store().getInt("otherCounter", 0), 5) << "each counter keeps its own key";
}

TEST_F(AdLayerMends, AFacadeAdThatFailsToShowDoesNotSkipTheNextAppOpenAttempt) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.interstitial.showFailureRate = 1.0;
    startAds(LayerSetup{.countdownSeconds = 0}, s);
    loadAllFullScreen();
    ads->ShowInterstitialAd_Admob();
    ctx.stepFrames(2);
    EXPECT_FALSE(net->fullScreenAd().has_value());
    // An ad that really opens lowers this flag so that the return from it brings no app-open ad.
    // This one never opened, so a lowered flag would be used up on the next real return and lose
    // that ad.
    EXPECT_TRUE(manager->canShowAppOpen);
    toForeground();
    EXPECT_TRUE(showing(AdFormat::AppOpen));
}

} // namespace

namespace {

struct FaultCase {
    const char* name;
    // The fault is written into the settings before the network is built from them, so it is
    // already active during the SDK start and the first loads.
    std::function<void(rc::ads::SandboxAdSettings&)> fault;
    /// Clears the fault on the running network (and answers the consent form if it waits).
    std::function<void(rc::ads::SandboxAdNetwork&)> clear;
};

// Each format has its own settings, so a fault set on one alone would leave the other slots
// filling normally.
void allFormats(rc::ads::SandboxAdSettings& s,
                const std::function<void(rc::ads::SandboxFormatSettings&)>& f) {
    for (AdFormat format : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                            AdFormat::RewardedInterstitial, AdFormat::AppOpen})
        f(s.format(format));
}

// AdLayerMends already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FaultMatrix : public AdLayerMends, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultMatrix, NothingWaitsOnTheAdsAndRequestsResumeWhenTheFaultClears) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.fullScreenAutoCloseSeconds = 2.0; // as in a headless run
    GetParam().fault(s);
    // The parts are started one by one because startAds asserts that the SDK is up within 1 s,
    // which the cases with an unanswered consent form or a failing start cannot meet.
    startNetwork(s);
    startAnalytics();
    buildLayer(LayerSetup{.countdownSeconds = 3});
    ctx.simulate(3.0);

    // Whatever the game asks for, every countdown ends within its count and time runs again.
    ads->ShowBanner_TopRight();
    // A round takes 13.7 s. With loads of 30 s the first two rounds, ending at 3 + 27.4 = 30.4 s,
    // run almost wholly on empty slots, and the third can meet ads that have arrived since.
    for (int round = 0; round < 3; ++round) {
        ads->ShowInterstitialAd_Admob();
        ctx.simulate(3.1);
        EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f) << "round " << round;
        ctx.simulate(2.5); // an ad that did show has closed by itself
        ads->ShowRewardedAd_Loading_Admob(count(rewards), count(failures));
        ctx.simulate(3.1);
        EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f) << "round " << round;
        ctx.simulate(2.5);
        ads->ShowRewardedAd_Admob(count(rewards), count(failures));
        ctx.simulate(2.5);
    }
    // The last request was 2.5 s ago and an ad closes by itself after 2 s, so one still on screen
    // here is stuck.
    EXPECT_FALSE(net->fullScreenAd().has_value());
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f);

    // The fault clears: within the longest back-off every slot is filled and the banner is up.
    GetParam().clear(*net);
    // A default-built settings object supplies the consent latency, because exactSettings sets its
    // own to 0. kRetryMaxSeconds covers a retry that was put off just before the fault cleared,
    // and the 8 s leave room for the staggered loads, which take about 6.6 s.
    ctx.simulate(rc::ads::SandboxAdSettings{}.consentLatencySeconds + AdmobManager::kRetryMaxSeconds + 8.0);
    EXPECT_EQ(AdmobManager::_isInitialized, true);
    ads->ShowBanner_TopRight();
    ctx.simulate(0.6);
    EXPECT_TRUE(bannerOnScreen(0));
    EXPECT_NE(manager->_interstitialAd[0], nullptr);
    EXPECT_NE(manager->_rewardedAd[0], nullptr);
    ads->ShowInterstitialAd_Admob();
    ctx.simulate(1.1);
    EXPECT_TRUE(showing(AdFormat::Interstitial));
}

void noFill(rc::ads::SandboxAdSettings& s) {
    allFormats(s, [](rc::ads::SandboxFormatSettings& f) { f.fillRate = 0.0; });
}
// One function clears every case: it restores all five formats and the SDK start, and what was not
// broken stays as it was. The region is not reset; the waiting consent form is answered instead,
// and the result is ignored because the other cases have no form on screen.
void healthy(rc::ads::SandboxAdNetwork& net) {
    const rc::ads::SandboxAdSettings exact = exactSettings();
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                       AdFormat::RewardedInterstitial, AdFormat::AppOpen})
        net.settings().format(f) = exact.format(f);
    net.settings().initializeFails = false;
    net.closeConsentForm();
}

// The last argument makes each case's name part of the test name, so the names must be unique and
// hold only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    AdLayer, FaultMatrix,
    ::testing::Values(
        FaultCase{"fillZero", noFill, healthy},
        FaultCase{"everyLoadFails",
                  [](rc::ads::SandboxAdSettings& s) {
                      allFormats(s, [](rc::ads::SandboxFormatSettings& f) { f.loadErrorRate = 1.0; });
                  },
                  healthy},
        FaultCase{"everyShowFails",
                  [](rc::ads::SandboxAdSettings& s) {
                      allFormats(s, [](rc::ads::SandboxFormatSettings& f) { f.showFailureRate = 1.0; });
                  },
                  healthy},
        FaultCase{"thirtySecondLatency",
                  [](rc::ads::SandboxAdSettings& s) {
                      allFormats(s, [](rc::ads::SandboxFormatSettings& f) { f.loadLatencySeconds = 30.0; });
                  },
                  healthy},
        FaultCase{"consentNeverAnswered", [](rc::ads::SandboxAdSettings& s) { s.region = "EEA"; }, healthy},
        FaultCase{"sdkStartFails", [](rc::ads::SandboxAdSettings& s) { s.initializeFails = true; }, healthy}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

} // namespace
