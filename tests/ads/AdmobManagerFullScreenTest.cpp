// AdmobManager full-screen slots: load, show, reload after use, and their analytics.
#include "AdLayerFixture.h"

using namespace adtest;

namespace {

class AdmobManagerFullScreen : public AdLayerTest {
  protected:
    int rewards = 0;
    int failures = 0;
    AdmobManager::Callback reward() {
        return [this] { ++rewards; };
    }
    AdmobManager::Callback failed() {
        return [this] { ++failures; };
    }

    void startLoaded(rc::ads::SandboxAdSettings s = exactSettings()) {
        startAds(LayerSetup{.testMode = false}, std::move(s));
        loadAllFullScreen();
    }
};

TEST_F(AdmobManagerFullScreen, AnInterstitialShowsReportsItsValueAndReloadsWhenClosed) {
    startLoaded();
    ASSERT_NE(manager->_interstitialAd[0], nullptr);
    manager->ShowInterstitialAd(0);
    ASSERT_TRUE(showing(AdFormat::Interstitial));
    EXPECT_EQ(net->fullScreenAd()->adUnitId, "interstitial-0");
    ctx.stepFrames(2);
    ASSERT_EQ(businessEvents().size(), 1u);
    EXPECT_EQ(businessFields(businessEvents()[0]),
              (std::vector<std::string>{"USD", "12000", "InterStitial ad id", "interstitial-0", ""}));
    ASSERT_EQ(firebaseEvents().size(), 1u);
    EXPECT_EQ(firebaseFields(firebaseEvents()[0]),
              (std::vector<std::string>{"adValue.CurrencyCode = USD", ", adValue.Value = 12000",
                                        ", Formate = InterStitial, InterStitial Ad Id = interstitial-0"}));
    EXPECT_TRUE(adEvents().empty()); // interstitials send no ad events

    ASSERT_TRUE(net->closeFullScreenAd());
    ctx.stepFrame();
    EXPECT_EQ(manager->_interstitialAd[0], nullptr); // reloading: empty while in flight
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 2);
    ctx.simulate(0.6);
    ASSERT_NE(manager->_interstitialAd[0], nullptr);
    EXPECT_TRUE(manager->_interstitialAd[0]->canShow());
}

TEST_F(AdmobManagerFullScreen, ARewardedAdWatchedToTheEndCallsTheRewardOnce) {
    startLoaded();
    manager->ShowRewardedAd(0, reward(), failed());
    ctx.simulate(1.5); // the reward is earned after 1 s on screen
    EXPECT_EQ(rewards, 1);
    ASSERT_TRUE(net->closeFullScreenAd());
    ctx.simulate(0.5);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(adEvents().size(), 2u);
    EXPECT_EQ(adEventFields(adEvents()[0]),
              (std::vector<std::string>{"show", "rewardedVideo", "Admob", "<RewardedAd>"}));
    EXPECT_EQ(adEventFields(adEvents()[1]),
              (std::vector<std::string>{"rewardReceived", "rewardedVideo", "Admob", "<RewardedAd>"}));
    ASSERT_EQ(businessEvents().size(), 1u);
    EXPECT_EQ(businessFields(businessEvents()[0]),
              (std::vector<std::string>{"USD", "20000", "Rewarded", "rewarded-0", ""}));
    EXPECT_EQ(firebaseFields(firebaseEvents()[0])[2],
              ", Formate = Rewarded video, Rewarded Ad Id = rewarded-0");
}

TEST_F(AdmobManagerFullScreen, ARewardedAdClosedEarlySendsTheRewardEventButCallsNoReward) {
    startLoaded();
    manager->ShowRewardedAd(0, reward(), failed());
    ctx.simulate(0.5);
    ASSERT_TRUE(net->closeFullScreenAd());
    ctx.simulate(2.0);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(adEvents().size(), 2u);
    EXPECT_EQ(adEvents()[1]["action"], "rewardReceived");
}

