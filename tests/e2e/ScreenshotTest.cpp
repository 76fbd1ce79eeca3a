// The program as a person sees it: a real window under a virtual X server, and
// an off-screen frame of a level played headless. Each run ends with a PNG that
// the test reads back and looks at in the places the layout puts things.

#include "platform/render/PixelImage.h"
#include "support/RuntimeTestContext.h"

#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using rc::test::readFile;

int run(const std::string& cmd) {
    return rc::test::runCommand(cmd);
}

/// "#rrggbb" or "#rrggbbaa" as 0..1 colour.
glm::vec4 hexColor(const std::string& hex) {
    glm::vec4 c{0, 0, 0, 1};
    for (size_t i = 0; i < 4 && 3 + i * 2 <= hex.size(); ++i)
        c[int(i)] = float(std::stoul(hex.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
    return c;
}

/// The Image colour of a content piece's root object.
glm::vec4 pieceColor(const std::string& piece) {
    auto doc = nlohmann::json::parse(readFile(std::string(RC_SOURCE_DIR) + "/content/pieces/" + piece));
    for (auto& c : doc["object"]["components"])
        if (c["type"] == "Image") return hexColor(c["fields"]["color"].get<std::string>());
    ADD_FAILURE() << piece << " has no Image";
    return {};
}

float distance(const rc::PixelImage& img, int x, int y, const glm::vec4& color) {
    return glm::length(glm::vec3(img.colorAt(x, y)) - glm::vec3(color));
}

} // namespace

TEST(WindowUnderXvfb, TappingPlayOpensModeSelectionAndTheFrameShowsItsPanels) {
    ASSERT_EQ(run("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing: scripts/install-deps installs it";
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("window");
    {
        // The tap goes through the window program's pointer input and hit-testing. The start-up
        // app-open test ad covers the menu until it closes by itself (2.5 s after it showed, about
        // 1 s before the menu): a tap while it is up does not reach the menu.
        std::ofstream script(dir / "play.txt");
        script << "await 15 Canvas/MainMenu/PlayButton\n"
                  "after 1.5 tap Canvas/MainMenu/PlayButton\n"
                  "await 10 Canvas/ModeSelection/Mode1Button\n";
    }
    const std::string shot = (dir / "mode.png").string();
    // Leak checking is off for this one process: the X and GL driver libraries it loads allocate
    // for the life of the process and are unloaded before the leak check can name them. The
    // program's own code is leak-checked by the headless runs.
    const std::string cmd =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" xvfb-run -a -s '-screen 0 1600x900x24' " +
        std::string(ROADCREW_BIN) + " --size 1280x720 --data-dir " + (dir / "data").string() + " --script " +
        (dir / "play.txt").string() + " --trace " + (dir / "trace.jsonl").string() +
        " --trace-events activation,button --screenshot " + shot + " --at 6 >" + (dir / "out.txt").string() +
        " 2>&1";
    ASSERT_EQ(run(cmd), 0) << readFile(dir / "out.txt");
    const std::string out = readFile(dir / "out.txt");
    EXPECT_EQ(out.find("playing headless"), std::string::npos) << "no window opened:\n" << out;

    // The trace: Play clicked, mode selection shown, no errors.
    bool playClicked = false, modeShown = false;
    int errors = 0;
    std::istringstream trace(readFile(dir / "trace.jsonl"));
    for (std::string line; std::getline(trace, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) continue;
        if (j["kind"] == "log" && j["level"] == "error") ++errors;
        if (j["kind"] == "button" && j["subject"] == "Canvas/MainMenu/PlayButton") playClicked = true;
        if (j["kind"] == "activation" && j["subject"] == "Canvas/ModeSelection" && j["detail"] == "true")
            modeShown = true;
    }
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(playClicked);
    EXPECT_TRUE(modeShown);

    rc::PixelImage img;
    ASSERT_TRUE(rc::readPng(shot, img)) << shot;
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_GT(img.distinctColors(), 20) << "a blank frame";
    // Mode 1 sits left of the middle, 380 × 200 centred at (-220, +20) from the centre:
    // its top-left inner corner is button-coloured, the gap between the two buttons panel-coloured.
    const glm::vec4 button = pieceColor("button.json");
    const glm::vec4 panel = pieceColor("panel.json");
    EXPECT_LT(distance(img, 640 - 220 - 190 + 15, 360 - 20 - 100 + 15, button), 0.15f);
    EXPECT_LT(distance(img, 640, 340, panel), 0.15f);
    std::filesystem::remove_all(dir);
}

TEST(OffscreenGameplay, AFrameOfLevelOneShowsSkyGroundAndTheMachine) {
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("offscreen");
    const std::string shot = (dir / "level1.png").string();
    const std::string cmd = std::string(ROADCREW_BIN) + " --headless --autopilot --levels 1-1 --data-dir " +
                            (dir / "data").string() + " --screenshot " + shot + " --at 12 >" +
                            (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(run(cmd), 0) << readFile(dir / "out.txt");
    EXPECT_NE(readFile(dir / "out.txt").find("screenshot: " + shot), std::string::npos);

    rc::PixelImage img;
    ASSERT_TRUE(rc::readPng(shot, img)) << shot;
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    // Sky: blue above the horizon, in the middle of the top rows (clear of the HUD's corners).
    const glm::vec4 sky = img.colorAt(900, 110);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "not sky";
    // Ground: below, at the sides, warm or grey rather than blue.
    for (int x : {150, 1130}) {
        const glm::vec4 ground = img.colorAt(x, 420);
        EXPECT_LE(ground.b, ground.r + 0.02f) << "x " << x << ": not ground";
    }
    // The machine, followed by the camera, fills the middle with its yellow paint.
    int yellow = 0, total = 0;
    for (int y = 260; y < 560; y += 2)
        for (int x = 440; x < 840; x += 2) {
            const glm::vec4 c = img.colorAt(x, y);
            ++total;
            if (c.r > 0.6f && c.g > 0.4f && c.b < 0.3f && c.r > c.b + 0.4f) ++yellow;
        }
    EXPECT_GT(yellow, total / 10) << yellow << " of " << total;
    std::filesystem::remove_all(dir);
}
