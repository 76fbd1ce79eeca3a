// AdmobManager start-up: unit tables, the low-RAM gate, consent, the SDK start and the
// staggered first loads.
#include "AdLayerFixture.h"

#include "platform/core/Device.h"

using namespace adtest;
using rc::ads::ConsentStatus;
using rc::ads::RequestTag;

namespace {

// Adds nothing to the shared fixture. Tests call startAds for a complete start, or startNetwork,
// startAnalytics and buildLayer one by one when something has to be set or checked between the
// steps.
class AdmobManagerStartTest : public AdLayerTest {};

TEST_F(AdmobManagerStartTest, TestModeUsesTheSampleIdForEverySlotAndSetsNoRequestConfiguration) {
    // Each list keeps one entry per configured slot even though the ids are equal, so code that
    // indexes by slot works the same in test mode as in live mode.
    startAds(LayerSetup{.banners = 2, .interstitials = 2, .rewarded = 2, .rewardedInterstitials = 1});
    EXPECT_EQ(manager->_BannerAdId, std::vector<std::string>(2, AdmobManager::kSampleBannerId));
    EXPECT_EQ(manager->InterstitialAdId, std::vector<std::string>(2, AdmobManager::kSampleInterstitialId));
    EXPECT_EQ(manager->RewardedAdId, std::vector<std::string>(2, AdmobManager::kSampleRewardedId));
    EXPECT_EQ(manager->RewardedInterstitialAdId,
              std::vector<std::string>(1, AdmobManager::kSampleRewardedInterstitialId));
    EXPECT_EQ(manager->_AppOpenAdId, AdmobManager::kSampleAppOpenId);
    // Equality with a default-constructed configuration shows that none was set. The live-mode
    // test below expects sameAppKeyEnabled to be True after the same start, so the difference
    // comes from the mode alone.
    EXPECT_EQ(net->requestConfiguration(), rc::ads::RequestConfiguration{});
    EXPECT_TRUE(net->raiseAdEventsOnMainThread());
    EXPECT_TRUE(net->iosAppPauseOnBackground());
}

TEST_F(AdmobManagerStartTest, LiveModeUsesTrimmedIdsAndTheRequestConfiguration) {
    startAds(LayerSetup{
        .banners = 2, .interstitials = 1, .rewarded = 0, .rewardedInterstitials = 2, .testMode = false});
    // Whole strings are compared, so whitespace left around an id would fail here.
    EXPECT_EQ(manager->_BannerAdId, (std::vector<std::string>{"banner-0", "banner-1"}));
    EXPECT_EQ(manager->InterstitialAdId, std::vector<std::string>{"interstitial-0"});
    EXPECT_TRUE(manager->RewardedAdId.empty());
    EXPECT_EQ(manager->RewardedInterstitialAdId,
              (std::vector<std::string>{"rewardedInterstitial-0", "rewardedInterstitial-1"}));
    EXPECT_EQ(manager->_AppOpenAdId, "appOpen-0");
    // Per-slot arrays follow their id lists.
    EXPECT_EQ(manager->_bannerViews.size(), 2u);
    EXPECT_EQ(manager->_bannerShowingForAppOpen.size(), 2u);
    EXPECT_EQ(manager->_interstitialAd.size(), 1u);
    EXPECT_TRUE(manager->_rewardedAd.empty());
    EXPECT_EQ(manager->_rewardedIntertitialAd.size(), 2u);
    const rc::ads::RequestConfiguration c = net->requestConfiguration();
    EXPECT_EQ(c.tagForChildDirectedTreatment, RequestTag::False);
    EXPECT_EQ(c.tagForUnderAgeOfConsent, RequestTag::False);
    EXPECT_EQ(c.sameAppKeyEnabled, RequestTag::True);
    EXPECT_EQ(c.maxAdContentRating, rc::ads::MaxAdContentRating::Unspecified);
    // The empty rewarded list is skipped by the first loads: interstitial, then the two others.
    ctx.simulate(7.0);
    // With two seconds between loads the three requests fall at about 0, 2 and 4 seconds, so seven
    // seconds cover them with room to spare.
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 1);
    EXPECT_EQ(net->requestCount(AdFormat::Rewarded), 0);
    EXPECT_EQ(net->requestCount(AdFormat::RewardedInterstitial), 2);
}

// One device size against one threshold. The device is given in megabytes and the threshold in
// gigabytes, and a device is low only when it is strictly below threshold times 1024. With gateOn
// false the size no longer matters: 512 MB against 1 GB still gets ads.
struct RamCase {
    int deviceMegabytes;
    int32_t thresholdGigabytes;
    bool gateOn;
    bool lowRam;
};

class LowRamGate : public AdLayerTest, public ::testing::WithParamInterface<RamCase> {};

