// roadcrew: the game, in a window; headless with --headless or when there is no display.
//
// Exit codes: 0 the run ended as asked; 1 the content did not load or a
// screenshot failed; 2 a bad command line (before anything runs); 3 the
// autopilot did not finish its levels.

#include "app/PrefsTool.h"
#include "app/Program.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "prefs")
        return rc::app::PrefsTool::run({args.begin() + 1, args.end()}, stdout, stderr);
    rc::app::Options options;
    if (rc::Status s = rc::app::Options::parse(args, options); !s) {
        std::fprintf(stderr, "roadcrew: %s (roadcrew --help lists the options)\n", s.error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(rc::app::Options::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", rc::app::Options::versionText().c_str());
        return 0;
    }
    if (rc::Status s = options.check(); !s) {
        std::fprintf(stderr, "roadcrew: %s\n", s.error.c_str());
        return 2;
    }
    if (!options.headless && !rc::app::Program::displayAvailable()) {
        std::printf("roadcrew: no display (DISPLAY and WAYLAND_DISPLAY are unset or do not answer); playing "
                    "headless\n");
        std::fflush(stdout);
        options.headless = true;
    }
    rc::app::Program program(options);
    if (!program.start()) return 1;
    return program.run();
}
