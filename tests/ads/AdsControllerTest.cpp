/*
 * Exercises the ads facade first on small hand-built scenes without an ad network, then on the
 * shared ad layer with a sandbox network. The first half covers the single instance, the removal
 * of duplicates, the sleep setting and requests that have nothing to show. The second half sends
 * requests through the facade to the ad manager and checks what the network received, what is on
 * screen and which callback ran. Countdown tests also watch the time scale, which is 0 during the
 * count and 1 after it. Manager fields go in before its first frame, and requests follow it.
 */
#include "ads/AdsController.h"

#include "AdLayerFixture.h"

#include "ads/AdmobManager.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using rc::test::RuntimeTestContext;

namespace {

// Adds nothing and returns a default Status, which counts as success. The tests create the facade
// themselves and need the scenes only to switch between them.
rc::Status emptyScene(rc::Scene&, rc::Object&) {
    return {};
}

/// A facade root with its ad manager and loading overlay, built inactive so
/// the fields are set before the facade is created.
struct Facade {
    rc::Object* root;
    AdsController* ads;
    AdmobManager* manager;
    rc::Object* canvas;
    rc::Object* timer;

    // Activating the root is the last step, and it already makes the facade the instance and hands
    // TestMode to its manager, so both can be checked before any frame runs. The raw pointers are
    // valid only while the root lives; a test that expects its removal takes a handle first.
    Facade(rc::Scene& scene, bool testMode) {
        root = &scene.createInactiveObject("Ads");
        canvas = &scene.createObject("LoadingCanvas", root);
        timer = &scene.createObject("Timer", canvas);
        manager = scene.createObject("AdmobManager", root).addComponent<AdmobManager>();
        ads = root->addComponent<AdsController>();
        ads->TestMode = testMode;
        ads->_admobManager = manager->handleAs<AdmobManager>();
        ads->_LoadingAdStuff.Canvas = canvas->handle();
        ads->_LoadingAdStuff._Timer_Panel = timer->handle();
        root->setActive(true);
    }
};

struct AdsScene {
    RuntimeTestContext ctx;
    // Two scenes are listed so that a test can leave the first one. Index 0 is loaded at once,
    // which makes ctx.scene() a listed scene from the start.
    AdsScene() {
        ctx.runtime().scenes().setBuildList({{"A", "", emptyScene}, {"B", "", emptyScene}});
        ctx.runtime().scenes().loadNow(0);
    }
};

} // namespace

TEST(AdsController, FirstFacadeBecomesTheInstanceAndSurvivesSceneLoads) {
    AdsScene s;
    Facade first(s.ctx.scene(), false);
    EXPECT_EQ(AdsController::Instance.get(), first.ads);
    EXPECT_FALSE(first.manager->_TestMode); // copied before the ad manager first runs
    // Both overlay objects were created active, so finding them inactive after this frame is the
    // facade's doing.
    s.ctx.stepFrame();
    EXPECT_FALSE(first.canvas->activeSelf());
    EXPECT_FALSE(first.timer->activeSelf());
    EXPECT_EQ(s.ctx.runtime().device().screenSleepTimeout(), rc::Device::kNeverSleep);

    // Changing scenes destroys what belongs to the old one. An instance that still points to the
    // same facade means its root was kept across the load.
    s.ctx.runtime().scenes().loadScene("B");
    s.ctx.stepFrame();
    EXPECT_EQ(AdsController::Instance.get(), first.ads);
}

TEST(AdsController, ASecondFacadeRemovesItselfAndLeavesTheInstance) {
    AdsScene s;
    Facade first(s.ctx.scene(), true);
    s.ctx.stepFrame();
    first.canvas->setActive(true); // a countdown overlay on screen must not be touched by the newcomer
    // The newcomer carries the opposite flag, so the last check of this test would catch it
    // writing into the first manager.
    Facade second(s.ctx.scene(), false);
    rc::Handle<rc::Object> secondRoot = second.root->handle();
    EXPECT_FALSE(second.manager->_TestMode); // its own manager still gets the flag
    // The removal completes within this frame. Until then second.manager may still be read;
    // afterwards only the handle may be used.
    s.ctx.stepFrame();
    EXPECT_TRUE(secondRoot.empty());
    EXPECT_EQ(AdsController::Instance.get(), first.ads);
    EXPECT_TRUE(first.canvas->activeSelf());
    EXPECT_TRUE(first.manager->_TestMode);
}

