// AdAnalytics: where ad revenue and shows go, paid values kept 64-bit, GameAnalytics amounts in
// the currency's smallest unit, Firebase events in a form the service keeps.
#include "ads/AdAnalytics.h"

#include "AdLayerFixture.h"

using namespace adtest;

namespace {

TEST(AdAnalytics, PaidMicroUnitsBecomeTheCurrencysSmallestUnitWithoutLosingBits) {
    struct Case {
        int64_t micros;
        const char* currency;
        int64_t minor;
    };
    // The divisor follows the currency's digits: 10000 micros per cent for USD and EUR, 1000000
    // for JPY, 1000 for KWD, so 1234567 / 1000 = 1234.567 becomes 1235. INT64_MAX leaves 5807 of
    // 10000 and so rounds up; adding the half before dividing would overflow there.
    const Case cases[] = {
        {0, "USD", 0},
        {10000, "USD", 1},              // one cent
        {3'000'000'000, "USD", 300000}, // beyond 32 bits: $3000.00
        {12000, "USD", 1},              // 1.2 cents to the nearest
        {15000, "EUR", 2},              // halves round up
        {-15000, "USD", -2},            // and down below zero
        {2'500'000, "JPY", 3},          // no minor unit: 2.5 yen
        {1'234'567, "KWD", 1235},       // three digits
        {INT64_MAX, "USD", INT64_MAX / 10000 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adanalytics::minorUnits(c.micros, c.currency), c.minor) << c.micros << " " << c.currency;
}

// The suite needs a name of its own because GoogleTest does not let TEST and TEST_F share one, and
// the plain test above already uses AdAnalytics.
class AdAnalyticsRouting : public AdLayerTest {};

TEST_F(AdAnalyticsRouting, RevenueBeforeFirebaseIsReadyReachesGameAnalyticsOnly) {
    startAnalytics();
    // startAnalytics has just brought the handler up, so the flag is lowered again by hand to get
    // a live handler that is not ready.
    FirebaseAnalyticsHandler::Instance->isInitialized = false; // Firebase not up yet
    adanalytics::reportPaid({(int64_t(1) << 32) + 9, "EUR", rc::ads::AdValuePrecision::Estimated}, "Banner",
                            "unit", ", Formate = Banner, Banner Ad Id = unit");
    ASSERT_EQ(businessEvents().size(), 1u);
    // 2^32 + 9 is 4294967305 micros, and 4294967305 / 10000 = 429496.73 rounds to 429497 cents.
    // Cut to 32 bits the value would be 9 and the amount 0, so both this check and the one on
    // valueMicros would catch the loss.
    EXPECT_EQ(businessFields(businessEvents()[0]),
              (std::vector<std::string>{"EUR", "429497", "Banner", "unit", ""}));
    EXPECT_EQ(businessEvents()[0]["fields"]["valueMicros"], (int64_t(1) << 32) + 9);
    EXPECT_TRUE(firebaseEvents().empty());
}

// Without startAnalytics there is neither an outbox nor a Firebase handler, so each of the three
// report functions has to cope with a missing receiver and log nothing at warning level or above.
TEST_F(AdAnalyticsRouting, WithoutAnyServiceReportsAreDroppedQuietly) {
    adanalytics::reportPaid({100, "USD", rc::ads::AdValuePrecision::Precise}, "Banner", "unit", "x");
    adanalytics::reportAdEvent(rc::analytics::AdAction::Show, rc::analytics::AdType::Banner, "ADMOB", "p");
    adanalytics::reportFirebase("a", "b", "c");
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

TEST_F(AdAnalyticsRouting, FirebaseGetsEveryAdEventInAFormItKeepsWithTheTextsAndValueCarried) {
    startAnalytics();
    // In the event name each run of spaces and the equals sign ends up as one underscore. The
    // other two texts are cut at their commas into parameters, and each of those at its equals
    // sign into a name and a value without the outer spaces.
    adanalytics::reportFirebase("Ad Action = Show", ", Ad Type = Banner ",
                                ", Formate = Banner, Banner Ad Id = ca-app-pub-3940256099942544/6300978111");
    adanalytics::reportPaid({3'000'000'000, "USD", rc::ads::AdValuePrecision::Estimated},
                            "RewardedInterstital ", "ca-app-pub-3940256099942544/5354046379",
                            ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = "
                            "ca-app-pub-3940256099942544/5354046379");
    const auto events = firebaseEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "Ad_Action_Show");
    EXPECT_EQ(events[0]["params"], nlohmann::json::parse(R"([{"name":"Ad_Type","value":"Banner"},
        {"name":"Formate","value":"Banner"},
        {"name":"Banner_Ad_Id","value":"ca-app-pub-3940256099942544/6300978111"}])"));
    EXPECT_EQ(events[1]["name"], "adValue_CurrencyCode_USD");
    // Firebase gets the amount in micros, 3000000000, while GameAnalytics gets the same payment as
    // 300000 cents.
    EXPECT_EQ(events[1]["params"], nlohmann::json::parse(R"([{"name":"adValue_Value","value":3000000000},
        {"name":"Formate","value":"RewardedInterstitial"},
        {"name":"RewardedInterstitial_Ad_Id","value":"ca-app-pub-3940256099942544/5354046379"}])"));
    for (const auto& e : events)
        EXPECT_TRUE(e["valid"].get<bool>()) << e.dump();
    EXPECT_EQ(ctx.log().count("would be rejected"), 0);
    // GameAnalytics keeps the game's texts exactly, and the whole value in cents.
    EXPECT_EQ(businessFields(businessEvents()[0]),
              (std::vector<std::string>{"USD", "300000", "RewardedInterstital ",
                                        "ca-app-pub-3940256099942544/5354046379", ""}));
}

} // namespace
