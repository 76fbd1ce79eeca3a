/*
 * The sandbox network is run on simulated time and its answers are compared with exact
 * expectations: which loads fill, when they complete, and what happens before initialising and
 * after the network is destroyed. Most tests use the shared fixture, whose start() creates the
 * network and, unless told otherwise, initialises it and runs a frame. Loads answer through
 * futures, so a test attaches a recorder first, then advances the clock, and only then reads the
 * outcome. The random results are predicted by replaying the same seeded generator in the test.
 */
#include "AdTestSupport.h"

#include <random>

using namespace rc;
using namespace rc::ads;
using namespace rc::ads::test;

namespace {

struct RateCase {
    double fillRate;
    double loadErrorRate;
    uint32_t seed;
};

class LoadOutcomes : public AdNetworkFixture, public ::testing::WithParamInterface<RateCase> {};

/// The documented draw order: per load one draw for the error, one for the fill, one for
/// the jitter, from std::mt19937's raw outputs.
std::vector<AdErrorCode> expectedOutcomes(const RateCase& c, int n) {
    std::mt19937 engine(c.seed);
    // Dividing a 32-bit output by 2^32 gives a value from 0 up to but not including 1. A rate of
    // 1.0 therefore always hits and a rate of 0.0 never does.
    auto u = [&] { return double(uint32_t(engine())) / 4294967296.0; };
    std::vector<AdErrorCode> out;
    for (int i = 0; i < n; ++i) {
        // Both draws are made before either is used. Skipping the fill draw after an error would
        // shift the sequence for each later load.
        const bool error = u() < c.loadErrorRate;
        const bool fill = u() < c.fillRate;
        // The jitter draw is thrown away but has to be taken: load i uses outputs 3i to 3i + 2
        // even though these settings have no jitter.
        u();
        // An error outranks the fill: if both draws hit, the load still fails with NetworkError.
        out.push_back(error ? AdErrorCode::NetworkError : fill ? AdErrorCode::None : AdErrorCode::NoFill);
    }
    return out;
}

} // namespace

TEST_P(LoadOutcomes, FollowTheSeededRatesExactly) {
    const RateCase c = GetParam();
    auto s = exactSettings();
    s.seed = c.seed;
    s.interstitial.fillRate = c.fillRate;
    s.interstitial.loadErrorRate = c.loadErrorRate;
    start(s);
    constexpr int kLoads = 400;
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    std::vector<std::shared_ptr<Outcome<ResponseInfo>>> outcomes;
    for (int i = 0; i < kLoads; ++i) {
        ads.push_back(net->createInterstitialAd());
        outcomes.push_back(watch(ads.back()->load("unit", {}), ctx));
    }
    // One second is twice the 0.5 s load latency, so all the loads have answered by then.
    ctx.simulate(1.0);
    const auto expected = expectedOutcomes(c, kLoads);
    int filled = 0;
    for (int i = 0; i < kLoads; ++i) {
        ASSERT_TRUE(outcomes[i]->done);
        EXPECT_EQ(outcomes[i]->error, int(expected[i])) << "load " << i;
        EXPECT_EQ(ads[i]->canShow(), expected[i] == AdErrorCode::None) << "load " << i;
        filled += outcomes[i]->error == 0;
    }
    // The arithmetic itself is sound: the share filled is near the rates asked for.
    const double share = double(filled) / kLoads;
    // A load fills if it escapes the error and then hits the fill rate. With rates 0.25 and 0.8
    // that is 0.75 * 0.8 = 0.6, about 240 of 400 loads, and the tolerance of 0.08 allows 32 either
    // way.
    const double want = (1.0 - c.loadErrorRate) * c.fillRate;
    EXPECT_NEAR(share, want, 0.08);
    // Failed and unfilled loads count as requests too.
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), kLoads);
}

INSTANTIATE_TEST_SUITE_P(Rates, LoadOutcomes,
                         ::testing::Values(RateCase{1.0, 0.0, 1}, RateCase{0.0, 0.0, 2},
                                           RateCase{1.0, 1.0, 3}, RateCase{0.7, 0.0, 4},
                                           RateCase{0.8, 0.25, 5}));

TEST(SandboxAdNetwork, TheSameSeedGivesTheSameRunAndAnotherSeedAnother) {
    // Each run has its own runtime and network, so nothing but the seed can make two patterns
    // differ.
    auto run = [](uint32_t seed) {
        rc::test::RuntimeTestContext c;
        auto s = exactSettings();
        s.seed = seed;
        s.banner.fillRate = 0.5;
        SandboxAdNetwork n(c.runtime(), s);
        n.initialize();
        std::string pattern;
        std::vector<std::shared_ptr<BannerView>> views;
        for (int i = 0; i < 32; ++i) {
            views.push_back(n.createBannerView("b", AdSize::banner(), AdPosition::Top));
            views.back()->loadAd({}).onCompletion(
                [&pattern](const Future<ResponseInfo>& f) { pattern += f.ok() ? '1' : '0'; });
        }
        // The callbacks write to the local pattern by reference, so the clock has to pass the
        // latency before the function returns.
        c.simulate(1.0);
        return pattern;
    };
    EXPECT_EQ(run(11), run(11));
    EXPECT_NE(run(11), run(12));
    // Two empty patterns would also be equal, so the length confirms that all 32 loads answered.
    EXPECT_EQ(run(11).size(), 32u);
}

struct LatencyCase {
    double latency;
    float timeScale;
};

class LoadLatency : public AdNetworkFixture, public ::testing::WithParamInterface<LatencyCase> {};

