/*
 * Drives the Firebase front end against an in-memory outbox and reads back the JSON line each call
 * leaves there. A call the service would refuse is still recorded, with "valid" false and the
 * reason in "invalid", and the outbox adds such records up in its refusal summary. Initialisation
 * and the collection switch decide whether a well-formed event counts as valid, so the order of
 * calls matters. The dependency check is the one asynchronous path and needs simulated frames
 * before it completes.
 */
#include "platform/analytics/OutboxFirebaseAnalytics.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace rc;
using namespace rc::analytics;
using rc::test::RuntimeTestContext;

namespace {

// The order of the members is the order of construction: the outbox needs the runtime, and the
// front end needs the outbox. Half a second is the simulated duration of the dependency check.
struct FirebaseTest : ::testing::Test {
    RuntimeTestContext ctx;
    AnalyticsOutbox outbox{ctx.runtime(), {}};
    OutboxFirebaseAnalytics fb{outbox, SandboxFirebaseSettings{DependencyStatus::Available, 0.5}};

    // Needs at least one record, since back() on an empty container is undefined.
    nlohmann::json last() const { return nlohmann::json::parse(outbox.records().back().line); }
};

} // namespace

TEST_F(FirebaseTest, TheDependencyCheckContinuesOnTheMainThreadAfterItsRealSeconds) {
    EXPECT_EQ(FirebaseAnalytics::current(), &fb);
    // With game time stopped, the check can finish only if it counts unscaled time.
    ctx.runtime().setTimeScale(0.0f);
    std::optional<DependencyStatus> status;
    double at = -1;
    fb.checkAndFixDependencies().onCompletion([&](const Future<DependencyStatus>& f) {
        status = *f.result();
        at = ctx.time().unscaledTime;
    });
    EXPECT_FALSE(status.has_value());
    // One frame more than the delay, because completion falls on a frame boundary and not at
    // exactly 0.5 seconds.
    ctx.simulate(0.5 + ctx.frameSeconds());
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, DependencyStatus::Available);
    EXPECT_NEAR(at, 0.5, ctx.frameSeconds() + 1e-9);
    EXPECT_EQ(last()["kind"], "dependencyCheck");
    EXPECT_EQ(last()["status"], "Available");

    // The settings can be changed after construction, and the next check reports the new status.
    fb.settings().dependencyStatus = DependencyStatus::UnavailableMissing;
    fb.checkAndFixDependencies();
    ctx.simulate(1.0);
    EXPECT_EQ(last()["status"], "UnavailableMissing");
}

TEST_F(FirebaseTest, EventsAreWrittenExactlyAsBuiltAndInvalidOnesMarkedAndWarnedOncePerName) {
    fb.initialize();
    const std::string name = "adValue.CurrencyCode = USD";
    const std::string pname = ", adValue.Value = 12000";
    const std::string pvalue = ", Formate = Banner, Banner Ad Id = ca-app-pub-3940256099942544/6300978111";
    // Repeats of one bad name are each recorded and counted, which gives three of the four
    // refusals expected below.
    for (int i = 0; i < 3; ++i)
        fb.logEvent(name, pname, pvalue);
    const auto j = last();
    EXPECT_EQ(j["kind"], "event");
    EXPECT_EQ(j["name"], name);
    ASSERT_EQ(j["params"].size(), 1u);
    EXPECT_EQ(j["params"][0]["name"], pname);
    EXPECT_EQ(j["params"][0]["value"], pvalue);
    EXPECT_EQ(j["valid"], false);
    EXPECT_NE(j["invalid"].get<std::string>().find("event name holds characters"), std::string::npos);
    fb.logEvent("Ad Action = Show", ", Ad Type = Banner ", ", Formate = Banner, Banner Ad Id = x");
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Warning), 0) << "marked, not one warning an event";
    EXPECT_NE(outbox.refusedSummary().find("4 of"), std::string::npos) << outbox.refusedSummary();

    // Each value keeps its JSON type: an integer, a floating-point number and a string, not three
    // strings.
    fb.logEvent("level_complete",
                std::vector<Parameter>{{"level", int64_t(3)}, {"time", 12.5}, {"mode", "career"}});
    const auto ok = last();
    EXPECT_EQ(ok["valid"], true);
    EXPECT_EQ(ok["params"][0]["value"], 3);
    EXPECT_EQ(ok["params"][1]["value"], 12.5);
    EXPECT_EQ(ok["params"][2]["value"], "career");
    // The valid event leaves the refused count at 4, and the summary still quotes the first
    // refused name with its reason.
    EXPECT_NE(outbox.refusedSummary().find("records would be refused by their service (firebase 4; first: "
                                           "firebase event \"" +
                                           name + "\": event name holds characters"),
              std::string::npos)
        << outbox.refusedSummary();
}

TEST_F(FirebaseTest, BeforeInitialiseAndWithCollectionOffEventsAreMarked) {
    // An event before initialisation is not lost or queued: it is recorded at once and marked.
    fb.logEvent("early");
    EXPECT_EQ(last()["valid"], false);
    EXPECT_EQ(last()["invalid"], "Firebase Analytics is not initialised");
    fb.initialize();
    fb.setAnalyticsCollectionEnabled(false);
    fb.logEvent("muted");
    EXPECT_EQ(last()["invalid"], "analytics collection is disabled");
    fb.setAnalyticsCollectionEnabled(true);
    fb.logEvent("heard");
    EXPECT_EQ(last()["valid"], true);
}

TEST_F(FirebaseTest, UserPropertiesAndSettingsAreRecorded) {
    fb.initialize();
    fb.setAnalyticsCollectionEnabled(true);
    fb.setUserProperty(kUserPropertySignUpMethod, "Google");
    EXPECT_EQ(last()["kind"], "userProperty");
    EXPECT_EQ(last()["name"], "sign_up_method");
    EXPECT_EQ(last()["value"], "Google");
    EXPECT_EQ(last()["valid"], true);
    // 30 minutes are 1,800,000 milliseconds, the unit used by both the record and the getter.
    fb.setSessionTimeoutDuration(30 * 60 * 1000);
    EXPECT_EQ(last()["kind"], "setting");
    EXPECT_EQ(last()["name"], "sessionTimeoutDuration");
    EXPECT_EQ(last()["value"], 1800000);
    // Both consent entries go into one record, whose value is an object keyed by consent type.
    fb.setConsent({{ConsentType::AnalyticsStorage, ConsentState::Granted},
                   {ConsentType::AdStorage, ConsentState::Denied}});
    EXPECT_EQ(last()["value"]["analyticsStorage"], "granted");
    EXPECT_EQ(last()["value"]["adStorage"], "denied");
    EXPECT_EQ(fb.userProperties().at("sign_up_method"), "Google");
    EXPECT_EQ(fb.sessionTimeoutMilliseconds(), 1800000);

    // The name has 30 characters, over the limit of 24. The attempt is recorded as invalid, but
    // the property does not enter the stored map.
    fb.setUserProperty("a_very_long_user_property_name", "x");
    EXPECT_EQ(last()["valid"], false);
    EXPECT_EQ(fb.userProperties().count("a_very_long_user_property_name"), 0u);
    EXPECT_NE(outbox.refusedSummary().find("firebase userProperty \"a_very_long_user_property_name\""),
              std::string::npos)
        << outbox.refusedSummary();
}
