/*
 * Writes a timed line for each step of the game's flow as the runtime reports it. The constructor
 * registers one listener that prints loaded scenes, panels listed in kSteps as they appear, and a
 * result line when a level completes. It writes to the FILE passed in, which it does not close.
 */
#include "app/FlowReport.h"

#include "platform/core/Runtime.h"

#include <string>

namespace rc::app {

namespace {
// Panels of the gameplay scene whose appearance is a step of the level flow.
struct Step {
    // Compared with the whole event subject, so a panel that is moved or renamed in the scene
    // needs its path changed here.
    const char* path;
    const char* text;
};
constexpr Step kSteps[] = {
    {"Canvas/LevelComplete", "level complete"},
    {"Canvas/GameOver", "game over"},
    {"Canvas/Pause", "paused"},
    {"Canvas/Loading", "loading"},
    {"Canvas/ModeSelection", "mode selection"},
    {"Canvas/LevelSelection", "level selection"},
};
} // namespace

FlowReport::FlowReport(Runtime& runtime, std::FILE* out) : runtime_(runtime), out_(out) {
    listener_ = runtime_.addEventListener([this](const RuntimeEvent& e) {
        const double t = runtime_.time().unscaledTime;
        if (e.category == "scene" && e.detail == "loaded") {
            // The subject is printed by its length, so it need not end in a null character.
            std::fprintf(out_, "%7.2f s  scene %.*s\n", t, int(e.subject.size()), e.subject.data());
            if (e.subject == "GamePlay") {
                std::fprintf(out_, "%7.2f s  level %d\n", t, runtime_.store().getInt("level", 1));
                // Game time, while the line stamps use unscaled time. A level entered at 12.0 and
                // completed at 75.5 reports 63.5 s of play.
                levelStartedAt_ = runtime_.time().time;
            }
        } else if (e.category == "activation" && e.detail == "true") {
            for (const Step& s : kSteps)
                if (e.subject == s.path) std::fprintf(out_, "%7.2f s  %s\n", t, s.text);
            // The result of a level: how long it took and what it unlocked.
            if (e.subject == "Canvas/LevelComplete" && levelStartedAt_ >= 0.0)
                std::fprintf(
                    out_,
                    "%7.2f s  result: level %d complete after %.1f s of play; levels unlocked: 1 to %d\n", t,
                    runtime_.store().getInt("level", 1), runtime_.time().time - levelStartedAt_,
                    runtime_.store().getInt("levelUnlock", 1));
        }
        // Flushed after each event, so the lines so far are out even if the program ends abruptly.
        std::fflush(out_);
    });
}

// The listener captures this and the runtime is held by reference, so the runtime must outlive
// this report.
FlowReport::~FlowReport() {
    runtime_.removeEventListener(listener_);
}

} // namespace rc::app
