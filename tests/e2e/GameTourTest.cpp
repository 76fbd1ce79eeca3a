// The front end and a level played by script in the real program: splash, menu,
// mode, level 1 driven and drilled to completion, next level, pause, main menu.
// Checked after the process has exited, from its store file and its trace.

#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using rc::test::readFile;

} // namespace

TEST(GameTour, ScriptedRunCompletesLevelOneAndLeavesTheProgressInTheStore) {
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("tour");
    const std::string cmd = std::string(ROADCREW_BIN) + " --headless --data-dir " + (dir / "data").string() +
                            " --script " + RC_SOURCE_DIR + "/content/scripts/tour.txt --trace " +
                            (dir / "trace.jsonl").string() + " --trace-events button,store >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The process has ended: what it left on disk is the saved state.
    auto doc = nlohmann::json::parse(readFile(dir / "data" / "prefs.json"), nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_EQ(doc["values"]["level"]["int"], 2);
    EXPECT_EQ(doc["values"]["levelUnlock"]["int"], 2);

    // No error on the way, and every scripted step happened.
    std::istringstream trace(readFile(dir / "trace.jsonl"));
    int errors = 0, clicks = 0;
    std::string lastScene;
    for (std::string line; std::getline(trace, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        if (j["kind"] == "log" && j["level"] == "error") {
            ++errors;
            ADD_FAILURE() << "error in the run: " << j["text"];
        }
        if (j["kind"] == "button") ++clicks;
        if (j["kind"] == "scene" && j["detail"] == "loaded") lastScene = j["subject"];
    }
    EXPECT_EQ(errors, 0);
    EXPECT_GE(clicks, 10);
    EXPECT_EQ(lastScene, "MainMenu");
    std::filesystem::remove_all(dir);
}
