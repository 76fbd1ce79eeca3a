// roadcrew: the game, in a window; headless with --headless or when there is no display.

#include "app/Program.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    rc::app::Options options;
    if (rc::Status s = rc::app::Options::parse(args, options); !s) {
        std::fprintf(stderr, "roadcrew: %s\n%s", s.error.c_str(), rc::app::Options::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(rc::app::Options::usage(), stdout);
        return 0;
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