TEST_P(LoadLatency, IsRealSecondsWhateverTheTimeScale) {
    const auto c = GetParam();
    auto s = exactSettings();
    s.rewarded.loadLatencySeconds = c.latency;
    start(s);
    // At scale 0 game time stands still, so those cases can complete only if the latency is
    // measured in unscaled time.
    ctx.runtime().setTimeScale(c.timeScale);
    auto ad = net->createRewardedAd();
    const double t0 = ctx.time().unscaledTime;
    auto out = watch(ad->load("unit", {}), ctx);
    EXPECT_FALSE(out->done) << "never completes inside the call";
    ctx.runUntil([&] { return out->done; }, c.latency + 1.0);
    ASSERT_TRUE(out->done);
    EXPECT_EQ(out->error, 0);
    // The answer may not come early and may be late by one frame at most. The 1e-9 absorbs
    // rounding in the sums of frame times.
    EXPECT_GE(out->at - t0, c.latency - 1e-9);
    EXPECT_LE(out->at - t0, c.latency + ctx.frameSeconds() + 1e-9)
        << "answered in the first frame it was due";
    // This matters for the zero latency case, where the lower bound above would also accept an
    // answer in the same instant.
    EXPECT_GT(out->at - t0, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Latencies, LoadLatency,
                         ::testing::Values(LatencyCase{0.0, 1.0f}, LatencyCase{0.5, 1.0f},
                                           LatencyCase{2.0, 1.0f}, LatencyCase{2.0, 0.0f},
                                           LatencyCase{0.25, 0.0f}));

TEST_F(AdNetworkFixture, InitializeCompletesWithAdapterStatusAndFailedStartsCanBeRetried) {
    auto s = exactSettings();
    s.initializeFails = true;
    s.initializeLatencySeconds = 0.3;
    start(s, false);
    // Two calls during one start give two futures, and both must receive its result. The 0.5 s
    // simulated below outlast the 0.3 s latency.
    Future<InitializationStatus> under = net->initialize();
    auto first = watch(net->initialize(), ctx); // the same start, under way
    ctx.simulate(0.5);
    ASSERT_TRUE(first->done);
    EXPECT_EQ(under.error(), int(AdErrorCode::NetworkError));
    EXPECT_EQ(first->error, int(AdErrorCode::NetworkError));
    EXPECT_FALSE(first->value.has_value()) << "a failed start has no status";
    EXPECT_FALSE(net->initialized());

    // The setting is changed on the living network, so the retry must read it afresh and a failed
    // start must not be remembered as final.
    net->settings().initializeFails = false;
    auto retry = watch(net->initialize(), ctx);
    ctx.simulate(0.5);
    ASSERT_TRUE(retry->done);
    EXPECT_EQ(retry->error, 0);
    ASSERT_TRUE(retry->value.has_value());
    EXPECT_TRUE(retry->value->adapters.at("rc.sandbox.SandboxAdapter").ready);
    EXPECT_TRUE(net->initialized());
    auto later = watch(net->initialize(), ctx);
    ctx.stepFrame();
    EXPECT_TRUE(later->done && later->error == 0) << "after a start, initialize completes at once";
}

TEST_F(AdNetworkFixture, LoadsBeforeInitializeAndWithoutUnitIdAreRefused) {
    start(exactSettings(), false);
    auto ad = net->createInterstitialAd();
    auto early = watch(ad->load("unit", {}), ctx);
    ctx.stepFrame();
    EXPECT_EQ(early->error, int(AdErrorCode::Uninitialized));
    net->initialize();
    auto empty = watch(ad->load("", {}), ctx);
    ctx.stepFrame();
    EXPECT_EQ(empty->error, int(AdErrorCode::InvalidRequest));
    // Refused loads are not counted as requests, unlike loads that were accepted and then failed.
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 0);
    EXPECT_EQ(loadNow(ad)->error, 0) << "a refused load leaves the object free to load";
}

TEST_F(AdNetworkFixture, AppStateChangesReachListenersOnTheNextFrameInOrder) {
    start();
    std::string heard;
    const int id =
        net->addAppStateListener([&](AppState s) { heard += s == AppState::Background ? "B" : "F"; });
    ctx.runtime().setAppInBackground(true);
    ctx.runtime().setAppInBackground(false);
    // Nothing is delivered inside the setter calls. The next frame then passes on both changes,
    // although the app is back where it began, so they are not merged into one.
    EXPECT_EQ(heard, "");
    ctx.stepFrame();
    EXPECT_EQ(heard, "BF");
    net->removeAppStateListener(id);
    ctx.runtime().setAppInBackground(true);
    ctx.stepFrame();
    EXPECT_EQ(heard, "BF");
}

TEST_F(AdNetworkFixture, IsTheCurrentBackendWhileItLives) {
    // The check before start() makes sure that no backend is left registered, which would make the
    // later checks meaningless.
    EXPECT_EQ(MobileAds::current(), nullptr);
    start();
    EXPECT_EQ(MobileAds::current(), net.get());
    net.reset();
    EXPECT_EQ(MobileAds::current(), nullptr);
}

TEST_F(AdNetworkFixture, DestroyingTheNetworkDetachesAdsAndDropsTheirCallbacks) {
    start();
    auto ad = net->createInterstitialAd();
    bool called = false;
    // The callback holds its own reference to the ad, so the ad is tied to a load that is still
    // pending when the network goes away.
    ad->load("unit", {}).onCompletion([&called, ad](const Future<ResponseInfo>&) { called = true; });
    net.reset();
    // The load would have been due after 0.5 s. Running past that moment shows that its callback
    // was dropped and not merely delayed.
    ctx.simulate(1.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(ad->show().status(), FutureStatus::Invalid) << "a detached ad answers with invalid futures";
    EXPECT_FALSE(ad->canShow());
}
