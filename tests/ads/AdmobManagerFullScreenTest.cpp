// AdmobManager full-screen slots: load, show, reload after use, and their analytics.
#include "AdLayerFixture.h"

using namespace adtest;

namespace {

// Drives the three kinds of full-screen slot through the sandbox network. Reward and failure
// callbacks only count, so a test can tell a callback that ran twice from one that ran once, and
// one that never ran.
class AdmobManagerFullScreen : public AdLayerTest {
  protected:
    int rewards = 0;
    int failures = 0;
    // The callback captures this fixture and adds to its counter, so it must not run after the
    // test has ended.
    AdmobManager::Callback reward() {
        return [this] { ++rewards; };
    }
    AdmobManager::Callback failed() {
        return [this] { ++failures; };
    }

    // Returns with the full-screen slots filled, each kind having made one request. Tests build on
    // that count: a first reload brings it to 2. With testMode off the ads carry ids such as
    // "interstitial-0".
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
    // The paid report arrives with the frames after the ad opens, so the records are read only
    // after stepping.
    ctx.stepFrames(2);
    ASSERT_EQ(businessEvents().size(), 1u);
    // The amount is in whole cents: 12000 micro-units are 1.2 cents, which gives "1".
    EXPECT_EQ(
        businessFields(businessEvents()[0]),
        (std::vector<std::string>{"USD", "1", "InterStitial ad id", "interstitial-0", ""})); // 1.2 cents
    EXPECT_EQ(businessEvents()[0]["fields"]["valueMicros"], 12000);
    ASSERT_EQ(firebaseEvents().size(), 1u);
    EXPECT_EQ(firebaseFields(firebaseEvents()[0]),
              (std::vector<std::string>{"adValue_CurrencyCode_USD", "adValue_Value=12000",
                                        "Formate=InterStitial", "InterStitial_Ad_Id=interstitial-0"}));
    EXPECT_TRUE(firebaseEvents()[0]["valid"].get<bool>());
    ASSERT_EQ(adEvents().size(), 1u); // its show, when it opened
    EXPECT_EQ(adEventFields(adEvents()[0]),
              (std::vector<std::string>{"show", "interstitial", "Admob", "<InterstitialAd>"}));

    ASSERT_TRUE(net->closeFullScreenAd());
    // The close is handled by the next frame, which empties the slot and starts the second
    // request. Until that load answers, the slot holds no ad to show.
    ctx.stepFrame();
    EXPECT_EQ(manager->_interstitialAd[0], nullptr); // reloading: empty while in flight
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 2);
    ctx.simulate(0.6);
    ASSERT_NE(manager->_interstitialAd[0], nullptr);
    // A filled slot is not enough; the ad in it must also be one that has not been used up.
    EXPECT_TRUE(manager->_interstitialAd[0]->canShow());
}

TEST_F(AdmobManagerFullScreen, ARewardedAdWatchedToTheEndCallsTheRewardOnce) {
    startLoaded();
    manager->ShowRewardedAd(0, reward(), failed());
    ctx.simulate(1.5); // the reward is earned after 1 s on screen
    EXPECT_EQ(rewards, 1);
    // Closing comes after the reward was earned and must not pay it again. The half second that
    // follows gives a late second callback time to appear.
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
              (std::vector<std::string>{"USD", "2", "Rewarded", "rewarded-0", ""}));
    EXPECT_EQ(firebaseFields(firebaseEvents()[0]),
              (std::vector<std::string>{"adValue_CurrencyCode_USD", "adValue_Value=20000",
                                        "Formate=Rewarded video", "Rewarded_Ad_Id=rewarded-0"}));
}

