/*
 * Walks the consent flow of the simulated ad network: an info update decides from the region
 * whether a form is required, the form is loaded, shown and answered, and the answer opens the way
 * for ad requests. The order matters, since asking for the form before an update is an error. The
 * status is kept in the runtime's store, so one test runs two runtimes on the same folder to
 * imitate a restart. Updates and forms take simulated time, which the tests step past explicitly.
 */
#include "AdTestSupport.h"

using namespace rc;
using namespace rc::ads;
using namespace rc::ads::test;

namespace {

// Update and form each take 0.2 s here, so a step of 0.3 s is enough to finish one of them. A form
// that is up answers itself after 3 s.
SandboxAdSettings consentSettings(const std::string& region) {
    auto s = exactSettings();
    s.region = region;
    s.consentLatencySeconds = 0.2;
    s.consentFormAutoCloseSeconds = 3.0;
    return s;
}

struct RegionCase {
    const char* region;
    DebugGeography geography;
    ConsentStatus status;
};

class ConsentRegion : public AdNetworkFixture, public ::testing::WithParamInterface<RegionCase> {};

} // namespace

TEST_P(ConsentRegion, DecidesWhetherTheFormIsRequired) {
    const auto c = GetParam();
    start(consentSettings(c.region));
    ConsentInformation& consent = net->consent();
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Unknown);
    ConsentRequestParameters params;
    // The debug geography travels with the request, whereas the region belongs to the network's
    // settings; the table below sets them against each other.
    params.debugSettings.geography = c.geography;
    auto out = watch(consent.requestConsentInfoUpdate(params), ctx);
    ctx.simulate(0.3);
    ASSERT_TRUE(out->done);
    EXPECT_EQ(out->error, 0);
    EXPECT_EQ(consent.consentStatus(), c.status);
    // One status decides three answers: where consent is required, ads are blocked, a form is
    // available and the privacy options must be offered. Otherwise all three are reversed.
    const bool required = c.status == ConsentStatus::Required;
    EXPECT_EQ(consent.canRequestAds(), !required);
    EXPECT_EQ(consent.isConsentFormAvailable(), required);
    EXPECT_EQ(consent.privacyOptionsRequirementStatus(), required
                                                             ? PrivacyOptionsRequirementStatus::Required
                                                             : PrivacyOptionsRequirementStatus::NotRequired);
    ASSERT_TRUE(net->lastConsentRequest().has_value());
    EXPECT_EQ(net->lastConsentRequest()->debugSettings.geography, c.geography);
}

// With the geography disabled the region decides. In the last two rows the debug geography wins
// over it: "OTHER" is treated as EEA, and "EEA" as outside it.
INSTANTIATE_TEST_SUITE_P(
    Regions, ConsentRegion,
    ::testing::Values(RegionCase{"EEA", DebugGeography::Disabled, ConsentStatus::Required},
                      RegionCase{"OTHER", DebugGeography::Disabled, ConsentStatus::NotRequired},
                      RegionCase{"OTHER", DebugGeography::EEA, ConsentStatus::Required},
                      RegionCase{"EEA", DebugGeography::NotEEA, ConsentStatus::NotRequired}));

TEST(SandboxConsent, TheFormAnswerIsRememberedInTheStoreForTheNextRun) {
    const auto folder = rc::test::RuntimeTestContext::makeTempDir("consent");
    {
        rc::test::RuntimeTestContext ctx(RuntimeSettings{folder, {}});
        SandboxAdNetwork net(ctx.runtime(), consentSettings("EEA"));
        ConsentInformation& consent = net.consent();
        consent.requestConsentInfoUpdate({});
        ctx.simulate(0.3);
        ASSERT_EQ(consent.consentStatus(), ConsentStatus::Required);
        auto form = watch(consent.loadAndShowConsentFormIfRequired(), ctx);
        // Long enough to load the form but not to answer it: it is on screen while the awaited
        // call is still open. That call completes when the form closes, not when it appears.
        ctx.simulate(0.3);
        EXPECT_TRUE(net.consentFormShowing());
        EXPECT_FALSE(form->done);
        ctx.simulate(3.0);
        EXPECT_FALSE(net.consentFormShowing()) << "the headless form answers itself";
        ASSERT_TRUE(form->done);
        EXPECT_EQ(form->error, 0);
        EXPECT_EQ(consent.consentStatus(), ConsentStatus::Obtained);
        EXPECT_TRUE(consent.canRequestAds());
    }
    rc::test::RuntimeTestContext ctx(RuntimeSettings{folder, {}});
    SandboxAdNetwork net(ctx.runtime(), consentSettings("EEA"));
    ConsentInformation& consent = net.consent();
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Obtained);
    EXPECT_TRUE(consent.canRequestAds()) << "ads may be requested before this run's update";
    consent.requestConsentInfoUpdate({});
    ctx.simulate(0.3);
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Obtained);
    // With consent already obtained there is nothing to ask, so the call succeeds within a frame
    // and no form comes up.
    auto form = watch(consent.loadAndShowConsentFormIfRequired(), ctx);
    ctx.stepFrame();
    EXPECT_TRUE(form->done && form->error == 0);
    EXPECT_FALSE(net.consentFormShowing());
    std::filesystem::remove_all(folder);
}

