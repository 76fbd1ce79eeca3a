/// Program: the roadcrew game around one Runtime — content, types, trace,
/// script, autopilot, and the frame loop.
///
/// `run()` opens a window when a display answers (and not --headless): the
/// renderer draws into it, its mouse, keys and gamepad go through the input
/// router, sound goes to OpenAL, and losing focus or being iconified puts the
/// game in the background (store persisted, audio held, ads told). Frames run
/// on the real clock, at most 60 a second. Without a window the headless loop
/// runs on a fixed frame time and draws nothing, except the one frame that a
/// screenshot asks for, drawn off-screen through EGL. Every loop runs the same
/// frame function, `iterate()`: the desktop and headless loops of `run()` call it
/// until it says the run is over, the browser calls it once per animation frame.
///
/// Each `--screenshot FILE --at WHEN` captures the first frame of its moment
/// (a game time, the mission bar half full, or the completion panel shown for
/// half a second) and prints "screenshot: FILE"; the run ends once every one is
/// written. A moment that never comes is an error (exit code 1).
///
/// A scene that fails to load after start brings the last good scene back
/// (SceneManager) with an error notice over it (content/pieces/error_notice.json);
/// headless, the run then ends with exit code 1.
/// The sandbox's ads are drawn and take their input through an AdOverlay; in a window
/// the consent form waits for the player's choice.
/// The renderer, input router and surface are destroyed before the runtime.
#pragma once

#include "app/Autopilot.h"
#include "app/FlowReport.h"
#include "app/Options.h"
#include "app/Recorder.h"
#include "app/Script.h"
#include "app/Services.h"
#include "app/Trace.h"
#include "platform/core/Runtime.h"
#include "platform/render/AdOverlay.h"
#include "platform/render/InputRouter.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Renderer.h"

#include <chrono>
#include <memory>

namespace rc {
class Window;
}

namespace rc::app {

class Program {
  public:
    explicit Program(Options options);
    ~Program();

    /// Loads the build list and the first scene; false (logged) on failure.
    bool start();
    /// Runs the whole loop (beginLoop, iterate until false, endLoop) at most ~60 frames a second in a
    /// window; returns the process exit code.
    int run();

    // --- The loop in three steps, for a caller that drives the frames itself (the browser's frame
    // callback). `iterate` is the one frame function of every loop.
    /// Opens the window unless headless (when it cannot open, says so and plays headless).
    void beginLoop();
    /// One iteration: window events, one frame (real time in a window, the fixed frame time headless),
    /// the frame shown. False, doing nothing, once the run is over (window closed, quit, end reached).
    bool iterate();
    /// Ends the loop (input detached from the window); returns the process exit code.
    int endLoop();

    Runtime& runtime() { return *runtime_; }
    /// The pointer, key and gamepad input of the run (a window reports into it).
    InputRouter& input() { return *input_; }
    const Options& options() const { return options_; }
    /// True when the run should stop (quit, --seconds reached, script done).
    bool shouldStop() const;
    /// One frame: script input, then the runtime's tick.
    void frame(double realSeconds);

    static std::string defaultContentDir();
    /// Whether a window can open here (a display server answers).
    static bool displayAvailable();

  private:
    /// After each frame: takes the screenshot when it is due.
    void afterFrame();
    bool captureScreenshot(const std::string& path);
    bool shotDue(const ScreenshotRequest& shot) const;
    /// A full-screen test ad or the consent form covers the game now.
    bool fullScreenAdShown() const;
    /// Fill of the level's mission bar (0 when none is shown).
    float missionProgress() const;
    /// Game time after which a run waiting for its screenshots gives up.
    double lastShotDeadline() const;
    bool openWindow();
    int exitCode() const;
    /// --camera look: keeps the drawing follow rig turned to the side.
    void holdFreeLook();
    static constexpr int kFreeLook = 3; ///< Options::cameraView of free look
    static constexpr float kFreeLookYaw = 120.0f, kFreeLookPitch = -10.0f; ///< degrees

    Options options_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<FlowReport> report_;
    Script script_;
    std::unique_ptr<Autopilot> autopilot_;
    bool hasScript_ = false;
    double scriptDoneAt_ = -1.0;
    // Drawing: a window or an off-screen surface, made by the loops (declared
    // after the runtime so that they go first).
    std::unique_ptr<RenderTarget> surface_;
    Window* window_ = nullptr; ///< the surface when it is a window
    std::chrono::steady_clock::time_point lastFrame_;
    std::unique_ptr<InputRouter> input_;
    std::unique_ptr<Recorder> recorder_; ///< --record: after the input router, so it goes first
    std::unique_ptr<Renderer> renderer_;
    static constexpr const char* kCompletePanel = "Canvas/LevelComplete";
    static constexpr double kCompleteSettleSeconds = 0.5;
    std::vector<bool> shotTaken_;
    size_t shotsTaken_ = 0;
    bool wantsCompleteShot_ = false;
    double completeShownAt_ = -1.0;        ///< game time the completion panel first showed
    bool adCovered_ = false;               ///< a full-screen ad or the consent form is up this frame
    bool adCoveredBefore_ = false;         ///< ... and in the frame before
    std::unique_ptr<AdOverlay> adOverlay_; ///< the drawn test ads, when the run has ads
    bool screenshotFailed_ = false;
    /// A scene that failed to load after start: its name, and the notice still to show.
    std::string failedScene_;
    std::string notice_;
    void showNotice();
    static std::string wrapLines(const std::string& text, size_t width);
};

} // namespace rc::app
