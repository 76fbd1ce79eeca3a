// The autopilot plays the game in the real program: every level from the menu
// through its plan to the completion panel, on to the next. Checked after the
// process has exited, from its flow report, its trace and its store file.

#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rc::test::readFile;

struct AutopilotRun {
    int exitCode = -1;
    std::vector<std::string> report;    ///< the flow report, one step a line, times cut off
    std::vector<std::string> completed; ///< the autopilot's "level N complete" lines
    std::vector<std::string> errors;    ///< error lines of the trace
    nlohmann::json store;               ///< the saved values
};

/// Runs `roadcrew --headless --autopilot --levels <levels>` in a fresh data folder.
AutopilotRun runAutopilot(const std::string& levels) {
    AutopilotRun run;
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("autopilot");
    const std::string cmd = std::string(ROADCREW_BIN) + " --headless --autopilot --levels " + levels +
                            " --data-dir " + (dir / "data").string() + " --trace " +
                            (dir / "trace.jsonl").string() + " >" + (dir / "out.txt").string() + " 2>&1";
    run.exitCode = rc::test::runCommand(cmd);

    std::istringstream out(readFile(dir / "out.txt"));
    static const std::regex kStep(R"(^ *[0-9.]+ s  (.*)$)");
    std::smatch m;
    for (std::string line; std::getline(out, line);)
        if (std::regex_match(line, m, kStep)) run.report.push_back(m[1]);

    std::istringstream trace(readFile(dir / "trace.jsonl"));
    for (std::string line; std::getline(trace, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            run.errors.push_back("unreadable trace line: " + line);
            continue;
        }
        if (j["kind"] != "log") continue;
        const std::string text = j.value("text", "");
        if (j["level"] == "error") run.errors.push_back(text);
        if (text.rfind("autopilot: level ", 0) == 0) run.completed.push_back(text);
    }
    auto doc = nlohmann::json::parse(readFile(dir / "data" / "prefs.json"), nullptr, false);
    if (!doc.is_discarded()) run.store = doc["values"];
    std::filesystem::remove_all(dir);
    return run;
}

/// The flow-report lines from "level N" on, dropping front-end steps and "scene ..." lines.
std::vector<std::string> levelSteps(const std::vector<std::string>& report) {
    std::vector<std::string> out;
    for (const std::string& s : report)
        if (s.rfind("level", 0) == 0) out.push_back(s);
    return out;
}

} // namespace

TEST(Autopilot, PlaysAllTenLevelsInOneRun) {
    const AutopilotRun run = runAutopilot("1-10");
    EXPECT_EQ(run.exitCode, 0);

    // Each level opens and completes before the next one opens (level selection
    // steps in between are dropped: after level 9 the way goes through the menu).
    std::vector<std::string> expected, done;
    for (int level = 1; level <= 10; ++level) {
        expected.push_back("level " + std::to_string(level));
        expected.push_back("level complete");
        done.push_back("autopilot: level " + std::to_string(level) + " complete");
    }
    std::vector<std::string> steps;
    for (const std::string& s : levelSteps(run.report))
        if (s != "level selection") steps.push_back(s);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(run.completed, done);
    ASSERT_FALSE(run.report.empty());
    EXPECT_EQ(run.report.back(), "scene MainMenu");

    EXPECT_TRUE(run.errors.empty()) << "first error: " << run.errors.front();
    ASSERT_TRUE(run.store.is_object()) << "no store file";
    EXPECT_EQ(run.store["level"]["int"], 10);
    EXPECT_EQ(run.store["levelUnlock"]["int"], 10);
}

// The run opens its levels unlocked up to the last one; completing that one
// unlocks the next, and the store file keeps it.
TEST(Autopilot, CompletingTheLastUnlockedLevelUnlocksTheNextInTheStore) {
    const AutopilotRun run = runAutopilot("9");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(levelSteps(run.report),
              (std::vector<std::string>{"level selection", "level 9", "level complete"}));
    EXPECT_TRUE(run.errors.empty()) << "first error: " << run.errors.front();
    ASSERT_TRUE(run.store.is_object()) << "no store file";
    EXPECT_EQ(run.store["level"]["int"], 9);
    EXPECT_EQ(run.store["levelUnlock"]["int"], 10);
}