TEST_F(AdmobManagerFullScreen, AClosedAdReloadsItsSlotBeforeAnyAnalyticsOfTheClose) {
    startLoaded();
    std::vector<std::string> seen;
    outbox->addObserver([&](const rc::analytics::AnalyticsRecord& r) {
        if (r.kind == "ad" && r.name.rfind("rewardReceived", 0) == 0)
            seen.push_back(r.name + " after " +
                           std::to_string(net->requestCount(AdFormat::Rewarded) +
                                          net->requestCount(AdFormat::RewardedInterstitial)) +
                           " loads");
    });
    manager->ShowRewardedAd(0, nullptr, nullptr);
    ctx.stepFrame();
    net->closeFullScreenAd();
    ctx.stepFrame();
    manager->ShowRewarded_InterstitalAd(0, nullptr, nullptr);
    ctx.stepFrame();
    net->closeFullScreenAd();
    ctx.stepFrame();
    // Two first loads, then each close counts its own reload before its record.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "rewardReceived:rewardedVideo:Admob:<RewardedAd> after 3 loads",
                        "rewardReceived:rewardedVideo:Admob:<Rewarded_InterstitialAd> after 4 loads"}));
}

TEST_F(AdmobManagerFullScreen, ARewardedInterstitialRewardsFirstThenReportsTheShow) {
    startLoaded();
    const std::string id = "rewardedInterstitial-0";
    std::vector<int> rewardsAtShowRecord;
    outbox->addObserver([&](const rc::analytics::AnalyticsRecord& r) {
        if (r.kind == "ad" && r.name.rfind("show", 0) == 0) rewardsAtShowRecord.push_back(rewards);
    });
    manager->ShowRewarded_InterstitalAd(0, reward(), failed());
    ctx.simulate(1.5);
    net->closeFullScreenAd();
    ctx.stepFrame();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewardsAtShowRecord, std::vector<int>{1});
    ASSERT_EQ(adEvents().size(), 2u);
    EXPECT_EQ(adEventFields(adEvents()[0]), (std::vector<std::string>{"show", "rewardedVideo", "ADMOB",
                                                                      " RewardedInterstitialAdId " + id}));
    EXPECT_EQ(adEventFields(adEvents()[1]), (std::vector<std::string>{"rewardReceived", "rewardedVideo",
                                                                      "Admob", "<Rewarded_InterstitialAd>"}));
    ASSERT_EQ(businessEvents().size(), 1u);
    EXPECT_EQ(businessFields(businessEvents()[0]),
              (std::vector<std::string>{"USD", "18000", "RewardedInterstital ", id, ""}));
    const auto fb = firebaseEvents();
    ASSERT_EQ(fb.size(), 2u); // paid, then the reward's show
    EXPECT_EQ(firebaseFields(fb[0])[2],
              ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = " + id);
    EXPECT_EQ(firebaseFields(fb[1]),
              (std::vector<std::string>{"Ad Action = Show", ", Ad Type = RewardedInterstitial ",
                                        ", RewardedInterstitial Ad Id = " + id}));
}

struct OutsideCase {
    const char* name;
    int index;
};

class FullScreenSlotOutsideTheList : public AdmobManagerFullScreen,
                                     public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(FullScreenSlotOutsideTheList, CallsFailedOnlyAndLoadsNothing) {
    startLoaded();
    const int index = GetParam().index;
    const int loadsBefore = net->requestCount(AdFormat::Interstitial) +
                            net->requestCount(AdFormat::Rewarded) +
                            net->requestCount(AdFormat::RewardedInterstitial);
    manager->ShowRewardedAd(index, reward(), failed());
    EXPECT_EQ(failures, 1);
    manager->ShowRewarded_InterstitalAd(index, reward(), failed());
    EXPECT_EQ(failures, 2);
    manager->ShowInterstitialAd(index);
    AdmobManager& m = *manager;
    m.RequestAndLoadInterstitialAd(index);
    m.RequestAndLoadRewardedAd(index);
    m.RequestAndLoadRewarded_InterstitalAd(index);
    m.DestroyInterstitialAd(index);
    m.DestroyRewardedlAd(index);
    m.DestroyRewarded_InterstitalAd(index);
    ctx.simulate(1.0);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(net->fullScreenAd().has_value());
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial) + net->requestCount(AdFormat::Rewarded) +
                  net->requestCount(AdFormat::RewardedInterstitial),
              loadsBefore);
    EXPECT_NE(manager->_interstitialAd[0], nullptr); // slot 0 untouched
    EXPECT_EQ(ctx.log().count("is outside the"), 9); // each of the nine calls names the bad slot
}

