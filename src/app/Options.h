/// Options: the command line of the roadcrew program.
///
/// `parse` reads the arguments only (no file is touched): each value is read
/// whole ("3abc" is not a number) and must lie in the range its help line
/// states; times are finite. `check` then looks at the files and folders the
/// options name (a folder where a file is wanted and the other way round, a
/// data folder or output file that cannot be written) so a bad command line
/// fails before the run starts. Both return the one-line reason.
///
/// `usage()` is the help text: one line per option saying what it does, its
/// default and an example, in three groups (play, headless and tests,
/// output). README.md carries the same text between its option markers.
#pragma once

#include "platform/core/Result.h"

#include <set>
#include <string>
#include <vector>

namespace rc::app {

/// One screenshot of a run: the frame at a moment, written as a PNG.
struct ScreenshotRequest {
    enum class Moment {
        Time,     ///< the first frame whose game time (Time::time) reaches `at`
        Half,     ///< the first frame in which the level's progress bar (the HUD's mission bar or the level's
                  ///< own) is at least half full
        Complete, ///< the first frame that shows the level's completion panel
    };
    std::string path;
    Moment moment = Moment::Time;
    double at = 0.0; ///< game seconds, for Moment::Time
};

struct Options {
    bool headless = false;
    double seconds = -1.0;         ///< stop after this much real time (<0: script end, autopilot end or quit)
    double frameTime = 1.0 / 60.0; ///< headless frame time, seconds
    std::string dataDir;           ///< empty: the user's data folder
    std::string contentDir;        ///< empty: the built-in content folder
    std::string tracePath;
    std::set<std::string> traceEvents;
    std::string scriptPath;
    std::string recordPath; ///< the session's input written as a script (empty: none)
    /// In the order given; the run ends once every one is written.
    std::vector<ScreenshotRequest> screenshots;
    int width = 1280; ///< window size (screen units) or off-screen frame size (pixels)
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool help = false;
    bool version = false;
    bool quiet = false;     ///< no flow report, only errors on stderr
    bool autopilot = false; ///< plays the levels by itself
    int firstLevel = 1;     ///< autopilot: levels to play
    int lastLevel = 10;
    /// --camera: the view to start in, 0 chase, 1 work, 2 cab (stored as the camera button's choice), 3 free
    /// look held to the side; -1 keeps the stored choice.
    int cameraView = -1;

    static constexpr double kMaxSeconds = 86400.0; ///< --seconds and --at: at most a day
    static constexpr double kMaxFrameTime = 1.0;   ///< --frame-time: at most a second

    static Status parse(const std::vector<std::string>& args, Options& out);
    /// Checks the files and folders named and the data folder in use (creates it when missing).
    Status check() const;
    /// The help text (ends with a newline).
    static const std::string& usage();
    /// "roadcrew VERSION (commit COMMIT)".
    static std::string versionText();
};

} // namespace rc::app
