/// Options: the command line of the roadcrew program.
#pragma once

#include "platform/core/Result.h"

#include <set>
#include <string>
#include <vector>

namespace rc::app {

struct Options {
    bool headless = false;
    double seconds = -1.0; ///< stop after this much real time (<0: script end or quit)
    double frameTime = 1.0 / 60.0;
    std::string dataDir;    ///< empty: the user's data folder
    std::string contentDir; ///< empty: the built-in content folder
    std::string tracePath;
    std::set<std::string> traceEvents;
    std::string scriptPath;
    std::string screenshotPath;
    double screenshotAt = -1.0; ///< game seconds (Time::time) of the frame to capture
    int width = 1280;           ///< window size (screen units) or off-screen frame size (pixels)
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool help = false;
    bool quiet = false;
    bool autopilot = false; ///< plays the levels by itself
    int firstLevel = 1;     ///< autopilot: levels to play
    int lastLevel = 10;     ///< no flow report, only errors on stderr

    static Status parse(const std::vector<std::string>& args, Options& out);
    static const char* usage();
};

} // namespace rc::app