TEST_P(LowRamGate, DecidesOnceAtStart) {
    const RamCase c = GetParam();
    ctx.runtime().device().setMemoryMegabytes(c.deviceMegabytes);
    startNetwork();
    startAnalytics();
    // The gate fields go in through configure because the manager reads them once, on its first
    // run. A later change would not alter the decision.
    buildLayer(LayerSetup{.configure = [c](AdmobManager& m) {
        m.StopShowingAdsOnLowEndDevices = c.gateOn;
        m.minRamSize_GB = c.thresholdGigabytes;
    }});
    ctx.simulate(8.0);
    // The threshold is converted in place: 3 becomes 3072, the same unit as deviceRam. This
    // happens with the gate off as well, so code that reads the field after the start must not
    // multiply it again.
    EXPECT_EQ(manager->minRamSize_GB, c.thresholdGigabytes * 1024);
    EXPECT_FLOAT_EQ(manager->deviceRam, float(c.deviceMegabytes));
    EXPECT_EQ(manager->lowRam, c.lowRam);
    // Low RAM: no consent, no SDK start, no load ever; otherwise the start-up runs.
    EXPECT_EQ(net->lastConsentRequest().has_value(), !c.lowRam);
    EXPECT_EQ(AdmobManager::_isInitialized.has_value(), !c.lowRam);
    // Counts cannot be negative, so a sum of 0 rules out both kinds of request.
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial) + net->requestCount(AdFormat::AppOpen),
              c.lowRam ? 0 : 2);
    // The unit tables exist either way.
    EXPECT_EQ(manager->_BannerAdId.size(), 3u);
}

// The pairs 1024 and 1023, and 3072 and 3071, sit one megabyte apart on either side of the limit.
// A comparison that included the limit, or a conversion by 1000, would fail at least one of them.
INSTANTIATE_TEST_SUITE_P(AdmobManagerStart, LowRamGate,
                         ::testing::Values(RamCase{1024, 1, true,
                                                   false}, // exactly at the threshold keeps ads
                                           RamCase{1023, 1, true, true}, RamCase{512, 1, false, false},
                                           RamCase{3072, 3, true, false}, RamCase{3071, 3, true, true}));

TEST_F(AdmobManagerStartTest, ConsentRememberedFromAnEarlierRunStartsTheSdkAtOnce) {
    // Stored before the network starts, so that the status is found as if an earlier run had saved
    // it.
    ctx.runtime().store().setInt(rc::ads::SandboxAdNetwork::kConsentStatusKey, int(ConsentStatus::Obtained));
    startNetwork();
    startAnalytics();
    buildLayer();
    ctx.stepFrame();                                       // the ad manager's first run
    ASSERT_TRUE(AdmobManager::_isInitialized.has_value()); // the start began before consent came back
    EXPECT_EQ(ctx.log().count("Gathering consent."), 1);   // and consent is asked for all the same
    ASSERT_TRUE(sdkStarted(1.0));
    ctx.simulate(1.0); // the consent completion arrives and returns at once
    ASSERT_TRUE(net->lastConsentRequest().has_value());
    EXPECT_FALSE(net->lastConsentRequest()->tagForUnderAgeOfConsent);
    EXPECT_EQ(net->lastConsentRequest()->debugSettings.geography, rc::ads::DebugGeography::Disabled);
    // Two paths lead to the start here, the remembered status and the consent completion. A single
    // log line shows that the second one found the start already under way and did not repeat it.
    EXPECT_EQ(ctx.log().count("Initializing Google Mobile Ads."), 1);
}

TEST_F(AdmobManagerStartTest, AFirstRunStartsTheSdkOnlyAfterConsentWasGathered) {
    startNetwork();
    startAnalytics();
    buildLayer();
    // One frame covers the manager's first run but not the answer of the consent service, which
    // arrives later. The check below therefore looks at the moment between asking and knowing.
    ctx.stepFrame();
    EXPECT_FALSE(AdmobManager::_isInitialized.has_value()); // nothing remembered: consent first
    ASSERT_TRUE(sdkStarted(1.0));
    EXPECT_EQ(ctx.log().count("Initializing Google Mobile Ads."), 1);
}

TEST_F(AdmobManagerStartTest, AConsentFormClosedWithoutErrorStartsTheSdkInTheSameRun) {
    rc::ads::SandboxAdSettings s = exactSettings();
    // With no status remembered, this region makes the consent service ask for a form, which then
    // stays open until the test closes it.
    s.region = "EEA";
    startNetwork(s);
    startAnalytics();
    int formsClosed = 0;
    ConsentController::Showform = [&] { ++formsClosed; };
    // Live mode is needed for the last configuration check: in test mode no request configuration
    // is set, whatever the consent.
    buildLayer(LayerSetup{.testMode = false});
    ctx.simulate(2.0);
    ASSERT_TRUE(net->consentFormShowing());
    EXPECT_FALSE(AdmobManager::_isInitialized.has_value()); // the form waits for the player
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 0);
    ASSERT_TRUE(net->closeConsentForm());
    ASSERT_TRUE(sdkStarted(1.0));
    EXPECT_EQ(formsClosed, 1);
    EXPECT_EQ(net->requestConfiguration().sameAppKeyEnabled, RequestTag::True); // consent obtained
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Error), 0);
}