TEST_F(AdmobManagerFullScreen, ARewardedAdClosedEarlyCallsNoRewardAndReportsNone) {
    // The order matters: the first pass starts the layer and the second reuses it, so the counters
    // and event lists run on across both kinds.
    for (const bool interstitialKind : {false, true}) {
        SCOPED_TRACE(interstitialKind ? "rewarded interstitial" : "rewarded");
        if (interstitialKind)
            manager->ShowRewarded_InterstitalAd(0, reward(), failed());
        else {
            startLoaded();
            manager->ShowRewardedAd(0, reward(), failed());
        }
        ctx.simulate(0.5);
        ASSERT_TRUE(net->closeFullScreenAd());
        // The ad was on screen for 0.5 s, short of the 1 s a reward takes. These 2 s would
        // complete it if time went on counting after the close. An early close is not a failure
        // either, so neither callback runs.
        ctx.simulate(2.0);
        EXPECT_EQ(rewards, 0);
        EXPECT_EQ(failures, 0);
        for (const auto& e : adEvents())
            EXPECT_NE(e["action"], "rewardReceived") << e.dump();
    }
    EXPECT_EQ(adEvents().size(), 2u); // the two shows
}

TEST_F(AdmobManagerFullScreen, AClosedAdReloadsItsSlotBeforeAnyAnalyticsOfTheClose) {
    startLoaded();
    std::vector<std::string> seen;
    // The observer runs as the record is made, so it captures how many loads had been requested at
    // that moment. Checking the totals afterwards could not show the order.
    outbox->addObserver([&](const rc::analytics::AnalyticsRecord& r) {
        if (r.kind == "ad" && r.name.rfind("rewardReceived", 0) == 0)
            seen.push_back(r.name + " after " +
                           std::to_string(net->requestCount(AdFormat::Rewarded) +
                                          net->requestCount(AdFormat::RewardedInterstitial)) +
                           " loads");
    });
    // Both callbacks may be null: the reward is still earned and recorded, with nobody to call.
    // The record is made at the close, not at the moment of earning, which is why its count
    // includes the reload.
    manager->ShowRewardedAd(0, nullptr, nullptr);
    ctx.simulate(1.5); // watched to its reward
    net->closeFullScreenAd();
    ctx.stepFrame();
    manager->ShowRewarded_InterstitalAd(0, nullptr, nullptr);
    ctx.simulate(1.5);
    net->closeFullScreenAd();
    ctx.stepFrame();
    // Two first loads, then each close counts its own reload before its record.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "rewardReceived:rewardedVideo:Admob:<RewardedAd> after 3 loads",
                        "rewardReceived:rewardedVideo:Admob:<Rewarded_InterstitialAd> after 4 loads"}));
}

TEST_F(AdmobManagerFullScreen, ARewardedInterstitialReportsItsShowWhenItOpensAndItsRewardWhenEarned) {
    startLoaded();
    const std::string id = "rewardedInterstitial-0";
    // Holds the reward count at the time of each show record. A single 0 proves both that there
    // was one such record and that it came before the reward.
    std::vector<int> rewardsAtShowRecord;
    outbox->addObserver([&](const rc::analytics::AnalyticsRecord& r) {
        if (r.kind == "ad" && r.name.rfind("show", 0) == 0) rewardsAtShowRecord.push_back(rewards);
    });
    manager->ShowRewarded_InterstitalAd(0, reward(), failed());
    ctx.simulate(1.5);
    net->closeFullScreenAd();
    ctx.stepFrame();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewardsAtShowRecord, std::vector<int>{0}); // on screen, before its reward
    ASSERT_EQ(adEvents().size(), 2u);
    EXPECT_EQ(adEventFields(adEvents()[0]), (std::vector<std::string>{"show", "rewardedVideo", "ADMOB",
                                                                      " RewardedInterstitialAdId " + id}));
    EXPECT_EQ(adEventFields(adEvents()[1]), (std::vector<std::string>{"rewardReceived", "rewardedVideo",
                                                                      "Admob", "<Rewarded_InterstitialAd>"}));
    // Amounts round to the nearest cent: 18000 micro-units are 1.8 cents and give "2". The
    // trailing space in the label is part of the compared text.
    ASSERT_EQ(businessEvents().size(), 1u);
    EXPECT_EQ(businessFields(businessEvents()[0]),
              (std::vector<std::string>{"USD", "2", "RewardedInterstital ", id, ""}));
    // This kind sends Firebase a show event as well as the paid one; an interstitial sends the
    // paid one only. The order of the two is checked too.
    const auto fb = firebaseEvents();
    ASSERT_EQ(fb.size(), 2u); // the show when it opened, then paid
    EXPECT_EQ(firebaseFields(fb[0]),
              (std::vector<std::string>{"Ad_Action_Show", "Ad_Type=RewardedInterstitial",
                                        "RewardedInterstitial_Ad_Id=" + id}));
    EXPECT_EQ(firebaseFields(fb[1]),
              (std::vector<std::string>{"adValue_CurrencyCode_USD", "adValue_Value=18000",
                                        "Formate=RewardedInterstitial", "RewardedInterstitial_Ad_Id=" + id}));
}

