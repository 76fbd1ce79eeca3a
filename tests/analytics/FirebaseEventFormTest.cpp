// FirebaseEventForm: the game's event texts in a form the Firebase service keeps.
#include "analytics/FirebaseEventForm.h"

#include "platform/analytics/FirebaseRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Marks whole numbers with "i", so that 7 stored as an integer ("7i") differs from the text "7". A
// value of neither type must be a double, which prints with six decimals.
std::string shown(const rc::analytics::ParameterValue& v) {
    if (const auto* text = std::get_if<std::string>(&v)) return *text;
    if (const auto* whole = std::get_if<int64_t>(&v)) return std::to_string(*whole) + "i";
    return std::to_string(std::get<double>(v));
}

// Each row gives the three texts passed in and the name and parameters expected out; one text may
// hold several "name = value" pairs separated by commas.
TEST(FirebaseEventForm, NamesBecomeValidAndTheTextsPartsBecomeParameters) {
    struct Case {
        const char* event;
        const char* parameterName;
        const char* parameterValue;
        std::string name;
        std::vector<std::string> parameters; ///< "name=value", integers marked "i"
    };
    const std::string id = "ca-app-pub-3940256099942544/5354046379";
    // The rows cover the edges: 3000000000 does not fit in 32 bits and must stay whole, a name
    // starting with a digit gains "e_", and an empty one becomes "e". The long name ends at 39
    // characters because the 40th would be an underscore, which is trimmed.
    const Case cases[] = {
        {"adValue.CurrencyCode = USD",
         ", adValue.Value = 3000000000",
         ", Formate = Banner, Banner Ad Id = ca-app-pub-3940256099942544/6300978111",
         "adValue_CurrencyCode_USD",
         {"adValue_Value=3000000000i", "Formate=Banner",
          "Banner_Ad_Id=ca-app-pub-3940256099942544/6300978111"}},
        {"Ad Action = Show",
         ", Ad Type = RewardedInterstitial ",
         ", RewardedInterstitial Ad Id = x",
         "Ad_Action_Show",
         {"Ad_Type=RewardedInterstitial", "RewardedInterstitial_Ad_Id=x"}},
        {"adValue.CurrencyCode = USD",
         ", adValue.Value = -12",
         ", Formate = AppOpen, _AppOpen AdId = u",
         "adValue_CurrencyCode_USD",
         {"adValue_Value=-12i", "Formate=AppOpen", "AppOpen_AdId=u"}},
        // No "name = value": the whole text under a fixed name.
        {"level_start", "level", " 7 ", "level_start", {"parameter=level", "value=7i"}},
        {"7 days", "", "", "e_7_days", {}},
        {"firebase_thing", "a = 1, a = 2", "", "rc_firebase_thing", {"a=1i"}}, // reserved prefix; first wins
        {"a very long event name that goes on and on past forty characters",
         "",
         "",
         "a_very_long_event_name_that_goes_on_and",
         {}},
        {"", "", "", "e", {}},
    };
    for (const Case& c : cases) {
        // Names the failing row by its event text.
        SCOPED_TRACE(c.event);
        const FirebaseEvent e = firebaseEventForm(c.event, c.parameterName, c.parameterValue);
        EXPECT_EQ(e.name, c.name);
        std::vector<std::string> parameters;
        for (const auto& p : e.parameters)
            parameters.push_back(p.name + "=" + shown(p.value));
        EXPECT_EQ(parameters, c.parameters);
        // Compared with an empty list instead of testing empty(), so a failure prints the problems
        // found.
        EXPECT_EQ(rc::analytics::firebaseEventProblems(e.name, e.parameters), std::vector<std::string>{});
    }
}

TEST(FirebaseEventForm, LongValuesAreCutToTheServicesLengthBetweenCharacters) {
    // Each of the three last characters takes two bytes in UTF-8, which gives 102 characters in
    // 105 bytes.
    const std::string value = std::string(99, 'x') + "\u00e9\u00e9\u00e9";
    const FirebaseEvent e = firebaseEventForm("e", "", "k = " + value);
    ASSERT_EQ(e.parameters.size(), 1u);
    // The limit counts characters: 99 plus one accented letter make 100, though that is 101 bytes.
    // A cut at 100 bytes would split the letter in half.
    EXPECT_EQ(std::get<std::string>(e.parameters[0].value), std::string(99, 'x') + "\u00e9");
    EXPECT_TRUE(rc::analytics::firebaseEventProblems(e.name, e.parameters).empty());
}

} // namespace