TEST_F(AdNetworkFixture, AFormWithoutAutoCloseWaitsForTheUser) {
    auto s = consentSettings("EEA");
    // Zero turns the automatic answer off, so the form stays up through the 30 simulated seconds
    // below until closeConsentForm() is called.
    s.consentFormAutoCloseSeconds = 0.0;
    start(s);
    ConsentInformation& consent = net->consent();
    EXPECT_FALSE(net->closeConsentForm());
    consent.requestConsentInfoUpdate({});
    ctx.simulate(0.3);
    auto form = watch(consent.loadAndShowConsentFormIfRequired(), ctx);
    // Made before the first form has finished loading, yet it is refused as already showing: a
    // pending form counts as one on screen. The first call is not disturbed.
    auto twice = watch(consent.loadAndShowConsentFormIfRequired(), ctx);
    ctx.simulate(30.0);
    EXPECT_EQ(twice->error, int(ConsentErrorCode::FormAlreadyShowing));
    EXPECT_TRUE(net->consentFormShowing());
    EXPECT_FALSE(form->done);
    EXPECT_TRUE(net->closeConsentForm());
    ctx.stepFrame();
    EXPECT_TRUE(form->done && form->error == 0);
    EXPECT_TRUE(consent.canRequestAds());
}

TEST_F(AdNetworkFixture, ConsentErrorsLeaveTheStatusAsItWas) {
    auto s = consentSettings("EEA");
    start(s);
    ConsentInformation& consent = net->consent();
    // No update has run yet, so the status is Unknown and the call cannot tell whether a form is
    // required; it fails instead of succeeding quietly.
    auto early = watch(consent.loadAndShowConsentFormIfRequired(), ctx);
    ctx.stepFrame();
    EXPECT_EQ(early->error, int(ConsentErrorCode::InvalidOperation));

    net->settings().consentUpdateErrorRate = 1.0;
    auto update = watch(consent.requestConsentInfoUpdate({}), ctx);
    ctx.simulate(0.3);
    EXPECT_EQ(update->error, int(ConsentErrorCode::Network));
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Unknown);

    // The update has to succeed this time: only a Required status lets the next call get as far as
    // the form's own error.
    net->settings().consentUpdateErrorRate = 0.0;
    net->settings().consentFormErrorRate = 1.0;
    consent.requestConsentInfoUpdate({});
    ctx.simulate(0.3);
    auto form = watch(consent.loadAndShowConsentFormIfRequired(), ctx);
    ctx.simulate(0.3);
    EXPECT_EQ(form->error, int(ConsentErrorCode::FormUnavailable));
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Required);
    EXPECT_FALSE(net->consentFormShowing());
}

TEST_F(AdNetworkFixture, PrivacyOptionsShowTheFormAgainWhereRequiredAndResetForgets) {
    start(consentSettings("OTHER"));
    ConsentInformation& consent = net->consent();
    consent.requestConsentInfoUpdate({});
    ctx.simulate(0.3);
    // Where consent is not required there are no privacy options to show, and the call is refused
    // rather than treated as done.
    auto refused = watch(consent.showPrivacyOptionsForm(), ctx);
    ctx.stepFrame();
    EXPECT_EQ(refused->error, int(ConsentErrorCode::InvalidOperation));

    // A changed region takes effect with the next update, which has to run before the options form
    // is allowed.
    net->settings().region = "EEA";
    consent.requestConsentInfoUpdate({});
    ctx.simulate(0.3);
    auto options = watch(consent.showPrivacyOptionsForm(), ctx);
    ctx.simulate(0.3);
    EXPECT_TRUE(net->consentFormShowing());
    ctx.simulate(3.0);
    EXPECT_TRUE(options->done && options->error == 0);
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Obtained);

    consent.reset();
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Unknown);
    // The -1 is the fallback handed to getInt, so getting it back shows that reset() removed the
    // stored status as well as the one in memory.
    EXPECT_EQ(ctx.runtime().store().getInt(SandboxAdNetwork::kConsentStatusKey, -1), -1);
}