TEST(AdsController, DestroyingTheFacadeGivesTheSleepSettingBack) {
    AdsScene s;
    Facade f(s.ctx.scene(), true);
    s.ctx.stepFrame();
    s.ctx.scene().destroy(*f.root);
    s.ctx.stepFrame();
    // A running facade holds kNeverSleep. If it went away without resetting this, the screen would
    // stay on for the rest of the run.
    EXPECT_EQ(s.ctx.runtime().device().screenSleepTimeout(), rc::Device::kSystemSetting);
    EXPECT_TRUE(AdsController::Instance.empty());
}

TEST(AdsController, EveryRequestAgainstEmptyUnitListsDoesNothing) {
    AdsScene s;
    Facade f(s.ctx.scene(), true);
    s.ctx.stepFrame();
    // A countdown sets the scale to 0 and leaves it at 1. Starting from 0.5 means that an
    // unchanged value rules out even a countdown that began and ended between the checks.
    const float scaleBefore = 0.5f;
    s.ctx.runtime().setTimeScale(scaleBefore);
    int rewards = 0, failures = 0;
    auto reward = [&] { ++rewards; };
    auto failed = [&] { ++failures; };
    AdsController& ads = *f.ads;
    ads.HideAllBanners();
    ads.ShowBanner_TopRight();
    ads.HideBanner_TopRight();
    ads.ShowBanner_TopLeft();
    ads.HideBanner_TopLeft();
    ads.ShowBanner_MrectBottomLeft();
    ads.HideBanner_MrectBottomLeft();
    // 7 and -1 lie beyond either end of the list and have to be ignored, not used as indexes.
    ads.HideBanner_Admob(7);
    ads.DestroyBanner_Admob(-1);
    ads.ShowInterstitialAd_Admob();
    ads.ShowInterstitialAd_Loading_Admob();
    ads.ShowRewardedAd_Admob(reward, failed);
    ads.ShowRewardedAd_Loading_Admob(reward, failed);
    ads.ShowRewardedInterstitialAd_Admob(reward, failed);
    ads.ShowRewardedAd_Admob(nullptr);
    ads.Test_ShowReward();
    ads.Test_ShowRewardLoading();
    ads.Test_ShowRewardInter();
    // Leaves time for a late callback or a countdown to show itself before the counts are read.
    s.ctx.simulate(6.0);
    EXPECT_EQ(rewards, 0);
    // With no unit configured the failure callback stays silent too. This differs from a unit that
    // exists but has no ad ready, where it runs at once.
    EXPECT_EQ(failures, 0);
    EXPECT_FLOAT_EQ(s.ctx.time().timeScale, scaleBefore); // no countdown ran
    EXPECT_FALSE(f.canvas->activeSelf());
    EXPECT_EQ(s.ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

TEST(AdsController, RewardedRequestWithNoAdReadyCallsFailedAtOnce) {
    AdsScene s;
    Facade f(s.ctx.scene(), true);
    // One unit of each kind makes the lists non-empty, which turns silence into a reported
    // failure. They are added before the first frame because the manager builds its per-slot
    // tables then. No ad can become ready, as there is no network.
    f.manager->_RewardedAdUnit.push_back({"unit", ""});
    f.manager->_RewardedInterstitalAdUnit.push_back({"unit", ""});
    s.ctx.stepFrame();
    int rewards = 0, failures = 0;
    f.ads->ShowRewardedAd_Admob([&] { ++rewards; }, [&] { ++failures; });
    // Read with no frame in between, so the callback must have run inside the request itself.
    EXPECT_EQ(failures, 1);
    f.ads->ShowRewardedInterstitialAd_Admob([&] { ++rewards; }, [&] { ++failures; });
    EXPECT_EQ(failures, 2);
    f.ads->ShowRewardedAd_Admob([&] { ++rewards; }); // no failure callback given: nothing to call
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(rewards, 0);
}

TEST(AdsController, WithoutAnAdManagerRequestsWarnOnceAndDoNothing) {
    AdsScene s;
    rc::Object& root = s.ctx.scene().createObject("Ads");
    AdsController* ads = root.addComponent<AdsController>();
    s.ctx.stepFrame();
    ads->HideAllBanners();
    ads->ShowInterstitialAd_Admob();
    // Two requests give one warning: the message appears the first time only, so a game that keeps
    // asking does not fill the log.
    EXPECT_EQ(s.ctx.log().count("has no ad manager"), 1);
}

// ---------------------------------------------------------------- with an ad network

namespace {

using namespace adtest;

// Counts the callbacks instead of setting flags, so a reward or failure delivered twice shows up
// as 2.
class AdsControllerWithAds : public AdLayerTest {
  protected:
    int rewards = 0;
    int failures = 0;
    AdsController::Callback reward() {
        return [this] { ++rewards; };
    }
    AdsController::Callback failed() {
        return [this] { ++failures; };
    }
    /// Real seconds from now until the overlay closed without an ad (`shown` false) or a
    /// full-screen ad came up (`shown` true); -1 when neither within `maxSeconds`.
    double secondsUntilEnd(bool& shown, double maxSeconds = 8.0) {
        const double start = now();
        // Polled once per frame, so the end can be noticed up to about a frame late. If it has
        // already come when this is called, as with a zero count, the result is close to 0.
        ctx.runUntil([&] { return net->fullScreenAd().has_value() || !canvas->activeSelf(); }, maxSeconds);
        shown = net->fullScreenAd().has_value();
        // An ad on screen keeps the canvas active, so shown has to be tested as well as the
        // canvas. What remains is the timeout, and its -1 cannot be mistaken for a duration.
        return shown || !canvas->activeSelf() ? now() - start : -1.0;
    }
};

// One interstitial request against one load timing. The two variants differ only when an ad is
// ready before the count ends: the early one shows it at the next whole second, the other waits.
// An ad loaded after 2.5 seconds of a count of 5 thus appears at 3 seconds in the first and at 5
// in the second.
struct CountdownCase {
    const char* name;
    bool early;       ///< ShowInterstitialAd_Admob (else the _Loading_ variant)
    int countdown;    ///< _CountdownTime
    double latency;   ///< interstitial load latency; < 0: never fills
    bool preload;     ///< loaded before the request (else in flight)
    double endsAfter; ///< real seconds from the request to the ad or the closed overlay
    bool shown;
};

class InterstitialCountdown : public AdsControllerWithAds,
                              public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(InterstitialCountdown, HoldsTheGameThenShowsWhenItCan) {
    const CountdownCase c = GetParam();
    rc::ads::SandboxAdSettings s = exactSettings();
    // A load that never fills still needs a duration, so a negative latency becomes half a second
    // and the fill rate of 0 makes the load end without an ad.
    s.interstitial.loadLatencySeconds = c.latency < 0 ? 0.5 : c.latency;
    if (c.latency < 0) s.interstitial.fillRate = 0.0;
    startAds(LayerSetup{.countdownSeconds = c.countdown}, s);
    ctx.stepFrame();
    // Longer than the 0.5 second latency of the preloaded cases, so their ad is ready before the
    // request. The other cases go on with the load still in flight or already bound to fail.
    if (c.preload) ctx.simulate(0.6);
    ctx.runtime().setTimeScale(0.0f); // the game had stopped time itself: the count still ends at 1
    if (c.early)
        ads->ShowInterstitialAd_Admob();
    else
        ads->ShowInterstitialAd_Loading_Admob();
    // With a count of zero or less the overlay may already be closed, or the ad on its way, when
    // the call returns, so there is nothing to check here.
    if (c.countdown > 0) {
        EXPECT_TRUE(canvas->activeSelf());
        EXPECT_TRUE(timer->activeSelf());
        EXPECT_EQ(display->text, std::to_string(c.countdown));
    }
    bool shown = false;
    const double seconds = secondsUntilEnd(shown);
    // The count can only end on a frame, and the polling may see that end one frame later. The
    // tolerance of one and a half frames covers both and stays far below the one-second steps that
    // tell the cases apart.
    EXPECT_NEAR(seconds, c.endsAfter, 1.5 * ctx.frameSeconds());
    EXPECT_EQ(shown, c.shown);
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f);
    EXPECT_FALSE(timer->activeSelf());
    // The text ends at 0 whatever was left of the count. An ad shown after one second of five does
    // not leave 4 behind, and a count of -3 is not displayed.
    EXPECT_EQ(display->text, "0");
    EXPECT_EQ(canvas->activeSelf(), c.shown); // an ad on screen keeps the canvas
    ctx.stepFrame();                          // the ad opens: only then is the next app-open attempt skipped
    EXPECT_EQ(manager->canShowAppOpen, !c.shown);
}

// Without an ad the early variant has no reason to stop and runs all five seconds, while a count
// of zero closes the overlay within the call.
INSTANTIATE_TEST_SUITE_P(
    AdsController, InterstitialCountdown,
    ::testing::Values(CountdownCase{"loadedShowsAfterOneSecond", true, 5, 0.5, true, 1.0, true},
                      CountdownCase{"loadingVariantWaitsTheWholeCount", false, 5, 0.5, true, 5.0, true},
                      CountdownCase{"loadedMidCountShowsAtTheNextWholeSecond", true, 5, 2.5, false, 3.0,
                                    true},
                      CountdownCase{"loadedMidCountLoadingVariantWaits", false, 5, 2.5, false, 5.0, true},
                      CountdownCase{"zeroCountShowsAtOnce", true, 0, 0.5, true, 0.0, true},
                      CountdownCase{"zeroCountWithoutAnAdClosesAtOnce", true, 0, -1, false, 0.0, false},
                      CountdownCase{"noAdRunsTheFullCount", true, 5, -1, false, 5.0, false},
                      CountdownCase{"negativeCountIsNoWait", false, -3, 0.5, true, 0.0, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdsControllerWithAds, TheCountShowsWholeSecondsWhileGameTimeStands) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.interstitial.fillRate = 0.0;
    startAds(LayerSetup{.countdownSeconds = 3}, s);
    ads->ShowInterstitialAd_Loading_Admob();
    const double gameTime = ctx.time().time;
    // Read before any frame runs, because the full count has to appear inside the request call.
    std::vector<std::string> counts{display->text};
    // simulate counts real seconds, so it advances the count although the time scale is 0. The
    // third second stays outside the loop because the scale is back at 1 when it ends.
    for (int i = 0; i < 2; ++i) {
        ctx.simulate(1.0);
        counts.push_back(display->text);
        EXPECT_FLOAT_EQ(ctx.time().timeScale, 0.0f);
        EXPECT_TRUE(background->activeSelf());
    }
    ctx.simulate(1.0);
    counts.push_back(display->text);
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1", "0"}));
    // Game time may still move in the frames where the count begins and ends, hence two frames of
    // slack instead of an exact zero.
    EXPECT_NEAR(ctx.time().time - gameTime, 0.0, 2 * ctx.frameSeconds()); // game time stood
}

TEST_F(AdsControllerWithAds, ACountdownCutShortStillGivesTheTimeScaleBack) {
    startAds();
    ads->ShowInterstitialAd_Loading_Admob();
    ctx.simulate(1.0);
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 0.0f);
    // Deactivating the root stops the countdown before its normal end. The scale must be restored
    // on this path too, and before setActive returns, or the game would stay frozen with nothing
    // left to release it.
    root->setActive(false);
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f);
}

TEST_F(AdsControllerWithAds, LowRamCountdownsRunInFullAndFailedStillRuns) {
    // Set before the layer is built, because the manager decides about low RAM once at its start.
    // The steps are taken one by one instead of through startAds, since the SDK never starts on
    // such a device.
    ctx.runtime().device().setMemoryMegabytes(256);
    startNetwork();
    startAnalytics();
    buildLayer(LayerSetup{.countdownSeconds = 2,
                          .configure = [](AdmobManager& m) { m.StopShowingAdsOnLowEndDevices = true; }});
    ctx.simulate(1.0);
    ads->ShowRewardedAd_Loading_Admob(reward(), failed());
    // 1.5 seconds lie inside the count of two, and the further second passes its end. The count
    // runs although no ad can come, and the failure waits for it.
    ctx.simulate(1.5);
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 0.0f);
    EXPECT_EQ(failures, 0); // not before the count ends
    ctx.simulate(1.0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(rewards, 0);
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f);
    EXPECT_FALSE(net->fullScreenAd().has_value());
}