// An index just outside a list of one slot: -1 lies before it and 1 is the first past its end.
struct OutsideCase {
    const char* name;
    int index;
};

class FullScreenSlotOutsideTheList : public AdmobManagerFullScreen,
                                     public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(FullScreenSlotOutsideTheList, CallsFailedOnlyAndLoadsNothing) {
    startLoaded();
    const int index = GetParam().index;
    // The first loads have already been counted, so the test compares with this sum instead of
    // with zero.
    const int loadsBefore = net->requestCount(AdFormat::Interstitial) +
                            net->requestCount(AdFormat::Rewarded) +
                            net->requestCount(AdFormat::RewardedInterstitial);
    manager->ShowRewardedAd(index, reward(), failed());
    EXPECT_EQ(failures, 1);
    manager->ShowRewarded_InterstitalAd(index, reward(), failed());
    EXPECT_EQ(failures, 2);
    // ShowInterstitialAd takes no callbacks, so a bad index shows only in the log and failures
    // stays at 2.
    manager->ShowInterstitialAd(index);
    AdmobManager& m = *manager;
    m.RequestAndLoadInterstitialAd(index);
    m.RequestAndLoadRewardedAd(index);
    m.RequestAndLoadRewarded_InterstitalAd(index);
    m.DestroyInterstitialAd(index);
    m.DestroyRewardedlAd(index);
    m.DestroyRewarded_InterstitalAd(index);
    // Gives a delayed load or callback time to turn up before the counts are read again.
    ctx.simulate(1.0);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(net->fullScreenAd().has_value());
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial) + net->requestCount(AdFormat::Rewarded) +
                  net->requestCount(AdFormat::RewardedInterstitial),
              loadsBefore);
    // A bad index must not be clamped to the nearest slot: the destroy calls above would then have
    // emptied slot 0.
    EXPECT_NE(manager->_interstitialAd[0], nullptr); // slot 0 untouched
    EXPECT_EQ(ctx.log().count("is outside the"), 9); // each of the nine calls names the bad slot
}

