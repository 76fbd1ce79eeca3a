// What a newcomer's first `scripts/run` without a display does: the autopilot
// plays level 1 to its completion panel, the level flow and the result are
// printed, and two screenshots are written at the half-done work and at the
// panel, after which the run ends.

#include "platform/render/PixelImage.h"
#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

namespace {

using rc::test::readFile;

} // namespace

TEST(FirstRun, LevelOnePlaysToItsCompletionPanelWithTwoScreenshots) {
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("firstrun");
    const std::string work = (dir / "work.png").string();
    const std::string done = (dir / "complete.png").string();
    const std::string cmd =
        std::string(ROADCREW_BIN) + " --headless --autopilot --levels 1 --size 320x180 --data-dir " +
        (dir / "data").string() + " --screenshot " + work + " --at half --screenshot " + done +
        " --at complete --trace " + (dir / "trace.jsonl").string() + " --trace-events ads >" +
        (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    ASSERT_EQ(rc::test::runCommand(cmd), 0) << readFile(dir / "err.txt");
    const std::string out = readFile(dir / "out.txt");
    const size_t level = out.find("level 1\n");
    const size_t workShot = out.find("screenshot: " + work);
    const size_t complete = out.find("level complete\n");
    const size_t result = out.find("result: level 1 complete after ");
    const size_t doneShot = out.find("screenshot: " + done);
    ASSERT_NE(level, std::string::npos) << out;
    ASSERT_NE(workShot, std::string::npos) << out;
    ASSERT_NE(result, std::string::npos) << out;
    ASSERT_NE(doneShot, std::string::npos) << out;
    EXPECT_LT(level, workShot);
    EXPECT_LT(workShot, complete);
    EXPECT_LT(complete, result);
    EXPECT_LT(result, doneShot);
    // The run ends on the panel: nothing of the flow comes after the last screenshot.
    EXPECT_EQ(out.find('\n', doneShot) + 1, out.size()) << out;
    // The panel's own interstitial had closed before the last frame, the one the screenshot
    // shows (an ad still up at the end is closed by the shutdown in that same frame).
    std::istringstream trace(readFile(dir / "trace.jsonl"));
    std::map<std::string, long> shownAt, closedAt;
    long lastFrame = -1;
    for (std::string line; std::getline(trace, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) continue;
        lastFrame = std::max(lastFrame, j.value("frame", -1L));
        const std::string subject = j.value("subject", "");
        if (j.value("kind", "") != "ads" || subject.rfind("banner", 0) == 0) continue;
        if (j.value("detail", "") == "shown") shownAt[subject] = j.value("frame", -1L);
        if (j.value("detail", "") == "closed") closedAt[subject] = j.value("frame", -1L);
    }
    ASSERT_FALSE(shownAt.empty()) << "no full-screen ad in the run";
    for (const auto& [subject, frame] : shownAt) {
        ASSERT_TRUE(closedAt.count(subject)) << subject;
        EXPECT_GE(closedAt[subject], frame) << subject;
        EXPECT_LT(closedAt[subject], lastFrame) << subject << " still covered the panel";
    }
    // The two frames differ: the level with its controls, then the panel.
    rc::PixelImage a, b;
    ASSERT_TRUE(rc::readPng(work, a));
    ASSERT_TRUE(rc::readPng(done, b));
    ASSERT_EQ(a.width, 320);
    ASSERT_EQ(b.width, 320);
    int differing = 0;
    for (int y = 0; y < 180; y += 6)
        for (int x = 0; x < 320; x += 6)
            differing += glm::length(glm::vec3(a.colorAt(x, y)) - glm::vec3(b.colorAt(x, y))) > 0.1f;
    EXPECT_GT(differing, 30 * 53 / 2);
    std::filesystem::remove_all(dir);
}