TEST_F(AdsControllerWithAds, ARewardedRequestShowsTheRewardedAdAndTheRewardComesWhenEarned) {
    startAds();
    loadAllFullScreen();
    ads->ShowRewardedAd_Admob(reward(), failed());
    ASSERT_TRUE(showing(AdFormat::Rewarded));
    ctx.stepFrame(); // opened: the next app-open attempt is skipped
    EXPECT_FALSE(manager->canShowAppOpen);
    // Long enough for the sandbox ad to earn its reward. Closing it afterwards must add neither a
    // second reward nor a failure.
    ctx.simulate(1.5);
    net->closeFullScreenAd();
    ctx.stepFrame();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(failures, 0);
}

TEST_F(AdsControllerWithAds, ARewardedRequestFallsBackToTheRewardedInterstitialAndReloadsTheRewardedSlot) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.rewarded.fillRate = 0.0;
    startAds(LayerSetup{}, s);
    loadAllFullScreen();
    // The fill rate of 0 has left this slot null after its load, which is what sends the request
    // below to the other kind.
    ASSERT_EQ(manager->_rewardedAd[0], nullptr);
    // Taken as a starting point so that the check does not depend on how many requests
    // loadAllFullScreen needed.
    const int before = net->requestCount(AdFormat::Rewarded);
    ads->ShowRewardedAd_Admob(reward(), failed());
    EXPECT_TRUE(showing(AdFormat::RewardedInterstitial));
    EXPECT_EQ(net->requestCount(AdFormat::Rewarded), before + 1);
    ctx.stepFrame();
    EXPECT_FALSE(manager->canShowAppOpen);
    ctx.simulate(1.5);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(failures, 0);
}

