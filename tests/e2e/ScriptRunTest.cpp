// Scripts given to the program: a bad one is refused before the run starts with
// its line and reason; `end` ends the run in the frame it names.
#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

using rc::test::readFile;

// Runs the program headless on a script text and judges it from outside, by exit code, stderr and
// JSON-lines trace. The fixture owns a temporary directory for the script, the program's data, the
// trace and the error text. run() writes the script, launches the program and reads stderr back;
// the tests then open t.jsonl themselves. Repeated calls reuse the same paths, so a run's trace
// has to be checked before the next run().
struct ScriptRun : ::testing::Test {
    std::filesystem::path dir = rc::test::RuntimeTestContext::makeTempDir("e2e-script");
    std::string content = std::string(RC_SOURCE_DIR) + "/tests/e2e/fixture";
    ~ScriptRun() override { std::filesystem::remove_all(dir); }
    /// Runs the fixture game on `text`; the exit code, with stderr in `err`.
    int run(const std::string& text, std::string& err) {
        // The unnamed stream is destroyed at the end of this statement, so s.txt is flushed and
        // closed before the program opens it.
        std::ofstream(dir / "s.txt") << text;
        // All categories are traced because the tests draw conclusions from events that are
        // absent; a filtered category would look the same as one that never happened.
        const std::string cmd = std::string(ROADCREW_BIN) + " --headless --quiet --content " + content +
                                " --data-dir " + (dir / "data").string() + " --script " +
                                (dir / "s.txt").string() + " --trace " + (dir / "t.jsonl").string() +
                                " --trace-events all >/dev/null 2>" + (dir / "err").string();
        const int code = rc::test::runCommand(cmd);
        err = readFile(dir / "err");
        return code;
    }
};

} // namespace

TEST_F(ScriptRun, BadScriptsAreRefusedBeforeTheRunStarts) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"after 1e308 quit\n", "line 1: seconds 1e308 is out of range"},
        {"after 0 log a\nafter inf quit\n", "line 2: seconds \"inf\" is not finite"},
        {"after 0 hold Canvas/Open 1e308\n", "line 1: hold seconds 1e308 is out of range"},
        {"after 0 axis steer left\n", "line 1: axis value \"left\" is not a number"},
        {"at 2 log a\nat 1 log b\n", "line 2: at 1 comes before the at of line 1 (times go backwards)"},
        {"after 0 fly Canvas\n", "line 1: unknown command \"fly\""},
        {"after 0\n", "line 1: expected: after <seconds> <command>"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(run(c.text, err), 1) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " gave: " << err;
        // Refused before the first frame: no scene was loaded.
        EXPECT_EQ(readFile(dir / "t.jsonl").find("\"loaded\""), std::string::npos) << c.text;
    }
}

TEST_F(ScriptRun, EndEndsTheRunAfterItsFrame) {
    std::string err;
    // Commands of one frame run in script order: the log line comes before `end`, so it must still
    // appear in the trace.
    ASSERT_EQ(run("frame 30 log last\nframe 30 end\nafter 5 log never\n", err), 0) << err;
    std::istringstream in(readFile(dir / "t.jsonl"));
    // -1 means not seen, so a trace without the expected entries fails the comparisons below.
    int64_t lastFrame = -1;
    int64_t lastAt = -1;
    bool never = false;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        lastFrame = std::max(lastFrame, j["frame"].get<int64_t>());
        if (j["kind"] == "log" && j["text"] == "script: last") lastAt = j["frame"];
        never = never || (j["kind"] == "log" && j["text"] == "script: never");
    }
    EXPECT_EQ(lastAt, 29) << "frame 30's commands run before it, when 29 frames have run";
    EXPECT_FALSE(never);
    EXPECT_EQ(lastFrame, 30) << "frame 30 runs (the store persists at its end), no frame after it";
}
