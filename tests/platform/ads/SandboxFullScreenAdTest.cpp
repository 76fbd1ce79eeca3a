/*
 * Follows full-screen ads through load, show, close and destroy on the simulated network, and
 * checks both the awaited results and the journal of callbacks. An ad object serves one load and
 * one show, and the network has at most one ad on screen at a time. A show can be refused for
 * several reasons, and some refusals leave the ad usable while others do not. Callbacks are queued
 * and arrive with a later frame, so the tests step the context before reading the journal. Time on
 * screen runs on unscaled time, expiry on the network's own clock.
 */
#include "AdTestSupport.h"

using namespace rc;
using namespace rc::ads;
using namespace rc::ads::test;

namespace {

// The reward falls due after 4 s and the ad closes by itself after 5 s, so an ad left alone earns
// its reward before it closes. The settings are filled in before start(), which receives them.
struct FullScreenTest : AdNetworkFixture {
    void SetUp() override {
        auto s = exactSettings();
        s.fullScreenAutoCloseSeconds = 5.0;
        s.rewardAfterSeconds = 4.0;
        s.interstitial.paidValueMicros = 5'000'000'123; // above the 32-bit range
        start(s);
    }
    std::shared_ptr<InterstitialAd> loadedInterstitial() {
        auto ad = net->createInterstitialAd();
        EXPECT_EQ(loadNow(ad)->error, 0);
        // Attached after the load, so the journal begins with the show.
        ad->setCallbacks(journalCallbacks());
        return ad;
    }
};

} // namespace

TEST_F(FullScreenTest, ShowRaisesOpenedImpressionPaidThenClosesByItselfAfterItsRealSeconds) {
    auto ad = loadedInterstitial();
    // With the time scale at 0 game time stands still, so a close timer that ran on scaled time
    // would never fire. That is why the times below are read from unscaledTime.
    ctx.runtime().setTimeScale(0.0f); // the game pauses under a full-screen ad
    const double shownAt = ctx.time().unscaledTime;
    auto shown = watch(ad->show(), ctx);
    EXPECT_TRUE(j.entries.empty()) << "events come from the queue, not from inside show()";
    ASSERT_TRUE(net->fullScreenAd().has_value());
    EXPECT_EQ(net->fullScreenAd()->format, AdFormat::Interstitial);
    EXPECT_NEAR(net->fullScreenAd()->closesAtSeconds, shownAt + 5.0, 1e-9);
    ctx.stepFrame();
    EXPECT_TRUE(shown->done && shown->error == 0);
    EXPECT_EQ(j.joined(), "opened impression paid:5000000123");
    ctx.runUntil([&] { return j.count("closed") > 0; }, 10.0);
    EXPECT_EQ(j.joined(), "opened impression paid:5000000123 closed");
    // The close is noticed on a frame, so it may come up to one frame away from the exact 5
    // seconds.
    EXPECT_NEAR(ctx.time().unscaledTime - shownAt, 5.0, ctx.frameSeconds() + 1e-9);
    EXPECT_FALSE(net->fullScreenAd().has_value());
}

TEST_F(FullScreenTest, AnAdServesOneLoadAndOneShow) {
    auto ad = loadedInterstitial();
    ad->show();
    EXPECT_TRUE(net->closeFullScreenAd());
    ctx.stepFrame();
    j.clear();
    auto second = watch(ad->show(), ctx);
    // A used ad cannot be loaded again either; the game has to create a new one. Only the refused
    // show raises an event, so the journal holds one entry for the two errors.
    auto reload = watch(ad->load("unit", {}), ctx);
    ctx.stepFrame();
    EXPECT_EQ(second->error, int(AdErrorCode::AdAlreadyUsed));
    EXPECT_EQ(reload->error, int(AdErrorCode::AdAlreadyUsed));
    EXPECT_EQ(j.joined(), "failed:AdAlreadyUsed") << "a refused show also raises the failed-to-open event";
    EXPECT_FALSE(ad->canShow());
}

