// AdAnalytics: where ad revenue and shows go, and the 32-bit cut of paid values.
#include "ads/AdAnalytics.h"

#include "AdLayerFixture.h"

using namespace adtest;

namespace {

TEST(AdAnalytics, PaidValuesKeepTheirLow32Bits) {
    const std::pair<int64_t, int32_t> cases[] = {
        {0, 0},
        {2500, 2500},
        {int64_t(INT32_MAX), INT32_MAX},
        {int64_t(INT32_MAX) + 1, INT32_MIN},
        {(int64_t(1) << 32) + 7, 7},
        {-1, -1},
        {INT64_MAX, -1},
    };
    for (const auto& [micros, cut] : cases)
        EXPECT_EQ(adanalytics::low32(micros), cut) << micros;
}

class AdAnalyticsRouting : public AdLayerTest {};

TEST_F(AdAnalyticsRouting, RevenueBeforeFirebaseIsReadyReachesGameAnalyticsOnly) {
    startAnalytics();
    FirebaseAnalyticsHandler::Instance->isInitialized = false; // Firebase not up yet
    adanalytics::reportPaid({(int64_t(1) << 32) + 9, "EUR", rc::ads::AdValuePrecision::Estimated}, "Banner",
                            "unit", ", Formate = Banner, Banner Ad Id = unit");
    ASSERT_EQ(businessEvents().size(), 1u);
    EXPECT_EQ(businessFields(businessEvents()[0]),
              (std::vector<std::string>{"EUR", "9", "Banner", "unit", ""}));
    EXPECT_TRUE(firebaseEvents().empty());
}

TEST_F(AdAnalyticsRouting, WithoutAnyServiceReportsAreDroppedQuietly) {
    adanalytics::reportPaid({100, "USD", rc::ads::AdValuePrecision::Precise}, "Banner", "unit", "x");
    adanalytics::reportAdEvent(rc::analytics::AdAction::Show, rc::analytics::AdType::Banner, "ADMOB", "p");
    adanalytics::reportFirebase("a", "b", "c");
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

TEST_F(AdAnalyticsRouting, FirebaseGetsTheTextsExactlyAsBuilt) {
    startAnalytics();
    adanalytics::reportFirebase("Ad Action = Show", ", Ad Type = Banner ",
                                ", Formate = Banner, Banner Ad Id = x");
    ASSERT_EQ(firebaseEvents().size(), 1u);
    EXPECT_EQ(firebaseFields(firebaseEvents()[0]),
              (std::vector<std::string>{"Ad Action = Show", ", Ad Type = Banner ",
                                        ", Formate = Banner, Banner Ad Id = x"}));
    EXPECT_EQ(ctx.log().count("would be rejected"), 1); // the service's rules are marked, not applied
}

} // namespace
