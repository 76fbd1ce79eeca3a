// The trace of a real run: the autopilot plays level 1 and each category shows
// the event a tester would look for in it.
#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

namespace {

using rc::test::readFile;

// Plays a level with the autopilot and matches each trace line against a table of expected events,
// counting the hits per row. The counts in `found` run parallel to `wanted` by index. A row needs
// at least one hit, and row 0 exactly one, so the order of the table matters.
struct Wanted {
    const char* kind;
    const char* subject;
    const char* detail;
    nlohmann::json value; ///< null: any
};

} // namespace

TEST(TraceOfARun, EveryCategoryShowsItsEventInALevelPlayedThrough) {
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("e2e-trace");
    const std::string cmd = std::string(ROADCREW_BIN) +
                            " --headless --quiet --autopilot --levels 1 --data-dir " +
                            (dir / "data").string() + " --trace " + (dir / "t.jsonl").string() +
                            " --trace-events flow,ui,scene,physics,store >/dev/null 2>&1";
    ASSERT_EQ(rc::test::runCommand(cmd), 0);
    // Values are compared as JSON numbers: 2 also matches 2.0, but there is no tolerance. Were the
    // fill written as a float widened to double, 0.3 would come out as 0.30000001 and not match.
    const std::vector<Wanted> wanted = {
        {"flow", "LevelComplete", "first", 1},
        {"ui", "Canvas/Loading/Bar/Fill", "fill", 0.3},
        {"ui", "Canvas/MainMenu/PlayButton/Label", "text", "PLAY"},
        {"scene", "GamePlay", "request-async", 2},
        {"scene", "GamePlay", "start", 2},
        {"physics", "Levels/Level1/Level1Drilling/DrillingMachine", "added", nullptr},
        {"physics", "Levels/Level1/Level1Drilling/DrillingMachine", "frozen", nullptr},
        {"store", "levelUnlock", "set", 2},
    };
    std::vector<int> found(wanted.size(), 0);
    int lastFrame = 0;
    std::istringstream in(readFile(dir / "t.jsonl"));
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions lets the next check name the broken line.
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        // Several events may share a frame, but the numbers may not fall: 5, 5, 6 passes and 5, 4
        // fails.
        EXPECT_GE(j["frame"].get<int>(), lastFrame) << line;
        lastFrame = j["frame"].get<int>();
        for (size_t i = 0; i < wanted.size(); ++i) {
            const Wanted& w = wanted[i];
            // A key absent from the line reads as null here, which equals none of the strings, so
            // such a line simply does not match.
            if (j["kind"] == w.kind && j["subject"] == w.subject && j["detail"] == w.detail &&
                (w.value.is_null() || j["value"] == w.value))
                ++found[i];
        }
    }
    for (size_t i = 0; i < wanted.size(); ++i)
        EXPECT_GE(found[i], 1) << wanted[i].kind << " " << wanted[i].subject << " " << wanted[i].detail;
    // Row 0 is the LevelComplete event; keep it first in the table.
    EXPECT_EQ(found[0], 1) << "the completing call is written once";
    std::filesystem::remove_all(dir);
}