INSTANTIATE_TEST_SUITE_P(AdmobManagerFullScreen, FullScreenSlotOutsideTheList,
                         ::testing::Values(OutsideCase{"below", -1}, OutsideCase{"past", 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdmobManagerFullScreen, InLowRamModeNothingLoadsAndNoCallbackRuns) {
    ctx.runtime().device().setMemoryMegabytes(512);
    startNetwork();
    startAnalytics();
    buildLayer(LayerSetup{.configure = [](AdmobManager& m) { m.StopShowingAdsOnLowEndDevices = true; }});
    ctx.simulate(7.0);
    ASSERT_TRUE(manager->lowRam);
    manager->ShowInterstitialAd(0);
    manager->ShowRewardedAd(0, reward(), failed());
    manager->ShowRewarded_InterstitalAd(0, reward(), failed());
    manager->RequestAndLoadInterstitialAd(0);
    manager->RequestAndLoadRewardedAd(0);
    manager->RequestAndLoadRewarded_InterstitalAd(0);
    ctx.simulate(2.0);
    EXPECT_EQ(rewards + failures, 0);
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                       AdFormat::RewardedInterstitial, AdFormat::AppOpen})
        EXPECT_EQ(net->requestCount(f), 0) << rc::ads::adFormatName(f);
}

TEST_F(AdmobManagerFullScreen, AFailedLoadLeavesTheSlotEmptyUntilTheNextShowRequest) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.rewarded.fillRate = 0.0;
    startLoaded(s);
    EXPECT_EQ(manager->_rewardedAd[0], nullptr);
    ctx.simulate(10.0);
    EXPECT_EQ(net->requestCount(AdFormat::Rewarded), 1); // no retry by itself
    manager->ShowRewardedAd(0, reward(), failed());
    EXPECT_EQ(failures, 1); // at once
    EXPECT_EQ(net->requestCount(AdFormat::Rewarded), 2);
    EXPECT_TRUE(ctx.logged("Rewarded ad failed to load an ad with error : no fill"));
}

TEST_F(AdmobManagerFullScreen, AnAdThatFailsToOpenReloadsItsSlot) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.interstitial.showFailureRate = 1.0;
    startLoaded(s);
    manager->ShowInterstitialAd(0);
    ctx.stepFrame();
    EXPECT_FALSE(showing(AdFormat::Interstitial));
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 2);
    EXPECT_TRUE(ctx.logged("Interstitial ad failed to open full screen content"));
}

struct PaidCase {
    int64_t micros;
    std::string amount;
};

class PaidValue : public AdmobManagerFullScreen, public ::testing::WithParamInterface<PaidCase> {};

TEST_P(PaidValue, ReachesAnalyticsAsItsLow32Bits) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.interstitial.paidValueMicros = GetParam().micros;
    startLoaded(s);
    manager->ShowInterstitialAd(0);
    ctx.stepFrames(2);
    ASSERT_EQ(businessEvents().size(), 1u);
    EXPECT_EQ(businessFields(businessEvents()[0])[1], GetParam().amount);
    EXPECT_EQ(firebaseFields(firebaseEvents()[0])[1], ", adValue.Value = " + GetParam().amount);
}

INSTANTIATE_TEST_SUITE_P(AdmobManagerFullScreen, PaidValue,
                         ::testing::Values(PaidCase{12000, "12000"},
                                           PaidCase{(int64_t(1) << 32) + 12345, "12345"},
                                           PaidCase{(int64_t(1) << 31) + 1, "-2147483647"},
                                           PaidCase{(int64_t(5) << 32), "0"}));

TEST_F(AdmobManagerFullScreen, OverlappingLoadsOfOneSlotKeepTheLaterAd) {
    startLoaded();
    manager->RequestAndLoadInterstitialAd(0);
    ctx.simulate(0.25);
    manager->RequestAndLoadInterstitialAd(0);
    ctx.simulate(1.0);
    ASSERT_NE(manager->_interstitialAd[0], nullptr);
    EXPECT_TRUE(manager->_interstitialAd[0]->canShow());
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 3);
}

TEST_F(AdmobManagerFullScreen, RemovingTheAdLayerWhileAdsLoadAndShowIsSafe) {
    startAds();
    manager->ShowRewardedAd(0, reward(), failed()); // not loaded yet: a load starts
    ctx.simulate(2.2);
    manager->ShowInterstitialAd(0);
    ASSERT_TRUE(showing(AdFormat::Interstitial));
    ctx.scene().destroy(*root);
    ctx.simulate(3.0);
    EXPECT_FALSE(net->fullScreenAd().has_value()); // the manager's ads went with it
    EXPECT_EQ(rewards, 0);
}

} // namespace
