/*
 * Exercises the GameAnalytics front end: where its keys come from, when it counts as started, and
 * what each call writes to the outbox. Keys arrive through the environment function, a settings
 * file or a direct call, and initialize() judges them before the service is switched on. Events
 * sent while it is off are still recorded, but marked invalid. The tests read records from memory
 * and, where it matters, from the file on disk, and they search the log to check both what is said
 * and what must stay out of it.
 */
#include "platform/analytics/OutboxGameAnalytics.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

using namespace rc;
using namespace rc::analytics;
using rc::test::RuntimeTestContext;

namespace {

// Both keys have the length the form check accepts, so a test gets a refused key by shortening or
// lengthening one of them.
const std::string kGameKey = "GAMEKEY0123456789abcdefGAMEKEY99";           // 32
const std::string kSecretKey = "SECRETKEY0123456789abcdefSECRETKEY012345"; // 40

// Replaces the process environment with a fixed map, so results do not depend on the machine
// running the tests. The lambda holds its own copy of the map and stays usable after this function
// returns. A name not in the map gives nullopt, which is different from a variable set to an empty
// string.
KeySources environmentWith(std::map<std::string, std::string> vars) {
    KeySources s;
    s.environment = [vars](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
    return s;
}

struct GameAnalyticsTest : ::testing::Test {
    RuntimeTestContext ctx;
    // Must be declared before the outbox, whose file path is derived from it.
    std::filesystem::path dir = RuntimeTestContext::makeTempDir("ga");
    AnalyticsOutbox outbox{ctx.runtime(), AnalyticsOutbox::defaultFile(dir)};
    ~GameAnalyticsTest() override { std::filesystem::remove_all(dir); }

    nlohmann::json last() const { return nlohmann::json::parse(outbox.records().back().line); }
    // Returns what has reached the disk while the outbox is still open. A file that cannot be
    // opened gives an empty string, so a caller searching for absent text should first check that
    // the result is not empty.
    std::string fileText() const {
        std::ifstream in(outbox.file());
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

} // namespace

TEST_F(GameAnalyticsTest, BusinessAndAdEventsAreRecordedWithTheirFields) {
    OutboxGameAnalytics ga(outbox,
                           environmentWith({{kGameKeyVariable, kGameKey}, {kSecretKeyVariable, kSecretKey}}));
    EXPECT_EQ(GameAnalytics::current(), &ga);
    ga.configureBuild("1.2.0");
    ga.initialize();
    EXPECT_TRUE(ga.initialized());
    EXPECT_EQ(last()["kind"], "initialize");
    EXPECT_EQ(last()["keysFrom"], "environment");
    EXPECT_EQ(last()["build"], "1.2.0");

    // The amount is above the 32-bit maximum of 4,294,967,295, so a narrowing anywhere on the way
    // to the JSON would change it.
    ga.addBusinessEvent("USD", int64_t(5'000'000'123), "Banner", "ca-app-pub-1/2", "");
    auto b = last();
    EXPECT_EQ(b["kind"], "business");
    EXPECT_EQ(b["currency"], "USD");
    EXPECT_EQ(b["amount"], int64_t(5'000'000'123)) << "64-bit amounts are written whole";
    EXPECT_EQ(b["itemType"], "Banner");
    EXPECT_EQ(b["itemId"], "ca-app-pub-1/2");
    EXPECT_EQ(b["cartType"], "");
    EXPECT_EQ(b["valid"], true);
    // The record's short name is built from item type and item id, joined by a colon.
    EXPECT_EQ(outbox.records().back().name, "Banner:ca-app-pub-1/2");

    ga.addAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "Admob", "<RewardedAd>",
                  {{"slot", int64_t(0)}});
    auto a = last();
    EXPECT_EQ(a["kind"], "ad");
    EXPECT_EQ(a["action"], "rewardReceived");
    EXPECT_EQ(a["adType"], "rewardedVideo");
    EXPECT_EQ(a["sdkName"], "Admob");
    EXPECT_EQ(a["placement"], "<RewardedAd>");
    EXPECT_EQ(a["fields"]["slot"], 0);
    EXPECT_EQ(a["valid"], true);

    // The three records are the start, the business event and the ad event; the second start adds
    // none.
    ga.initialize();
    EXPECT_EQ(outbox.records().size(), 3u) << "a repeated start is ignored";
}

TEST_F(GameAnalyticsTest, WithoutKeysTheServiceStaysOffSaysSoOnceQuietlyAndSumsUpItsRecordsAtTheEnd) {
    {
        // A local outbox in its own scope, because the summary checked after the closing brace is
        // logged when the outbox is destroyed. The front end is declared after it and so goes
        // first.
        AnalyticsOutbox own(ctx.runtime(), {});
        OutboxGameAnalytics ga(own, environmentWith({}));
        ga.initialize();
        EXPECT_FALSE(ga.initialized());
        const auto init = nlohmann::json::parse(own.records().back().line);
        EXPECT_EQ(init["valid"], false);
        EXPECT_NE(init["invalid"].get<std::string>().find("RC_GA_GAME_KEY and RC_GA_SECRET_KEY"),
                  std::string::npos);
        for (int i = 0; i < 3; ++i)
            ga.addBusinessEvent("USD", 10, "Rewarded", "unit", "");
        // The exact comparison below shows that the missing start is the single reason given for
        // this record.
        ga.addBusinessEvent("USD", 10, "AppOpen ", "unit", "");
        EXPECT_EQ(nlohmann::json::parse(own.records().back().line)["invalid"],
                  "GameAnalytics is not initialised");
        EXPECT_EQ(ctx.log().count("analytics: keys not set, records go to the outbox only"), 1);
        EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Warning), 0) << "nothing for the developer to act on";
    }
    // The outbox's end: one line, at info level.
    EXPECT_EQ(ctx.log().count("analytics: 4 of 5 records would be refused by their service (gameanalytics 4"),
              1);
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

TEST_F(GameAnalyticsTest, TheServiceRulesMarkBadFields) {
    OutboxGameAnalytics ga(outbox, environmentWith({}));
    // Keys can also be set from code, which here makes up for an environment without any.
    ga.configureKeys(kGameKey, kSecretKey);
    ga.initialize();
    ASSERT_TRUE(ga.initialized());
    // Four fields break a rule at once, the two long ones by a single character (65 against 64, 33
    // against 32). All four reasons must appear together, so checking may not stop at the first.
    ga.addBusinessEvent("usd", 1, "", std::string(65, 'i'), std::string(33, 'c'));
    const std::string why = last()["invalid"];
    EXPECT_NE(why.find("currency is not three capital letters"), std::string::npos);
    EXPECT_NE(why.find("item type is empty"), std::string::npos);
    EXPECT_NE(why.find("item id is longer than 64"), std::string::npos);
    EXPECT_NE(why.find("cart type is longer than 32"), std::string::npos);
    ga.addAdEvent(AdAction::Undefined, AdType::Banner, "", "p");
    const std::string adWhy = last()["invalid"];
    EXPECT_NE(adWhy.find("ad action is undefined"), std::string::npos);
    EXPECT_NE(adWhy.find("ad SDK name is empty"), std::string::npos);
}

TEST_F(GameAnalyticsTest, KeysOfTheWrongFormLeaveTheServiceOff) {
    // One malformed key is enough to keep the service off, even though the secret key has the
    // right form.
    OutboxGameAnalytics ga(outbox,
                           environmentWith({{kGameKeyVariable, "short"}, {kSecretKeyVariable, kSecretKey}}));
    ga.initialize();
    EXPECT_FALSE(ga.initialized());
    EXPECT_EQ(ctx.log().count("not a 32-character game key"), 1);
}

TEST_F(GameAnalyticsTest, KeysNeverReachTheLogOrTheOutbox) {
    // Debug messages are let through as well, so the search below covers the most detailed log.
    ctx.runtime().log().setMinLevel(LogLevel::Debug);
    const auto file = dir / "analytics.json";
    std::ofstream(file) << R"({"gameAnalytics": {"gameKey": ")" << kGameKey << R"(", "secretKey": ")"
                        << kSecretKey << "\"}}";
    // Three sources are tried in turn: both keys from the environment, both from the settings
    // file, and a game key without its secret.
    for (auto sources : {environmentWith({{kGameKeyVariable, kGameKey}, {kSecretKeyVariable, kSecretKey}}),
                         KeySources{{}, file}, environmentWith({{kGameKeyVariable, kGameKey}})}) {
        if (!sources.environment && sources.settingsFile.empty()) continue;
        OutboxGameAnalytics ga(outbox, sources);
        ga.initialize();
        ga.addBusinessEvent("USD", 1, "Banner", "u", "");
        ga.addAdEvent(AdAction::Show, AdType::Banner, "ADMOB", "p");
    }
    // The overlong key still contains the real one, so an error message quoting the refused value
    // would be caught by the search.
    OutboxGameAnalytics bad(
        outbox, environmentWith({{kGameKeyVariable, kGameKey + "x"}, {kSecretKeyVariable, kSecretKey}}));
    bad.initialize();
    // Each of the three passes leaves a start, a business event and an ad event, which makes nine
    // records before the last front end is counted.
    ASSERT_GE(outbox.records().size(), 9u);
    for (const auto& line : ctx.log().lines()) {
        EXPECT_EQ(line.text.find(kGameKey), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kSecretKey), std::string::npos) << line.text;
    }
    const std::string written = fileText();
    // Without this check, an unreadable or empty file would let the searches for absent keys pass
    // trivially.
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written.find(kGameKey), std::string::npos);
    EXPECT_EQ(written.find(kSecretKey), std::string::npos);
    // Confirms that one pass really took its keys from the settings file, so that path was covered
    // by the search.
    EXPECT_NE(written.find("\"keysFrom\":\"file\""), std::string::npos);
}
