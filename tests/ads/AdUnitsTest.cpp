// AdUnits: banner sizes, unit-id trimming and the scene-file form of the unit lists.
#include "ads/AdUnits.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using rc::ads::AdSize;

// One unit is taken through the sizes in turn, so a size cached from the first read would fail on
// the second case. _adsize holds the result of the latest read and is empty until the first one.
TEST(AdUnits, TheBannerSizeIsDerivedOnEveryReadAndKeptForUnknownValues) {
    const std::pair<BannerAdSize, AdSize> cases[] = {
        {BannerAdSize::Banner, AdSize::banner()},
        {BannerAdSize::MediumRectangle, AdSize::mediumRectangle()},
        {BannerAdSize::IABBanner, AdSize::iabBanner()},
        {BannerAdSize::Leaderboard, AdSize::leaderboard()},
        {BannerAdSize::adaptiveSize, AdSize::anchoredAdaptive()},
    };
    _bannerAd unit;
    EXPECT_FALSE(unit._adsize.has_value());
    for (const auto& [value, size] : cases) {
        unit.adSize = value;
        EXPECT_EQ(unit._AdSize(), size) << int(value);
        EXPECT_EQ(unit._adsize, size);
    }
    // 9 matches no named size, so the read leaves _adsize alone. The expected value is therefore
    // that of the loop's last case, and reordering the table changes it.
    unit.adSize = static_cast<BannerAdSize>(9);
    EXPECT_EQ(unit._AdSize(), AdSize::anchoredAdaptive()); // the last derived size
    // With nothing derived earlier there is no size to fall back on, so an unknown value gives an
    // empty optional.
    _bannerAd fresh;
    fresh.adSize = static_cast<BannerAdSize>(-1);
    EXPECT_FALSE(fresh._AdSize().has_value());
}

TEST(AdUnits, UnitIdsAreTrimmedAtBothEnds) {
    // Whitespace inside an id stays, and an id of blanks only becomes empty.
    const std::pair<const char*, const char*> cases[] = {{"ca-app-pub-1/2", "ca-app-pub-1/2"},
                                                         {"  ca-app-pub-1/2\t\n", "ca-app-pub-1/2"},
                                                         {"   ", ""},
                                                         {"", ""},
                                                         {" a b ", "a b"}};
    for (const auto& [raw, trimmed] : cases)
        EXPECT_EQ(trimmedUnitId(raw), trimmed) << '"' << raw << '"';
}

TEST(AdUnits, BannerEntriesReadTheirIdsAnchorAndSize) {
    std::vector<_bannerAd> units;
    // The size may be given by name or by number: 3 reads as Leaderboard. The empty entry shows
    // the defaults, Bottom and Banner.
    const auto j = nlohmann::json::parse(R"([
        {"ANDROID": "a", "IOS": "i", "_AdPosition": "TopRight", "adSize": "MediumRectangle"},
        {"ANDROID": "b", "adSize": 3},
        {}
    ])");
    ASSERT_TRUE(readBannerUnits(j, units).ok);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].ANDROID, "a");
    EXPECT_EQ(units[0].IOS, "i");
    EXPECT_EQ(units[0]._AdPosition, rc::ads::AdPosition::TopRight);
    EXPECT_EQ(units[0].adSize, BannerAdSize::MediumRectangle);
    EXPECT_EQ(units[1].adSize, BannerAdSize::Leaderboard);
    EXPECT_EQ(units[2]._AdPosition, rc::ads::AdPosition::Bottom);
    EXPECT_EQ(units[2].adSize, BannerAdSize::Banner);
}

TEST(AdUnits, BadEntriesAreRefusedWithTheEntryAndKeyNamed) {
    // Messages are matched as substrings. The index counts from zero and includes good entries, so
    // the second case must name [1]. A value that is no array has no index to name.
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"ANDROID": 5}])", "[0]: ANDROID: expected a string"},
        {R"([{}, {"_AdPosition": "Middle"}])", "[1]: _AdPosition: expected one of"},
        {R"([{"adSize": "Huge"}])", "[0]: adSize: expected a BannerAdSize"},
        {R"([{"colour": "red"}])", "[0]: unknown key \"colour\""},
        {R"({"ANDROID": "a"})", "expected an array"},
    };
    for (const auto& [text, message] : cases) {
        // The list starts with one filled entry, so a reader that cleared or overwrote it before
        // checking the whole array would be caught. In the second case the valid first entry must
        // not get through either.
        std::vector<_bannerAd> units(1);
        units[0].ANDROID = "kept";
        const rc::Status s = readBannerUnits(nlohmann::json::parse(text), units);
        EXPECT_FALSE(s.ok) << text;
        EXPECT_NE(s.error.find(message), std::string::npos) << s.error;
        EXPECT_EQ(units[0].ANDROID, "kept"); // untouched on error
    }
    // adSize is a key of banner entries only here; an interstitial entry refuses it.
    std::vector<_InterstitialAd> interstitials;
    EXPECT_FALSE(readInterstitialUnits(nlohmann::json::parse(R"([{"adSize": "Banner"}])"), interstitials).ok);
    _appOpen appOpen;
    ASSERT_TRUE(readAppOpenUnit(nlohmann::json::parse(R"({"ANDROID": " x "})"), appOpen).ok);
    // Reading keeps the spaces; trimming is left to trimmedUnitId.
    EXPECT_EQ(appOpen.ANDROID, " x ");
}

} // namespace
