// ConsentController: gathering consent through the consent service.
#include "ads/ConsentController.h"

#include "AdLayerFixture.h"

using namespace adtest;
using rc::ads::ConsentStatus;

namespace {

// One consent run from a remembered status to its outcome. The error rates are 0 or 1, so a step
// either never fails or always does and no case depends on chance.
struct ConsentCase {
    const char* name;
    const char* region;
    double updateErrorRate;
    double formErrorRate;
    ConsentStatus remembered;
    bool formShown;     ///< the player must close the form
    const char* error;  ///< "" for success
    int formsClosed;    ///< Showform notifications
    bool canRequestAds; ///< afterwards
};

class GatherConsent : public AdLayerTest, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(GatherConsent, CompletesOnceWithTheOutcome) {
    const ConsentCase c = GetParam();
    // Written before the network starts, so that it is found as the result of an earlier run.
    ctx.runtime().store().setInt(rc::ads::SandboxAdNetwork::kConsentStatusKey, int(c.remembered));
    rc::ads::SandboxAdSettings s = exactSettings();
    s.region = c.region;
    s.consentUpdateErrorRate = c.updateErrorRate;
    s.consentFormErrorRate = c.formErrorRate;
    startNetwork(s);
    auto* controller = ctx.scene().createObject("Consent").addComponent<ConsentController>();
    int formsClosed = 0;
    ConsentController::Showform = [&] { ++formsClosed; };
    // Each completion adds an entry, with success stored as an empty string. Comparing with a list
    // of one therefore checks both the outcome and that it came only once.
    std::vector<std::string> outcomes;
    controller->GatherConsent(
        [&](const std::optional<std::string>& error) { outcomes.push_back(error.value_or("")); });
    EXPECT_TRUE(outcomes.empty()); // never inside the call
    ctx.simulate(0.5);
    EXPECT_EQ(net->consentFormShowing(), c.formShown);
    if (c.formShown) {
        EXPECT_TRUE(outcomes.empty());
        net->closeConsentForm();
        ctx.stepFrame();
    }
    EXPECT_EQ(outcomes, std::vector<std::string>{c.error});
    // Showform tells of a form that was closed. It stays silent when no form was needed and when
    // the form could not be loaded.
    EXPECT_EQ(formsClosed, c.formsClosed);
    EXPECT_EQ(controller->CanRequestAds(), c.canRequestAds);
}

// The updateError case uses a region that needs no form, so its message can come only from the
// update step. The formError case passes that step and stops at the next one.
INSTANTIATE_TEST_SUITE_P(
    ConsentController, GatherConsent,
    ::testing::Values(
        ConsentCase{"noFormNeeded", "OTHER", 0, 0, ConsentStatus::Unknown, false, "", 0, true},
        ConsentCase{"formClosedByThePlayer", "EEA", 0, 0, ConsentStatus::Unknown, true, "", 1, true},
        ConsentCase{"rememberedConsent", "EEA", 0, 0, ConsentStatus::Obtained, false, "", 0, true},
        ConsentCase{"formError", "EEA", 0, 1, ConsentStatus::Unknown, false,
                    "the consent form could not be loaded", 0, false},
        ConsentCase{"updateError", "OTHER", 1, 0, ConsentStatus::Unknown, false,
                    "the consent service could not be reached", 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ConsentController, WithoutAnAdsServiceGatheringFailsAtOnce) {
    rc::test::RuntimeTestContext ctx;
    auto* controller = ctx.scene().createObject("Consent").addComponent<ConsentController>();
    std::vector<std::string> outcomes;
    controller->GatherConsent(
        [&](const std::optional<std::string>& error) { outcomes.push_back(error.value_or("")); });
    // No frame has run: without a service the completion is called inside GatherConsent, while
    // with one it comes later. Callers have to cope with both.
    EXPECT_EQ(outcomes, std::vector<std::string>{"the program runs without an ads service"});
    EXPECT_FALSE(controller->CanRequestAds());
    controller->GatherConsent(nullptr); // no completion: nothing to call
}

} // namespace
