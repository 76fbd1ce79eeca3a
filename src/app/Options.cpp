#include "app/Options.h"

#include <cstdlib>

namespace rc::app {

const char* Options::usage() {
    return "usage: roadcrew [--headless] [--quiet] [--autopilot [--levels N-M]] [--seconds S] [--frame-time "
           "S] [--data-dir DIR] [--content DIR]\n"
           "                [--trace FILE] [--trace-events cat,cat,...] [--script FILE]\n"
           "                [--screenshot FILE --at SECONDS] [--size WxH] [--fullscreen] [--no-vsync]\n"
           "trace event categories: activation, store, timeScale, sound, button, app (or all)\n";
}

static bool number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end != s.c_str() && *end == '\0';
}

Status Options::parse(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--levels") {
            // "N" or "N-M"
            if (!value(v)) return Status::failure("--levels needs N or N-M");
            const size_t dash = v.find('-');
            char* end = nullptr;
            const long first = std::strtol(v.c_str(), &end, 10);
            long last = first;
            if (dash != std::string::npos) last = std::strtol(v.c_str() + dash + 1, nullptr, 10);
            if (first < 1 || last < first || last > 10)
                return Status::failure("--levels takes levels 1 to 10");
            o.firstLevel = int(first);
            o.lastLevel = int(last);
        } else if (a == "--size") {
            // "1280x720"
            if (!value(v)) return Status::failure("--size needs WIDTHxHEIGHT");
            char* end = nullptr;
            const long w = std::strtol(v.c_str(), &end, 10);
            const long h = (end && *end == 'x') ? std::strtol(end + 1, &end, 10) : 0;
            if (!end || *end != '\0' || w < 16 || h < 16 || w > 8192 || h > 8192)
                return Status::failure("--size takes WIDTHxHEIGHT, each 16 to 8192");
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--seconds" || a == "--frame-time" || a == "--at") {
            double d = 0;
            if (!value(v) || !number(v, d) || d < 0) return Status::failure(a + " needs a number of seconds");
            (a == "--seconds" ? o.seconds : a == "--at" ? o.screenshotAt : o.frameTime) = d;
            if (a == "--frame-time" && d <= 0) return Status::failure("--frame-time must be above 0");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return Status::failure("--data-dir needs a folder");
        } else if (a == "--content") {
            if (!value(o.contentDir)) return Status::failure("--content needs a folder");
        } else if (a == "--trace") {
            if (!value(o.tracePath)) return Status::failure("--trace needs a file");
        } else if (a == "--script") {
            if (!value(o.scriptPath)) return Status::failure("--script needs a file");
        } else if (a == "--screenshot") {
            if (!value(o.screenshotPath)) return Status::failure("--screenshot needs a file");
        } else if (a == "--trace-events") {
            if (!value(v)) return Status::failure("--trace-events needs categories");
            size_t start = 0;
            while (start <= v.size()) {
                size_t comma = v.find(',', start);
                std::string cat =
                    v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (cat == "all") {
                    for (const char* c : {"activation", "store", "timeScale", "sound", "button", "app"})
                        o.traceEvents.insert(c);
                } else if (!cat.empty()) {
                    static const std::set<std::string> kKnown = {"activation", "store",  "timeScale",
                                                                 "sound",      "button", "app"};
                    if (!kKnown.count(cat))
                        return Status::failure("unknown trace event category \"" + cat + "\"");
                    o.traceEvents.insert(cat);
                }
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else {
            return Status::failure("unknown option \"" + a + "\"");
        }
    }
    if (!o.screenshotPath.empty() && o.screenshotAt < 0) o.screenshotAt = 0;
    return {};
}

} // namespace rc::app
