/*
 * Checks the rule functions that report why Firebase would refuse an event or a user property,
 * together with the UTF-8 helpers. Each rule function returns a list of reasons, and an empty list
 * means valid. The tests join that list into one string and search it for fragments, so the
 * wording around a fragment can change without breaking them. No runtime or outbox is involved;
 * the functions depend on their arguments alone.
 */
#include "platform/analytics/FirebaseRules.h"

#include <gtest/gtest.h>

using namespace rc::analytics;

namespace {

// The separator goes in front of every reason but the first, so an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& reasons) {
    std::string s;
    for (auto& r : reasons)
        s += (s.empty() ? "" : " | ") + r;
    return s;
}

struct EventCase {
    std::string name;
    std::vector<Parameter> params;
    std::vector<std::string> mentions; ///< each must appear; none: valid
};

class EventRules : public ::testing::TestWithParam<EventCase> {};

} // namespace

// A case without mentions demands an empty list, while a case with mentions passes if further
// reasons are reported too.
TEST_P(EventRules, MarkWhatTheServiceWouldDrop) {
    const auto& c = GetParam();
    const auto reasons = firebaseEventProblems(c.name, c.params);
    if (c.mentions.empty()) {
        EXPECT_TRUE(reasons.empty()) << joined(reasons);
        return;
    }
    for (auto& m : c.mentions)
        EXPECT_NE(joined(reasons).find(m), std::string::npos) << m << " in " << joined(reasons);
}

// Limits are tested on both sides: 40 characters pass and 41 fail. "gamer" is valid because the
// reserved prefix is "ga_" with its underscore. Lengths count characters, not bytes: the two-byte
// letter plus 99 others is 101 bytes but 100 characters.
INSTANTIATE_TEST_SUITE_P(
    Names, EventRules,
    ::testing::Values(
        EventCase{"ad_impression", {}, {}}, EventCase{"a", {Parameter{"value", int64_t(5)}}, {}},
        EventCase{std::string(40, 'e'), {}, {}},
        EventCase{std::string(41, 'e'), {}, {"event name is longer than 40 characters"}},
        EventCase{"", {}, {"event name is empty"}},
        EventCase{"1st_level", {}, {"event name does not start with a letter"}},
        EventCase{"_private", {}, {"event name does not start with a letter"}},
        EventCase{"level end", {}, {"letters, digits and underscores"}},
        EventCase{"firebase_open", {}, {"reserved prefix \"firebase_\""}},
        EventCase{"google_x", {}, {"reserved prefix \"google_\""}},
        EventCase{"ga_x", {}, {"reserved prefix \"ga_\""}}, EventCase{"gamer", {}, {}},
        // the ad layer's revenue event as it builds it
        EventCase{
            "adValue.CurrencyCode = USD",
            {Parameter{", adValue.Value = 12000", std::string(", Formate = Banner, Banner Ad Id = ca-app")}},
            {"event name holds characters other than",
             "parameter name \", adValue.Value = 12000\" does not start"}},
        EventCase{
            "ok", {Parameter{std::string(41, 'p'), std::string("v")}}, {"is longer than 40 characters"}},
        EventCase{"ok", {Parameter{"ga_param", std::string("v")}}, {"reserved prefix \"ga_\""}},
        EventCase{"ok", {Parameter{"p", std::string(100, 'v')}}, {}},
        EventCase{
            "ok", {Parameter{"p", std::string(101, 'v')}}, {"value of parameter \"p\" is longer than 100"}},
        EventCase{
            "ok", {Parameter{"p", std::string("\xc3\xa9") + std::string(99, 'v')}}, {}}, // 100 characters
        EventCase{"ok", {Parameter{"p", std::string("\xc3")}}, {"is not valid UTF-8"}},
        EventCase{"ok",
                  std::vector<Parameter>(26, Parameter{"p", int64_t(1)}),
                  {"more than 25 parameters"}}));

// Names may have 24 characters and values 36, tighter than the 40 and 100 of events.
TEST(FirebaseRules, UserPropertiesHaveShorterLimits) {
    EXPECT_TRUE(firebaseUserPropertyProblems(kUserPropertySignUpMethod, "Google").empty());
    EXPECT_TRUE(firebaseUserPropertyProblems(std::string(24, 'u'), std::string(36, 'v')).empty());
    EXPECT_NE(joined(firebaseUserPropertyProblems(std::string(25, 'u'), "v")).find("longer than 24"),
              std::string::npos);
    EXPECT_NE(joined(firebaseUserPropertyProblems("u", std::string(37, 'v'))).find("longer than 36"),
              std::string::npos);
    EXPECT_NE(joined(firebaseUserPropertyProblems("firebase_u", "v")).find("reserved prefix"),
              std::string::npos);
}

TEST(FirebaseRules, Utf8CheckRejectsMalformedSequences) {
    EXPECT_TRUE(isValidUtf8("plain"));
    // The space after \xac matters: a hex escape takes in every hex digit that follows, so an "a"
    // directly behind it would become part of the escape.
    EXPECT_TRUE(isValidUtf8("\xe2\x82\xac and \xf0\x9f\x9a\x9c"));
    EXPECT_FALSE(isValidUtf8("\xc0\xaf"));         // overlong
    EXPECT_FALSE(isValidUtf8("\xed\xa0\x80"));     // surrogate
    EXPECT_FALSE(isValidUtf8("\xe2\x82"));         // cut
    EXPECT_FALSE(isValidUtf8("\xf4\x90\x80\x80")); // above U+10FFFF
    // Seven bytes, a three-byte and a four-byte sequence, count as two characters.
    EXPECT_EQ(utf8Length("\xe2\x82\xac\xf0\x9f\x9a\x9c"), 2u);
}
