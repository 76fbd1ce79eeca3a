// The ads of a real run: what the trace and the analytics outbox show of a level played by the
// autopilot, and a sandbox configuration the program refuses.
#include "ProcessRun.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using rc::test::readFile;
using rc::test::runCommand;

// Reads one JSON value per line. With exceptions turned off, a line that does not parse comes back
// as discarded and is skipped, so callers must check for themselves that something was read.
std::vector<nlohmann::json> jsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);)
        if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded()) out.push_back(j);
    return out;
}

TEST(AdsInARun, TheTraceNamesEachAdsSlotAndTheOutboxHoldsWhatTheServicesKeep) {
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("ads-run");
    // Error output is joined to standard output in out.txt, so the searches for warnings and
    // errors below cover both streams.
    const std::string cmd = std::string(ROADCREW_BIN) + " --headless --autopilot --levels 1-1 --data-dir " +
                            (dir / "data").string() + " --trace " + (dir / "trace.jsonl").string() +
                            " --trace-events ads >" + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(runCommand(cmd), 0) << readFile(dir / "out.txt");
    const std::string out = readFile(dir / "out.txt");
    EXPECT_EQ(out.find("[warning]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;

    // A set, because neither the order nor the number of repeats matters here: each wanted text
    // has to turn up at least once.
    std::set<std::string> seen;
    for (const auto& j : jsonLines(dir / "trace.jsonl"))
        if (j["kind"] == "ads")
            seen.insert(j["subject"].get<std::string>() + ": " + j["detail"].get<std::string>());
    for (const char* wanted :
         {"appOpen 0: shown", "appOpen 0: closed", "banner 1: on screen", "banner 0: on screen",
          "interstitial 0: shown", "interstitial 0: closed", "banner 2: on screen"})
        EXPECT_TRUE(seen.count(wanted)) << wanted;

    // Counted so that an empty outbox fails: the checks inside the loop would then never run.
    int firebase = 0, business = 0;
    for (const auto& r : jsonLines(dir / "data" / "analytics-outbox.jsonl")) {
        if (r["service"] == "firebase") {
            ++firebase;
            EXPECT_TRUE(r["valid"].get<bool>()) << r.dump();
        }
        // `kind` is looked up only once the service has matched, since `operator[]` on a const
        // json object requires the key to exist.
        if (r["service"] == "gameanalytics" && r["kind"] == "business") {
            ++business; // cents of USD, exactly the micro-units paid
            // One cent is 10,000 micro-units, so an amount of 3 must stand beside 30000 in
            // `valueMicros`; a fraction of a cent lost in rounding would break the equality.
            EXPECT_EQ(r["amount"].get<int64_t>() * 10000, r["fields"]["valueMicros"].get<int64_t>())
                << r.dump();
        }
    }
    EXPECT_GT(firebase, 0);
    EXPECT_GT(business, 0);
    std::filesystem::remove_all(dir);
}

TEST(AdsInARun, ABadSandboxConfigurationIsOneLineNamingTheSettingAndTheGameRunsWithoutAds) {
    struct Case {
        const char* name;
        const char* from; ///< text in content/ads_sandbox.json
        const char* to;
        const char* says;
    };
    // Each case spoils one setting in a different way. The "missing" case cuts the trailing comma
    // along with the entry, so the file stays valid JSON and the complaint is about the setting,
    // not the syntax.
    const Case cases[] = {
        {"wrong type", "\"fillRate\": 1.0", "\"fillRate\": \"all\"", "\"fillRate\" must be a number"},
        {"missing", "\"rewardAfterSeconds\": 2.0,", "", "\"rewardAfterSeconds\" is missing"},
        {"out of range", "\"loadErrorRate\": 0.0", "\"loadErrorRate\": 1.5",
         "\"loadErrorRate\" must be between"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = rc::test::RuntimeTestContext::makeTempDir("ads-bad");
        // The edit is made in a full copy of the content folder, which leaves the source tree
        // untouched and still gives the program everything else it loads.
        std::filesystem::copy(std::string(RC_SOURCE_DIR) + "/content", dir / "content",
                              std::filesystem::copy_options::recursive);
        std::string text = readFile(dir / "content" / "ads_sandbox.json");
        const size_t at = text.find(c.from);
        // If the shipped file no longer holds this text, the case stops here instead of running
        // with an unspoiled configuration.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and closed before the program starts.
        std::ofstream(dir / "content" / "ads_sandbox.json") << text;
        const std::string cmd = std::string(ROADCREW_BIN) + " --headless --seconds 8 --content " +
                                (dir / "content").string() + " --data-dir " + (dir / "data").string() + " >" +
                                (dir / "out.txt").string() + " 2>&1";
        // A refused ads configuration must not turn into a failing exit code.
        EXPECT_EQ(runCommand(cmd), 0);
        const std::string out = readFile(dir / "out.txt");
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_NE(out.find("ads are off for this run"), std::string::npos) << out;
        size_t errors = 0;
        // Each search resumes one character past the last hit, so every "[error]" in the output is
        // counted; exactly one is allowed.
        for (size_t p = out.find("[error]"); p != std::string::npos; p = out.find("[error]", p + 1))
            ++errors;
        EXPECT_EQ(errors, 1u) << out;
        EXPECT_NE(out.find("scene MainMenu"), std::string::npos) << "the game went on:\n" << out;
        std::filesystem::remove_all(dir);
    }
}

} // namespace