INSTANTIATE_TEST_SUITE_P(AdmobManagerFullScreen, FullScreenSlotOutsideTheList,
                         ::testing::Values(OutsideCase{"below", -1}, OutsideCase{"past", 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// The parts are started one by one instead of through startAds, so that the device's memory is set
// before the manager exists and the option is switched on while the layer is built.
TEST_F(AdmobManagerFullScreen, InLowRamModeNothingLoadsAndNoCallbackRuns) {
    ctx.runtime().device().setMemoryMegabytes(512);
    startNetwork();
    startAnalytics();
    buildLayer(LayerSetup{.configure = [](AdmobManager& m) { m.StopShowingAdsOnLowEndDevices = true; }});
    // Long enough for the memory check and for the staggered first loads, had they been allowed.
    // lowRam is asserted next because the rest proves nothing without it.
    ctx.simulate(7.0);
    ASSERT_TRUE(manager->lowRam);
    manager->ShowInterstitialAd(0);
    manager->ShowRewardedAd(0, reward(), failed());
    manager->ShowRewarded_InterstitalAd(0, reward(), failed());
    manager->RequestAndLoadInterstitialAd(0);
    manager->RequestAndLoadRewardedAd(0);
    manager->RequestAndLoadRewarded_InterstitalAd(0);
    ctx.simulate(2.0);
    // Low-RAM mode answers a show request with silence, whereas a bad index calls failed. A caller
    // that waits for one of the two callbacks gets neither here.
    EXPECT_EQ(rewards + failures, 0);
    // The counts run from the start of the network, so they cover the automatic first loads as
    // well as the six calls above.
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                       AdFormat::RewardedInterstitial, AdFormat::AppOpen})
        EXPECT_EQ(net->requestCount(f), 0) << rc::ads::adFormatName(f);
}

// Each check falls 0.1 s after a load is due. Counted from the first load, the checks come at 0.1,
// 4.6, 13.1, 29.6, 62.1, 126.6 and 191.1 s, and each must find exactly one more request than the
// last.
TEST_F(AdmobManagerFullScreen, AFailedSlotLoadsAgainByItselfWithAGrowingCappedBackOffUntilItFills) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.rewarded.fillRate = 0.0;
    startAds(LayerSetup{.testMode = false}, s);
    const double firstLoad = now() + 2.0; // the staggered first loads: interstitial, then rewarded
    // Loads at 0 then 4, 8, 16, 32, 64, 64 s (real time) after each answer of 0.5 s.
    const double backOff[] = {4, 8, 16, 32, 64, 64};
    const std::vector<int> expected{1, 2, 3, 4, 5, 6, 7}; // one more load after each back-off
    double at = firstLoad;
    std::vector<int> counts;
    at = firstLoad + 0.1;
    ctx.simulate(at - now());
    counts.push_back(net->requestCount(AdFormat::Rewarded));
    for (double wait : backOff) {
        // Adds the 0.5 s answer and the back-off to an absolute time. Simulating up to that time,
        // not for a fixed span, keeps small step errors from adding up over three minutes.
        at += 0.5 + wait;
        ctx.simulate(at - now());
        counts.push_back(net->requestCount(AdFormat::Rewarded));
    }
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(manager->_rewardedAd[0], nullptr);
    // The fault clears: the next load fills the slot, and the back-off starts again from the first step.
    net->settings().rewarded.fillRate = 1.0;
    // The seventh load is still in flight here. If it fails, its remaining 0.4 s, the 64 s
    // back-off and the next 0.5 s answer make 64.9 s, just inside this wait.
    ctx.simulate(65.0);
    ASSERT_NE(manager->_rewardedAd[0], nullptr);
    // A fill resets the count, so a later failure would wait 4 s again, not 64.
    EXPECT_EQ(manager->rewardedLoads[0].failures, 0);
    // A show request still loads at once and fails at once, as before.
    manager->_rewardedAd[0]->destroy();
    // Empties the slot by hand, without the manager's own destroy call, so that the show below
    // meets an empty slot with no back-off running.
    manager->_rewardedAd[0] = nullptr;
    const int before = net->requestCount(AdFormat::Rewarded);
    // No time is simulated after the call, so both the failure callback and the new request have
    // to come from within it.
    manager->ShowRewardedAd(0, reward(), failed());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(net->requestCount(AdFormat::Rewarded), before + 1);
}

TEST(AdmobManagerRetry, TheBackOffDoublesFromFourSecondsUpToSixtyFour) {
    // The first failure waits 4 s and each further one doubles that, so the fifth gives 4 x 16 =
    // 64. Zero failures count as one, and 100 checks that the cap holds where plain doubling would
    // run far beyond it.
    const std::pair<int, double> cases[] = {{0, 4}, {1, 4}, {2, 8}, {3, 16}, {5, 64}, {6, 64}, {100, 64}};
    for (const auto& [failures, seconds] : cases)
        EXPECT_DOUBLE_EQ(AdmobManager::retryDelaySeconds(failures), seconds) << failures;
}

