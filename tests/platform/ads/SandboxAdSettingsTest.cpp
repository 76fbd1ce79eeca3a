/*
 * Checks how JSON text turns into ad settings: a shared top-level value reaches the ad formats, an
 * entry under "formats" overrides it for that format alone, and an absent key leaves the struct's
 * value in place. Refused content comes back as a failed Status whose error names the key or the
 * problem, and the target keeps what it held. The tests parse straight into a settings object, so
 * they need neither a runtime nor an ad network.
 */
#include "platform/ads/SandboxAdSettings.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::ads;

TEST(SandboxAdSettings, SharedKeysApplyToEveryFormatAndFormatsOverrideThem) {
    SandboxAdSettings s;
    const Status st = SandboxAdSettings::fromJson(R"({
        "seed": 7, "fillRate": 0.9, "loadLatencySeconds": 1.5, "paidValueMicros": 4294967296,
        "formats": { "rewarded": { "fillRate": 0, "showFailureRate": 0.5 }, "appOpen": { "lifetimeSeconds": 60 } },
        "currencyCode": "EUR", "precision": "precise", "region": "EEA", "consentFormRegions": ["EEA", "UK"],
        "fullScreenAutoCloseSeconds": 0, "screenWidthDp": 800, "initializeFails": true })",
                                                  s);
    ASSERT_TRUE(st) << st.error;
    EXPECT_EQ(s.seed, 7u);
    EXPECT_DOUBLE_EQ(s.banner.fillRate, 0.9);
    EXPECT_DOUBLE_EQ(s.interstitial.loadLatencySeconds, 1.5);
    // An explicit 0 has to beat the shared 0.9; a parser that took zero for "not set" would fail
    // here.
    EXPECT_DOUBLE_EQ(s.rewarded.fillRate, 0.0);
    EXPECT_DOUBLE_EQ(s.rewarded.showFailureRate, 0.5);
    EXPECT_DOUBLE_EQ(s.rewarded.loadLatencySeconds, 1.5);
    // 4294967296 is 2^32, one more than 32 unsigned bits can hold, so a value narrowed on the way
    // would arrive as 0.
    EXPECT_EQ(s.appOpen.paidValueMicros, 4294967296);
    EXPECT_DOUBLE_EQ(s.appOpen.lifetimeSeconds, 60.0);
    // The 60 seconds given to appOpen must not spill over to another format.
    EXPECT_DOUBLE_EQ(s.interstitial.lifetimeSeconds, 0.0);
    EXPECT_EQ(s.currencyCode, "EUR");
    EXPECT_EQ(s.precision, AdValuePrecision::Precise);
    EXPECT_EQ(s.consentFormRegions, (std::vector<std::string>{"EEA", "UK"}));
    EXPECT_DOUBLE_EQ(s.fullScreenAutoCloseSeconds, 0.0);
    EXPECT_EQ(s.screenWidthDp, 800);
    EXPECT_EQ(s.screenHeightDp, 360) << "absent keys keep their values";
    EXPECT_TRUE(s.initializeFails);
}

TEST(SandboxAdSettings, DefaultsExpireAppOpenAdsAfterFourHours) {
    SandboxAdSettings s;
    EXPECT_DOUBLE_EQ(s.appOpen.lifetimeSeconds, 14400.0);
    EXPECT_DOUBLE_EQ(s.banner.fillRate, 1.0);
}

TEST(SandboxAdSettings, BadContentIsRefusedNamingTheKeyAndLeavesTheSettingsAlone) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // The first row differs from a real key only in letter case, so keys match case-sensitively.
    // Nested keys are reported by their dotted path, as in "formats.banner.fill".
    const Case cases[] = {
        {R"({"fillrate": 0.5})", "\"fillrate\" is not a setting"},
        {R"({"fillRate": 1.5})", "\"fillRate\" must be between"},
        {R"({"formats": {"video": {}}})", "\"formats.video\" is not an ad format"},
        {R"({"formats": {"banner": {"fill": 1}}})", "\"formats.banner.fill\" is not a setting"},
        {R"({"paidValueMicros": 1.5})", "\"paidValueMicros\" must be a whole number"},
        {R"({"loadLatencySeconds": -1})", "\"loadLatencySeconds\" must be between"},
        {R"({"precision": "exact"})", "\"precision\" must be one of"},
        {R"({"consentFormRegions": "EEA"})", "\"consentFormRegions\" must be a list"},
        {R"({"seed": -3})", "\"seed\" must be between"},
        {R"([1, 2])", "top level must be an object"},
        {R"({"fillRate": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SandboxAdSettings s;
        // Set before parsing as a marker: if the refused seed of -3 were stored before its range
        // check, the last expectation in the loop would see it.
        s.seed = 99;
        const Status bad = SandboxAdSettings::fromJson(c.json, s);
        EXPECT_FALSE(bad) << c.json;
        EXPECT_NE(bad.error.find(c.mentions), std::string::npos) << bad.error;
        EXPECT_EQ(s.seed, 99u) << "unchanged on error: " << c.json;
    }
}

TEST(SandboxAdSettings, AMissingFileIsReportedWithItsPath) {
    SandboxAdSettings s;
    const Status st = SandboxAdSettings::fromFile("/nonexistent/ads.json", s);
    EXPECT_FALSE(st);
    EXPECT_NE(st.error.find("/nonexistent/ads.json"), std::string::npos);
}
