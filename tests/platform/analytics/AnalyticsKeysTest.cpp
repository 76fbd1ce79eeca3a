/*
 * Checks where the analytics keys come from: a complete pair in the environment wins, then a local
 * JSON file, and with neither the result is simply not present. The environment lookup and the
 * file path are passed in through KeySources, so the tests never depend on the machine's real
 * variables or settings. Problems with the file are logged by path, never with its contents.
 */
#include "platform/analytics/AnalyticsKeys.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace rc;
using namespace rc::analytics;
using rc::test::RuntimeTestContext;

namespace {

struct KeysTest : ::testing::Test {
    RuntimeTestContext ctx;
    std::filesystem::path dir = RuntimeTestContext::makeTempDir("keys");
    std::map<std::string, std::string> env;
    ~KeysTest() override { std::filesystem::remove_all(dir); }

    KeySources sources(const std::filesystem::path& file) {
        KeySources s;
        // Reads the fixture's map and returns nullopt for an absent name, which keeps "not set"
        // apart from "set but empty". It captures the fixture, so the returned sources must not
        // outlive it.
        s.environment = [this](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        s.settingsFile = file;
        return s;
    }
    std::filesystem::path writeFile(const std::string& text) {
        auto file = dir / "analytics.json";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the loader opens the file.
        std::ofstream(file) << text;
        return file;
    }
};

} // namespace

TEST_F(KeysTest, TheEnvironmentComesFirstThenTheLocalFile) {
    const auto file = writeFile(R"({"gameAnalytics": {"gameKey": "fileGame", "secretKey": "fileSecret"}})");
    env = {{kGameKeyVariable, "envGame"}, {kSecretKeyVariable, "envSecret"}};
    auto keys = loadGameAnalyticsKeys(sources(file));
    EXPECT_EQ(keys.gameKey, "envGame");
    EXPECT_EQ(keys.source, "environment");

    env.erase(kSecretKeyVariable); // half a pair in the environment does not count
    keys = loadGameAnalyticsKeys(sources(file));
    EXPECT_EQ(keys.gameKey, "fileGame");
    EXPECT_EQ(keys.secretKey, "fileSecret");
    EXPECT_EQ(keys.source, "file");

    keys = loadGameAnalyticsKeys(sources(dir / "missing.json"));
    EXPECT_FALSE(keys.present());
    EXPECT_EQ(keys.source, "");
    EXPECT_EQ(ctx.log().countAtLeast(LogLevel::Warning), 0) << "no file is not a problem";
}

TEST_F(KeysTest, ABrokenFileIsReportedByItsPathWithoutItsText) {
    // The JSON breaks off after a key value has been read. A parser message that quoted the nearby
    // text would put that value into the log, so the test looks for it there.
    const auto file = writeFile(R"({"gameAnalytics": {"gameKey": "topSecretFragment", "secretKey": )");
    EXPECT_FALSE(loadGameAnalyticsKeys(sources(file)).present());
    EXPECT_EQ(ctx.log().count(file.string()), 1);
    EXPECT_EQ(ctx.log().count("topSecretFragment"), 0);
}

TEST(AnalyticsKeys, TheDefaultFileLivesInTheUsersConfigFolder) {
    const auto file = KeySources::defaultSettingsFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.filename(), "analytics.json");
    EXPECT_EQ(file.parent_path().filename(), "roadcrew");
    EXPECT_EQ(file.string().find(RC_SOURCE_DIR), std::string::npos) << "never inside the repository";
}