TEST_F(AdmobManagerFullScreen, AnAdThatFailsToOpenReloadsItsSlot) {
    rc::ads::SandboxAdSettings s = exactSettings();
    // The ad still loads normally; only opening it fails. That separates this path from a failed
    // load, which has to wait out a back-off.
    s.interstitial.showFailureRate = 1.0;
    startLoaded(s);
    manager->ShowInterstitialAd(0);
    ctx.stepFrame();
    EXPECT_FALSE(showing(AdFormat::Interstitial));
    // One frame after the failed opening the second request is already out, so the reload does not
    // wait for the 4 s step.
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 2);
    EXPECT_TRUE(ctx.logged("Interstitial ad failed to open full screen content"));
}

// A paid value and the cents expected from it, rounded to nearest: 4294979641 micro-units are
// 429497.96 cents, so "429498".
struct PaidCase {
    // 64 bits wide because the larger cases exceed 32. Cut to 32 bits, 2^32 + 12345 would arrive
    // as 12345 and report 1 cent, and 5 x 2^32 would arrive as 0.
    int64_t micros;
    std::string amount;
};

class PaidValue : public AdmobManagerFullScreen, public ::testing::WithParamInterface<PaidCase> {};

TEST_P(PaidValue, ReachesAnalyticsWholeInMicroUnitsAndInCents) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.interstitial.paidValueMicros = GetParam().micros;
    startLoaded(s);
    manager->ShowInterstitialAd(0);
    ctx.stepFrames(2);
    ASSERT_EQ(businessEvents().size(), 1u);
    // Index 1 is the amount in the business fields and the value in the Firebase fields, so both
    // services are checked against the same payment.
    EXPECT_EQ(businessFields(businessEvents()[0])[1], GetParam().amount);
    EXPECT_EQ(businessEvents()[0]["fields"]["valueMicros"], GetParam().micros);
    EXPECT_EQ(firebaseFields(firebaseEvents()[0])[1], "adValue_Value=" + std::to_string(GetParam().micros));
}

// Micro-units; GameAnalytics' amount in cents. Values past 32 bits keep every bit.
INSTANTIATE_TEST_SUITE_P(AdmobManagerFullScreen, PaidValue,
                         ::testing::Values(PaidCase{12000, "1"}, PaidCase{3'000'000'000, "300000"},
                                           PaidCase{(int64_t(1) << 32) + 12345, "429498"},
                                           PaidCase{(int64_t(5) << 32), "2147484"}));

TEST_F(AdmobManagerFullScreen, OverlappingLoadsOfOneSlotKeepTheLaterAd) {
    startLoaded();
    // The slot is already filled when this load starts, and the next request comes 0.25 s later,
    // before the 0.5 s answer. Two answers then arrive for one slot.
    manager->RequestAndLoadInterstitialAd(0);
    ctx.simulate(0.25);
    manager->RequestAndLoadInterstitialAd(0);
    ctx.simulate(1.0);
    ASSERT_NE(manager->_interstitialAd[0], nullptr);
    // canShow tells a live ad from one that was destroyed when the other answer replaced it. Three
    // requests are the first load plus these two; neither overlapping call is dropped.
    EXPECT_TRUE(manager->_interstitialAd[0]->canShow());
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 3);
}

TEST_F(AdmobManagerFullScreen, RemovingTheAdLayerWhileAdsLoadAndShowIsSafe) {
    startAds();
    manager->ShowRewardedAd(0, reward(), failed()); // not loaded yet: a load starts
    // By now the interstitial has loaded, so the layer can be removed with one ad on screen and
    // other slots still at work.
    ctx.simulate(2.2);
    manager->ShowInterstitialAd(0);
    ASSERT_TRUE(showing(AdFormat::Interstitial));
    ctx.scene().destroy(*root);
    // Answers and timers still pending come due after the manager is gone and must not reach it.
    // From here the test reads only the network and its own counter.
    ctx.simulate(3.0);
    EXPECT_FALSE(net->fullScreenAd().has_value()); // the manager's ads went with it
    EXPECT_EQ(rewards, 0);
}

} // namespace