TEST_F(FullScreenTest, ShowBeforeLoadedIsNotReadyAndASecondLoadIsInProgress) {
    auto ad = net->createInterstitialAd();
    ad->setCallbacks(journalCallbacks());
    auto first = watch(ad->load("unit", {}), ctx);
    auto second = watch(ad->load("unit", {}), ctx);
    // Asking too early costs nothing: the ad is not marked as used, and it can be shown once the
    // first load finishes.
    auto early = watch(ad->show(), ctx);
    ctx.stepFrame();
    EXPECT_EQ(second->error, int(AdErrorCode::LoadInProgress));
    EXPECT_EQ(early->error, int(AdErrorCode::NotReady));
    EXPECT_EQ(j.joined(), "failed:NotReady");
    ctx.simulate(1.0);
    EXPECT_EQ(first->error, 0) << "the refused calls leave the load under way alone";
    EXPECT_TRUE(ad->canShow());
}

struct RewardCase {
    double closeAfter; ///< real seconds on screen before the close button (< 0: closes by itself)
    bool rewarded;
    const char* journal;
};

class RewardedClose : public FullScreenTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedClose, EarnsTheRewardOnlyWhenWatchedLongEnough) {
    const auto c = GetParam();
    auto ad = net->createRewardedAd();
    ASSERT_EQ(loadNow(ad)->error, 0);
    FullScreenAdCallbacks cb;
    cb.onFullScreenContentClosed = [this] { j.entries.push_back("closed"); };
    ad->setCallbacks(cb);
    ad->show([this](const RewardItem& r) {
        j.entries.push_back("reward:" + r.type + ":" + std::to_string(r.amount));
    });
    // A negative value skips the close button and leaves the ad to its 5 s timer. Zero is a real
    // case: the ad is closed before a single frame has passed.
    if (c.closeAfter >= 0.0) {
        ctx.simulate(c.closeAfter);
        EXPECT_TRUE(net->closeFullScreenAd());
    }
    // Longer than the 5 s timer, so the untouched ad has closed by now. For the others it shows
    // that no late reward or second close follows.
    ctx.simulate(6.0);
    EXPECT_EQ(j.joined(), c.journal);
    EXPECT_FALSE(net->fullScreenAd().has_value());
}

// The reward needs 4 s on screen: 4.5 s earns it, 2.0 s does not, and the self-closing ad passes
// the mark at 5 s. When earned, the reward arrives before the closed event.
INSTANTIATE_TEST_SUITE_P(Closes, RewardedClose,
                         ::testing::Values(RewardCase{-1.0, true, "reward:coins:1 closed"},
                                           RewardCase{4.5, true, "reward:coins:1 closed"},
                                           RewardCase{2.0, false, "closed"},
                                           RewardCase{0.0, false, "closed"}));

TEST_F(FullScreenTest, AppOpenAdsExpireFourHoursAfterLoadingByTheMovableClock) {
    auto ad = net->createAppOpenAd();
    ASSERT_EQ(loadNow(ad)->error, 0);
    ad->setCallbacks(journalCallbacks());
    // Moving the network's clock ages the ad without simulating four hours of frames. One second
    // short of the limit it can still be shown.
    net->clock().advance(4 * 3600.0 - 1.0);
    EXPECT_TRUE(ad->canShow());
    net->clock().advance(1.0);
    EXPECT_FALSE(ad->canShow());
    auto shown = watch(ad->show(), ctx);
    ctx.stepFrame();
    EXPECT_EQ(shown->error, int(AdErrorCode::Expired));
    EXPECT_EQ(j.joined(), "failed:Expired");
    EXPECT_FALSE(net->fullScreenAd().has_value());

    auto other = net->createInterstitialAd();
    ASSERT_EQ(loadNow(other)->error, 0);
    net->clock().advance(24 * 3600.0);
    EXPECT_TRUE(other->canShow()) << "interstitials do not expire by default";
}

TEST_F(FullScreenTest, ShowFailuresRaiseTheFailedEventAndLeaveNothingOnScreen) {
    auto showing = loadedInterstitial();
    showing->show();
    auto other = net->createAppOpenAd();
    ASSERT_EQ(loadNow(other)->error, 0);
    other->setCallbacks(journalCallbacks());
    // Both ads write to the same journal, so the interstitial's own show events are dropped before
    // the refusal is checked.
    j.clear();
    auto refused = watch(other->show(), ctx);
    ctx.stepFrame();
    EXPECT_EQ(refused->error, int(AdErrorCode::AnotherAdShowing));
    EXPECT_EQ(j.joined(), "failed:AnotherAdShowing");
    net->closeFullScreenAd();
    EXPECT_TRUE(other->canShow()) << "an ad refused for another on screen stays usable";

    net->settings().appOpen.showFailureRate = 1.0;
    // The interstitial's closed event is still queued at this point, so clearing does not remove
    // it; it arrives with the next frame, ahead of the failure.
    j.clear();
    auto failed = watch(other->show(), ctx);
    ctx.stepFrame();
    EXPECT_EQ(failed->error, int(AdErrorCode::InternalError));
    EXPECT_EQ(j.joined(), "closed failed:InternalError"); // the interstitial's close, then the failure
    EXPECT_FALSE(net->fullScreenAd().has_value());
}