// The parameter is the number of rewarded interstitial units: 1 gives a slot with no ad in it, 0
// gives no slot to fall back on.
class RewardedWithNeitherReady : public AdsControllerWithAds, public ::testing::WithParamInterface<int> {};

TEST_P(RewardedWithNeitherReady, FailsAndLoadsTheEmptyRewardedSlotToo) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.rewarded.fillRate = 0.0;
    s.rewardedInterstitial.fillRate = 0.0;
    startAds(LayerSetup{.rewardedInterstitials = GetParam()}, s);
    ctx.simulate(2.6); // the rewarded slot's first load (at 2 s) has failed
    ASSERT_EQ(manager->_rewardedAd[0], nullptr);
    // Changed on the running network and before the request, so the reload that the failed request
    // triggers can succeed and the second request finds an ad.
    net->settings().rewarded.fillRate = 1.0;
    ads->ShowRewardedAd_Admob(reward(), failed());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(net->requestCount(AdFormat::Rewarded), 2) << "the empty rewarded slot loads again";
    // No full-screen ad opened, so the skip of the next app-open attempt must not be used up by a
    // failed request.
    EXPECT_TRUE(manager->canShowAppOpen);
    ctx.simulate(0.6);
    ads->ShowRewardedAd_Admob(reward(), failed());
    EXPECT_TRUE(showing(AdFormat::Rewarded));
}