TEST_F(AdmobManagerStartTest, AConsentErrorIsLoggedAndTheSdkStartsWithoutRequestConfiguration) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.consentUpdateErrorRate = 1.0;
    // In live mode an empty configuration means something, because a start with permission would
    // have filled it. In test mode it would be empty anyway.
    startAds(LayerSetup{.testMode = false}, s);
    EXPECT_EQ(ctx.log().count("Failed to gather consent: the consent service could not be reached"), 1);
    EXPECT_EQ(net->requestConfiguration(), rc::ads::RequestConfiguration{}); // no permission to request ads
    ctx.simulate(1.0);
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial), 1); // the SDK runs all the same
}

TEST_F(AdmobManagerStartTest, WithoutAConsentControllerTheSdkStartsAndTheMissingReferenceIsReported) {
    startAds(LayerSetup{.consentController = false});
    EXPECT_EQ(ctx.log().count("\"_consentController\" is not set"), 1);
}

TEST_F(AdmobManagerStartTest, AStartWithoutStatusIsUndoneAndNothingLoads) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.initializeFails = true;
    startNetwork(s);
    startAnalytics();
    buildLayer();
    ctx.simulate(5.0);
    // The value is set as soon as a start begins, as the remembered-consent test shows. Empty
    // after five seconds, together with the logged failure, means that the failed start cleared it
    // again.
    EXPECT_FALSE(AdmobManager::_isInitialized.has_value());
    EXPECT_TRUE(ctx.logged("Google Mobile Ads failed to start"));
    EXPECT_EQ(net->requestCount(AdFormat::Interstitial) + net->requestCount(AdFormat::AppOpen), 0);
}

TEST_F(AdmobManagerStartTest, FirstLoadsAreTwoGameSecondsApartAndHoldWhileTimeStands) {
    startAds(LayerSetup{.interstitials = 2, .rewarded = 1, .rewardedInterstitials = 1});
    // The entries stand in load order, so {2, 1, 0} reads as both interstitials and the rewarded
    // ad requested, with the rewarded interstitial still to come.
    auto counts = [&] {
        return std::vector<int>{net->requestCount(AdFormat::Interstitial),
                                net->requestCount(AdFormat::Rewarded),
                                net->requestCount(AdFormat::RewardedInterstitial)};
    };
    EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0}));
    // The 1.9 seconds here and the 0.2 after the pause bracket the two-second gap: 1.9 is too
    // early, 2.1 of game time is enough. A wait in real time would have made all four requests
    // during the ten seconds in between.
    ctx.simulate(1.9);
    EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0}));
    ctx.runtime().setTimeScale(0.0f);
    ctx.simulate(10.0);
    EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0})); // game time stands: the routine waits
    ctx.runtime().setTimeScale(1.0f);
    ctx.simulate(0.2);
    EXPECT_EQ(counts(), (std::vector<int>{2, 0, 0}));
    ctx.simulate(2.0);
    EXPECT_EQ(counts(), (std::vector<int>{2, 1, 0}));
    ctx.simulate(2.0);
    EXPECT_EQ(counts(), (std::vector<int>{2, 1, 1}));
    ctx.simulate(10.0);
    EXPECT_EQ(counts(), (std::vector<int>{2, 1, 1})); // once each; banners wait for their first show
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 0);
}

TEST_F(AdmobManagerStartTest, AManagerOnARemovedDuplicateLayerStartsNothing) {
    startAds();
    // Handles rather than pointers, because buildLayer replaces manager and the second object is
    // destroyed during the test. A handle can still be asked whether its target lives.
    const rc::Handle<AdmobManager> first = manager->handleAs<AdmobManager>();
    buildLayer(); // a reloaded scene's copy: its facade removes the object before the manager runs
    const rc::Handle<AdmobManager> second = manager->handleAs<AdmobManager>();
    ctx.simulate(1.0);
    EXPECT_TRUE(second.empty());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(ctx.log().count("Gathering consent."), 1); // the first manager's only
    EXPECT_EQ(net->requestCount(AdFormat::AppOpen), 1);
    EXPECT_EQ(AdsController::Instance.get(), first->object().getComponent<AdsController>());
}

TEST_F(AdmobManagerStartTest, WithoutAnAdsServiceTheTablesExistAndEveryRequestEndsQuietly) {
    // Without startNetwork there is no ads service, so the manager can fill its unit tables but
    // never reaches consent or the SDK start.
    startAnalytics();
    buildLayer();
    ctx.stepFrame();
    EXPECT_EQ(manager->_BannerAdId.size(), 3u);
    EXPECT_FALSE(AdmobManager::_isInitialized.has_value());
    int failed = 0;
    manager->Show_BannerAd(0);
    manager->ShowInterstitialAd(0);
    // The reward callback is null because no ad can earn it here. Of these five calls only this
    // one carries a failure callback, so it is the only one that can answer the caller.
    manager->ShowRewardedAd(0, nullptr, [&] { ++failed; });
    manager->LoadAppOpenAd();
    manager->ShowAdIfAvailable();
    ctx.simulate(2.0);
    EXPECT_EQ(failed, 1); // no ad ready: the rewarded request says so
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

} // namespace