TEST_F(FullScreenTest, NoShowWhileTheAppIsInTheBackground) {
    auto ad = loadedInterstitial();
    ctx.runtime().setAppInBackground(true);
    // A show refused for the background does not use up the ad: back in the foreground it can be
    // shown without a new load.
    auto shown = watch(ad->show(), ctx);
    ctx.stepFrame();
    EXPECT_EQ(shown->error, int(AdErrorCode::AppNotInForeground));
    ctx.runtime().setAppInBackground(false);
    EXPECT_TRUE(ad->canShow());
}

TEST_F(FullScreenTest, ClicksAreReportedWhileOnScreen) {
    auto ad = loadedInterstitial();
    EXPECT_FALSE(net->clickFullScreenAd());
    ad->show();
    EXPECT_TRUE(net->clickFullScreenAd());
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "opened impression paid:5000000123 clicked");
}

TEST_F(FullScreenTest, DestroyEndsALoadWithDestroyedAndTakesAShownAdAwaySilently) {
    auto loading = net->createRewardedInterstitialAd();
    auto out = watch(loading->load("unit", {}), ctx);
    loading->destroy();
    ctx.stepFrame();
    EXPECT_EQ(out->error, int(AdErrorCode::Destroyed));

    auto ad = loadedInterstitial();
    ad->show();
    ctx.stepFrame();
    j.clear();
    // Takes the ad off the screen at once. The 6 s that follow run past the 5 s close timer, which
    // must not raise a closed event any more.
    ad->destroy();
    EXPECT_FALSE(net->fullScreenAd().has_value());
    ctx.simulate(6.0);
    EXPECT_TRUE(j.entries.empty()) << "no callback after destroy";
}

TEST_F(FullScreenTest, ADroppedAdEndsItsLoadWithDestroyed) {
    // The returned pointer is a temporary that dies at the end of this statement while the load is
    // pending. The awaited result must still complete, or a game waiting on it would hang.
    auto out = watch(net->createInterstitialAd()->load("unit", {}), ctx);
    ctx.stepFrame();
    EXPECT_TRUE(out->done);
    EXPECT_EQ(out->error, int(AdErrorCode::Destroyed));
}

TEST_F(FullScreenTest, ACallbackMayDestroyItsOwnAdAndLoadTheNext) {
    auto slot = loadedInterstitial();
    std::shared_ptr<InterstitialAd> next;
    FullScreenAdCallbacks cb;
    // The ad is destroyed, and the test's pointer to it dropped, while its own closed callback is
    // still running, so raising the event must not depend on the game keeping the ad. Starting the
    // next load from inside the callback has to work as well.
    cb.onFullScreenContentClosed = [&] {
        slot->destroy(); // the game's reload-on-close
        slot.reset();
        next = net->createInterstitialAd();
        next->load("unit", {});
    };
    slot->setCallbacks(cb);
    slot->show();
    net->closeFullScreenAd();
    ctx.simulate(1.0);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->canShow());
}

TEST(SandboxAdClock, AnInjectedClockDecidesExpiry) {
    rc::test::RuntimeTestContext ctx;
    // Declared before the network because the clock function holds a reference to it. Simulated
    // seconds do not move this clock, so the ad's age counts from 1000.
    double localTime = 1000.0;
    auto s = exactSettings();
    s.appOpen.lifetimeSeconds = 60.0;
    SandboxAdNetwork net(ctx.runtime(), s, [&localTime] { return localTime; });
    net.initialize();
    auto ad = net.createAppOpenAd();
    ad->load("unit", {});
    ctx.simulate(1.0);
    ASSERT_TRUE(ad->canShow());
    EXPECT_DOUBLE_EQ(net.clock().now(), 1000.0);
    localTime += 59.0;
    EXPECT_TRUE(ad->canShow());
    // The limit itself counts as expired: at an age of 59 s the ad is usable, at exactly 60 s it
    // is not.
    localTime += 1.0;
    EXPECT_FALSE(ad->canShow());
}