// With one rewarded interstitial unit and with none.
INSTANTIATE_TEST_SUITE_P(AdsController, RewardedWithNeitherReady, ::testing::Values(1, 0));

TEST_F(AdsControllerWithAds, ARewardedCountdownLoadsAnEmptySlotAndShowsAfterTheFullCount) {
    startAds(LayerSetup{.countdownSeconds = 3});
    ctx.stepFrame();
    ASSERT_EQ(manager->_rewardedAd[0], nullptr); // its first load comes 2 s after the start
    ads->ShowRewardedAd_Loading_Admob(reward(), failed());
    EXPECT_EQ(net->requestCount(AdFormat::Rewarded), 1); // asked for at once
    // The count of three starts with the request, so 2.9 seconds is just before its end and the
    // 3.1 reached below is just after.
    ctx.simulate(2.9);
    EXPECT_FALSE(net->fullScreenAd().has_value()); // loaded, but this variant waits the count
    ctx.simulate(0.2);
    EXPECT_TRUE(showing(AdFormat::Rewarded));
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f);
    EXPECT_EQ(failures, 0);
}

TEST_F(AdsControllerWithAds, ARewardedInterstitialRequestShowsOnlyThatKind) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.rewardedInterstitial.fillRate = 0.0;
    startAds(LayerSetup{}, s);
    loadAllFullScreen();
    ads->ShowRewardedInterstitialAd_Admob(reward(), failed());
    EXPECT_FALSE(net->fullScreenAd().has_value()); // the rewarded ad is ready but not this kind
    EXPECT_EQ(failures, 1);
    // One request from the first loads and one made by the failed request just above.
    EXPECT_EQ(net->requestCount(AdFormat::RewardedInterstitial), 2);
    net->settings().rewardedInterstitial.fillRate = 1.0;
    ctx.simulate(0.6); // that reload was a no-fill too; ask again
    // Fails as well, since the slot is still empty, but starts a load that can now fill. The third
    // request, 0.6 seconds later, finds that ad.
    ads->ShowRewardedInterstitialAd_Admob(reward(), failed());
    ctx.simulate(0.6);
    ads->ShowRewardedInterstitialAd_Admob(reward(), failed());
    EXPECT_TRUE(showing(AdFormat::RewardedInterstitial));
    ctx.stepFrame();
    EXPECT_FALSE(manager->canShowAppOpen);
}

