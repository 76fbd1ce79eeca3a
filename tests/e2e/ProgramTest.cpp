// The roadcrew program run as a player or a script would run it: a separate
// process, checked from outside by its exit code, trace and store file.

#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using rc::test::readFile;

// Drops all output: the tests here judge a run by its exit code and the files it leaves.
int runProgram(const std::string& args) {
    const std::string cmd = std::string(ROADCREW_BIN) + " " + args + " >/dev/null 2>&1";
    return rc::test::runCommand(cmd);
}

// Trace lines without their real-time stamp.
std::vector<std::string> traceWithoutRealTime(const std::filesystem::path& p) {
    std::vector<std::string> out;
    std::istringstream in(readFile(p));
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        // The wall-clock time differs from run to run and would make equal traces look different.
        j.erase("real");
        // nlohmann's default object keeps its keys sorted, so the order in which a line's fields
        // were written does not matter to the comparison.
        out.push_back(j.dump());
    }
    return out;
}

// gtest builds a new fixture for each test, so each gets its own folder, and the destructor
// removes it even when an ASSERT leaves the test early.
struct ProgramFixture : ::testing::Test {
    std::filesystem::path dir = rc::test::RuntimeTestContext::makeTempDir("e2e");
    std::string content = std::string(RC_SOURCE_DIR) + "/tests/e2e/fixture";
    ~ProgramFixture() override { std::filesystem::remove_all(dir); }
    std::string script(const std::string& text) {
        auto p = dir / "script.txt";
        std::ofstream(p) << text;
        return p.string();
    }
};

} // namespace

TEST_F(ProgramFixture, SameScriptGivesTheSameTraceLineByLine) {
    const std::string s = script(
        "at 0.5 click Canvas/Open\nawait 2 Canvas/Panel\nafter 0.2 background\nafter 0.1 foreground\n");
    for (int run = 0; run < 2; ++run) {
        // The second run must not find the store that the first one saved, or it would start from
        // another state. On the first pass there is nothing to remove, which is no error.
        std::filesystem::remove_all(dir / "data");
        const std::string args = "--headless --content " + content + " --data-dir " +
                                 (dir / "data").string() + " --script " + s + " --trace " +
                                 (dir / ("t" + std::to_string(run))).string() + " --trace-events all";
        ASSERT_EQ(runProgram(args), 0);
    }
    const auto a = traceWithoutRealTime(dir / "t0");
    const auto b = traceWithoutRealTime(dir / "t1");
    EXPECT_EQ(a, b);
    // Two empty traces would be equal too, so these checks prove that the click, the panel, the
    // background step and the scene were recorded.
    const std::string text = readFile(dir / "t0");
    EXPECT_NE(text.find("\"kind\":\"button\""), std::string::npos);
    EXPECT_NE(text.find("\"subject\":\"Canvas/Panel\""), std::string::npos);
    EXPECT_NE(text.find("\"detail\":\"background\""), std::string::npos);
    EXPECT_NE(text.find("\"kind\":\"scene\""), std::string::npos);
}

TEST_F(ProgramFixture, ScriptProblemsAreLoggedAndBadOptionsRefused) {
    // Neither step can succeed: the first target does not exist, and nothing opens the panel
    // within the 0.5 s. The run still has to exit with 0.
    const std::string s = script("at 0.1 click Canvas/Nowhere\nawait 0.5 Canvas/Panel\n");
    ASSERT_EQ(runProgram("--headless --content " + content + " --data-dir " + (dir / "d").string() +
                         " --script " + s + " --trace " + (dir / "t").string()),
              0);
    const std::string text = readFile(dir / "t");
    EXPECT_NE(text.find("\\\"Canvas/Nowhere\\\" is missing"), std::string::npos) << text;
    EXPECT_NE(text.find("not active after"), std::string::npos);
    EXPECT_EQ(runProgram("--headless --bogus"), 2);
    EXPECT_EQ(runProgram("--headless --seconds -1"), 2);
    // A content folder that does not exist counts as a bad option, 2; one that exists but is
    // empty, as below, is a failed load, 1.
    EXPECT_EQ(runProgram(std::string("--headless --content ") + (dir / "missing").string()), 2);
    std::filesystem::create_directories(dir / "empty");
    EXPECT_EQ(runProgram("--headless --data-dir " + (dir / "d").string() + " --content " +
                         (dir / "empty").string()),
              1);
}
