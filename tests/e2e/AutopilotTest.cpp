// The autopilot plays the game in the real program: every level from the menu
// through its plan to the completion panel, on to the next. Checked after the
// process has exited, from its flow report, its trace and its store file.

#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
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

// Each level played by the autopilot, read back from the trace's "ui", "flow" and
// "button" lines: the level's one progress display rises step by step with the
// work and is full when the level completes (the completion comes from the work,
// not from a drive past a line), no other bar of the level shows meanwhile, and
// the completion takes the instruction line, the hint and the driving controls down.
namespace {

struct LevelRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines; ///< the trace, in order
};

LevelRun runLevel(int level) {
    LevelRun run;
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("level" + std::to_string(level));
    const std::string cmd =
        std::string(ROADCREW_BIN) + " --headless --quiet --autopilot --levels " + std::to_string(level) +
        " --data-dir " + (dir / "data").string() + " --trace " + (dir / "trace.jsonl").string() +
        " --trace-events flow,ui,button,activation,physics >" + (dir / "out.txt").string() + " 2>&1";
    run.exitCode = rc::test::runCommand(cmd);
    std::istringstream trace(readFile(dir / "trace.jsonl"));
    for (std::string line; std::getline(trace, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) run.lines.push_back(std::move(j));
    }
    std::filesystem::remove_all(dir);
    return run;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct LevelCase {
    int level;
    const char* bar;          ///< the end of the path of the level's progress fill
    int steps;                ///< at least this many fill values between empty and full
    const char* lastWork;     ///< the end of the path of a button that must be pressed before completion
    const char* result = "";  ///< the end of the path of an object the finished work shows ("" for none)
    const char* cleared = ""; ///< a part of the paths of bodies the work clears away before the completion
};

const LevelCase kLevels[] = {
    {1, "DrillBar/Fill", 6, "DrillButton"},             // 12 strokes of the bit
    {2, "MissionBar/Fill", 20, "BladeDown"},            // 50 stones under the roller drum
    {3, "MissionBar/Fill", 20, "", "", "FallenRocks/"}, // 50 ridges under the drag, 16 rocks before the blade
    {4, "MissionBar/Fill", 20, ""},                     // 100 stones in the blade
    {5, "MissionBar/Fill", 20, "Raise", "TippedLoad/Tipped54"}, // 54 pieces of the load poured onto the spot
    {6, "MissionBar/Fill", 15, "Raise"},                        // 54 pieces onto the bed
    {7, "MissionBar/Fill", 20, ""},                             // 50 boulders in the bucket
    {8, "MissionBar/Fill", 20, ""},         // 3 stones into the crusher, then 25 lumps of its spill
    {9, "MissionBar/Fill", 20, ""},         // 100 patches under the drum
    {10, "MissionBar/Fill", 20, "SprayOn"}, // 50 dust patches under the spray
};

// Names the case in test listings (gtest would print the struct's raw bytes).
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class LevelProgress : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelProgress, RisesWithTheWorkAndIsFullWhenTheLevelCompletes) {
    const LevelCase c = GetParam();
    const LevelRun run = runLevel(c.level);
    EXPECT_EQ(run.exitCode, 0);

    double completedAt = -1.0, workAt = -1.0, levelStart = -1.0;
    int completedFrame = 0;
    std::vector<double> fills; // the level's bar, in order, up to the completion
    double fullAt = -1.0;
    std::set<std::string> otherBars;
    double resultAt = -1.0;
    std::set<std::string> toClear, cleared; // bodies the work must clear away, those it did
    // Instruction lines, the hint canvas and the driving controls, shown or not (the last two are
    // up from the start).
    const std::string driving = "Canvas/HUD/DrivingControls";
    std::map<std::string, bool> lines{{"HintCanvas", true}, {driving, true}};
    std::set<std::string> upAfterCompletion;
    bool linesChecked = false;
    for (const nlohmann::json& j : run.lines) {
        const std::string kind = j.value("kind", ""), subject = j.value("subject", "");
        const double t = j.value("game", 0.0);
        if (completedAt >= 0.0 && !linesChecked && j.value("frame", 0) > completedFrame) {
            linesChecked = true; // what the completing frame left up
            for (const auto& [path, up] : lines)
                if (up) upAfterCompletion.insert(path);
        }
        if (kind == "activation" &&
            (subject == "HintCanvas" || subject == driving || endsWith(subject, "/Instruction")))
            lines[subject] = j.value("detail", "") == "true";
        if (kind == "activation" && *c.result && endsWith(subject, c.result) &&
            j.value("detail", "") == "true")
            resultAt = t;
        if (kind == "button" && endsWith(subject, "Briefing/OkButton") && levelStart < 0) levelStart = t;
        if (kind == "physics" && *c.cleared && subject.find(c.cleared) != std::string::npos) {
            if (j.value("detail", "") == "added") toClear.insert(subject);
            if (j.value("detail", "") == "removed" && completedAt < 0.0 && levelStart >= 0.0)
                cleared.insert(subject);
        }
        if (kind == "flow" && subject == "LevelComplete" && j.value("detail", "") == "first") {
            EXPECT_EQ(j.value("value", 0), c.level);
            completedAt = t;
            completedFrame = j.value("frame", 0);
        }
        // The displays are written at the end of a frame: those of the completing frame count.
        if ((completedAt >= 0.0 && j.value("frame", 0) > completedFrame) || levelStart < 0.0) continue;
        if (kind == "button" && *c.lastWork && endsWith(subject, c.lastWork)) workAt = t;
        if (kind != "ui" || j.value("detail", "") != "fill" || !endsWith(subject, "Bar/Fill")) continue;
        if (endsWith(subject, c.bar)) {
            fills.push_back(j.value("value", 0.0));
            if (fills.back() >= 0.99 && fullAt < 0.0) fullAt = t;
        } else if (j.value("value", 0.0) > 0.0) {
            otherBars.insert(subject);
        }
    }
    ASSERT_GE(completedAt, 0.0) << "level " << c.level << " did not complete";
    EXPECT_TRUE(linesChecked);
    EXPECT_TRUE(upAfterCompletion.empty()) << *upAfterCompletion.begin() << " still up at the completion";
    EXPECT_TRUE(otherBars.empty()) << "a second bar moved: " << *otherBars.begin();
    if (*c.lastWork) {
        EXPECT_GE(workAt, 0.0) << c.lastWork << " was never pressed";
        EXPECT_LT(workAt, completedAt);
    }
    if (*c.cleared) {
        EXPECT_FALSE(toClear.empty()) << "no body under " << c.cleared;
        for (const std::string& body : toClear)
            EXPECT_TRUE(cleared.count(body)) << body << " was still there when the level completed";
    }
    if (*c.result) {
        // The finished work shows by the completion panel (the level's last piece of work).
        EXPECT_GE(resultAt, workAt) << c.result << " never showed after the work";
        EXPECT_LE(resultAt, completedAt) << c.result << " showed only after the completion";
    }
    // Rising, never falling, through many values between empty and full, then full at the completion.
    int between = 0;
    for (size_t i = 0; i < fills.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(fills[i], fills[i - 1]) << "the bar fell at step " << i;
        }
        if (fills[i] > 0.0 && fills[i] < 0.99) ++between;
    }
    EXPECT_GE(between, c.steps) << "fills seen: " << fills.size();
    ASSERT_GE(fullAt, 0.0) << "the bar was not full when the level completed";
    EXPECT_LE(fullAt, completedAt + 0.15) << "the completion came before the work was done";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelProgress, testing::ValuesIn(kLevels),
                         [](const testing::TestParamInfo<LevelCase>& param) {
                             return "Level" + std::to_string(param.param.level);
                         });

} // namespace
