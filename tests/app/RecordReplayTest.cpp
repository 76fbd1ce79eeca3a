// Recording and replay: a session driven by synthetic window input (pointer,
// keys, gamepad, tilt, resizes, focus, uneven frame times) is recorded as a
// script; played back headless, the script gives the same trace line for line.
#include "app/Program.h"
#include "app/Script.h"

#include "platform/core/Object.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

struct RecordReplay : ::testing::Test {
    std::filesystem::path dir = rc::test::RuntimeTestContext::makeTempDir("record");
    ~RecordReplay() override { std::filesystem::remove_all(dir); }

    rc::app::Options options(const std::string& trace) {
        rc::app::Options o;
        o.headless = true;
        o.quiet = true;
        o.dataDir = (dir / "data").string();
        o.tracePath = (dir / trace).string();
        for (const auto& c : rc::app::Trace::kCategories)
            o.traceEvents.insert(c.name);
        return o;
    }
    std::vector<std::string> lines(const std::string& file) {
        std::ifstream in(dir / file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
};

/// Taps the middle of a shown element as a finger would (down, a small drag, up); false while it is not
/// shown.
bool tapAt(rc::app::Program& p, const std::string& path) {
    rc::Object* o = rc::app::findPath(p.runtime(), path);
    glm::vec2 pixel;
    if (!o || !o->activeInHierarchy() || !p.input().centrePixelOf(*o, pixel)) return false;
    p.input().pointerDown(0, pixel);
    p.input().pointerMove(0, pixel + glm::vec2(1.5f, -0.25f));
    p.input().pointerUp(0, pixel + glm::vec2(1.5f, -0.25f));
    return true;
}

} // namespace

TEST_F(RecordReplay, AReplayedRecordingGivesTheSameTraceLineByLine) {
    {
        rc::app::Options o = options("session.jsonl");
        o.recordPath = (dir / "session.txt").string();
        rc::app::Program p(o);
        ASSERT_TRUE(p.start());
        p.beginLoop();
        // Through the menus into level 1 and a little driving, by pointer, keys and gamepad.
        const std::vector<std::string> taps = {
            "Canvas/MainMenu/PlayButton", "Canvas/ModeSelection/Mode1Button",
            "Canvas/LevelSelection/Page1/Level1", "Canvas/Briefing/OkButton"};
        // Every 25 frames the furthest step on screen is tapped (a test ad over the menu may eat a tap).
        size_t reached = 0;
        for (int frame = 1; frame <= 1200; ++frame) {
            for (size_t i = taps.size(); frame % 25 == 0 && i-- > 0;)
                if (tapAt(p, taps[i])) {
                    reached = std::max(reached, i + 1);
                    break;
                }
            if (frame == 40) p.input().setViewportSize({1024, 600}); // the window resized
            if (frame == 100) p.runtime().setAppInBackground(true);  // focus lost and back
            if (frame == 103) p.runtime().setAppInBackground(false);
            if (frame == 1000) p.input().keyDown(rc::Key::W);
            if (frame == 1060) p.input().keyUp(rc::Key::W);
            if (frame >= 1080 && frame < 1140) {
                rc::GamepadState pad;
                pad.connected = true;
                pad.axes[size_t(rc::GamepadAxis::RightTrigger)] = float(frame - 1080) / 60.0f;
                pad.axes[size_t(rc::GamepadAxis::LeftX)] = -0.3f;
                pad.buttons[size_t(rc::GamepadButton::RightBumper)] = frame > 1100;
                p.input().setGamepad(pad);
            } else {
                p.input().setGamepad({});
            }
            if (frame == 1150) p.runtime().device().setAccelerometer({0.25f, -0.9f, 0.1f});
            // Uneven frames, as a window's real clock gives them.
            p.frame(frame % 7 == 0 ? 1.0 / 30.0 : frame % 3 == 0 ? 0.0171 : 1.0 / 60.0);
        }
        EXPECT_EQ(reached, taps.size()) << "the session reached level 1";
        EXPECT_EQ(p.endLoop(), 0);
    }
    const auto recording = lines("session.txt");
    auto has = [&](const std::string& fragment) {
        for (const auto& l : recording)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    };
    for (const char* kind :
         {"viewport 1024 600", "pointer down 0", "pointer move 0", "key down W", "key up W", "gamepad on",
          "gamepad off", "accel 0.25", "background", "foreground", "frame-time 0.0171", "frame 1200 end"})
        EXPECT_TRUE(has(kind)) << kind;

    std::filesystem::remove_all(dir / "data"); // the replay starts from the same empty store
    {
        rc::app::Options o = options("replay.jsonl");
        o.scriptPath = (dir / "session.txt").string();
        rc::app::Program p(o);
        ASSERT_TRUE(p.start());
        EXPECT_EQ(p.run(), 0);
    }
    const auto session = lines("session.jsonl");
    const auto replay = lines("replay.jsonl");
    ASSERT_GT(session.size(), 100u);
    EXPECT_EQ(session.size(), replay.size());
    for (size_t i = 0; i < std::min(session.size(), replay.size()); ++i)
        ASSERT_EQ(session[i], replay[i]) << "the first line that differs, line " << i + 1;
}