TEST_F(AdsControllerWithAds, BannerRequestsReachTheirSlots) {
    startAds();
    ads->ShowBanner_TopRight();
    ads->ShowBanner_MrectBottomLeft();
    // Banners load at their first show, so they become visible only after the load has finished.
    ctx.simulate(0.6);
    EXPECT_EQ(net->visibleBanners().size(), 2u);
    ads->HideAllBanners();
    EXPECT_TRUE(net->visibleBanners().empty());
    ads->ShowBanner_TopRight(); // loaded and hidden: shown again
    EXPECT_EQ(net->visibleBanners().size(), 1u);
    // Slot 0 holds the top-right banner, the only one visible at this point, so destroying it
    // empties the screen.
    ads->DestroyBanner_Admob(0);
    EXPECT_TRUE(net->visibleBanners().empty());
    ads->HideBanner_Admob(9);
    ads->DestroyBanner_Admob(-2);
    EXPECT_EQ(net->banners().size(), 1u); // slot 2 stays, hidden
    // Two first shows make two requests. Showing a hidden banner again reuses what was loaded, and
    // the indexes outside the list ask for nothing.
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 2);
}

TEST_F(AdsControllerWithAds, WithoutAnAdsServiceACountdownEndsAtOnce) {
    startAnalytics();
    buildLayer();
    ctx.stepFrame();
    ads->ShowInterstitialAd_Admob();
    // No frame has run since the request. With no service there is nothing to wait for, so the
    // overlay is closed and the time scale restored before the call returns. The low-RAM case
    // differs: there the count runs in full.
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f);
    ads->ShowRewardedAd_Loading_Admob(reward(), failed());
    EXPECT_EQ(failures, 1);
}

} // namespace
