/*
 * Turns the command line into an Options value and tests it against the file system. A single
 * table of specs drives both sides: parsing looks an argument up there and runs its action, and
 * the help text is printed from the same rows in the same order. Parsing stops at the first bad
 * argument and touches no file. The check is a separate step, meant for options already parsed; it
 * creates the data folder when missing and makes short-lived probe files. Both report failure
 * through a Status that carries a one-line reason.
 */
#include "app/Options.h"

#include "app/BuildInfo.h"
#include "app/Trace.h"
#include "platform/core/PreferenceStore.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace rc::app {

namespace {

namespace fs = std::filesystem;

// A number of seconds, read whole, finite, within [min, max] (`aboveMin`: min itself refused).
Status readSeconds(const std::string& option, const std::string& text, double min, bool aboveMin, double max,
                   double& out) {
    // The limits are printed as whole numbers, so callers should pass whole ones. With 0, aboveMin
    // and 86400 this gives "above 0, at most 86400".
    const std::string range =
        (aboveMin ? "above " : "from ") + std::to_string(int(min)) + ", at most " + std::to_string(int(max));
    const Status bad =
        Status::failure(option + " takes a number of seconds " + range + ", got \"" + text + "\"");
    // strtod skips leading white space, so " 5" has to be refused here to keep the value read
    // whole. The cast matters because isspace is undefined for negative char values.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return bad;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // make a good number look bad.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // "3abc" leaves end at the a and is refused. strtod also accepts "inf" and "nan", which is why
    // the result must be tested for being finite.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return bad;
    if (v < min || (aboveMin && v == min) || v > max) return bad;
    // Written only after every test has passed, so a refused value leaves the option as it was.
    out = v;
    return {};
}

// A whole decimal number without sign or spaces.
bool readCount(const std::string& text, long& out) {
    // Nine digits at most, 999999999, fit a long even where it has 32 bits, so the conversion
    // below cannot overflow and needs no errno check. An empty text is refused too, which catches
    // a missing side in "800x" or "3-".
    if (text.empty() || text.size() > 9) return false;
    for (const char ch : text)
        if (ch < '0' || ch > '9') return false;
    out = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// One option: its names, the word for its value (empty: a flag), its group and
// its help, and what it does to the options.
struct Spec {
    const char* group;
    const char* names; ///< "--help, -h"
    // Also decides how parse reads the option: a non-empty word makes it take the next argument,
    // and the same word is quoted when that argument is missing.
    const char* value; ///< "S", "FILE", ... ; empty for a flag
    const char* what;
    // An empty text leaves the default out of the help line.
    const char* byDefault;
    const char* example;
    // Gets the name as typed, so messages quote what the user wrote, and returns a failure when it
    // refuses the value.
    std::function<Status(const std::string& name, const std::string& value, Options& o)> apply;
};

Status needs(const std::string& name, const char* what) {
    return Status::failure(name + " needs " + what);
}

// A flag's action: sets one member.
std::function<Status(const std::string&, const std::string&, Options&)> setFlag(bool Options::*member,
                                                                                bool value) {
    // The member pointer and value are captured by copy, so one helper serves flags that switch
    // something on as well as --no-vsync, which sets vsync to false.
    return [member, value](const std::string&, const std::string&, Options& o) {
        o.*member = value;
        return Status{};
    };
}

// A name's action: sets one member; an empty name is refused.
std::function<Status(const std::string&, const std::string&, Options&)> setText(std::string Options::*member,
                                                                                const char* what) {
    // Only the pointer `what` is captured, so it must outlive the table; the callers pass string
    // literals. Empty text is refused because an empty member in Options stands for "not given":
    // an empty --data-dir would otherwise silently select the user's own folder.
    return [member, what](const std::string& n, const std::string& v, Options& o) {
        if (v.empty()) return needs(n, what);
        o.*member = v;
        return Status{};
    };
}

// The table is built on the first call and lives until the program ends, so pointers to its rows
// stay valid. Rows of one group must stand next to each other, since the help prints a heading
// whenever the group changes.
const std::vector<Spec>& specs() {
    static const std::vector<Spec> kSpecs = {
        // --- play
        {"Play", "--size", "WxH",
         "window size in screen units, also the pixel size of screenshots; each 16 to 8192", "1280x720",
         "--size 800x600",
         [](const std::string& n, const std::string& v, Options& o) {
             // "800x600" splits at index 3 into 800 and 600. Only the first x splits, so
             // "800x600x2" fails because "600x2" is not a count. The test for a missing x comes
             // first, before its position is used to cut the text.
             const size_t x = v.find('x');
             long w = 0, h = 0;
             if (x == std::string::npos || !readCount(v.substr(0, x), w) || !readCount(v.substr(x + 1), h) ||
                 w < 16 || h < 16 || w > 8192 || h > 8192)
                 return Status::failure(n + " takes WIDTHxHEIGHT, each 16 to 8192, got \"" + v + "\"");
             o.width = int(w);
             o.height = int(h);
             return Status{};
         }},
        {"Play", "--fullscreen", "", "starts the window in fullscreen (F11 switches)", "a window",
         "--fullscreen", setFlag(&Options::fullscreen, true)},
        {"Play", "--no-vsync", "", "does not wait for the screen's refresh between frames", "vsync on",
         "--no-vsync", setFlag(&Options::vsync, false)},
        {"Play", "--camera", "VIEW",
         "the camera view to start in: chase, work, cab (kept, as the camera button keeps it) or look (the "
         "chase view turned 120 degrees to the right and held there, as a drag would)",
         "the stored choice", "--camera cab",
         [](const std::string& n, const std::string& v, Options& o) {
             // The index in this array is what gets stored, so the order must match the numbers
             // documented for Options::cameraView: "cab" gives 2.
             const char* const views[] = {"chase", "work", "cab", "look"};
             for (int i = 0; i < 4; ++i)
                 if (v == views[i]) {
                     o.cameraView = i;
                     return Status{};
                 }
             return Status::failure(n + " takes chase, work, cab or look, got \"" + v + "\"");
         }},
        {"Play", "--data-dir", "DIR", "folder of the saved progress and settings (created when missing)",
         "$XDG_DATA_HOME/roadcrew or ~/.local/share/roadcrew", "--data-dir /tmp/roadcrew",
         setText(&Options::dataDir, "a folder name (an empty one is refused)")},
        {"Play", "--content", "DIR", "folder of the game's scenes and settings",
         "the content folder of the build", "--content ./content",
         setText(&Options::contentDir, "a folder name")},
        // --- headless and tests
        {"Headless and tests", "--headless", "",
         "runs without a window on a fixed frame time, drawing nothing", "a window when a display answers",
         "--headless --autopilot", setFlag(&Options::headless, true)},
        {"Headless and tests", "--autopilot", "",
         "plays the levels by itself, through the menus like a player", "off", "--autopilot --levels 1",
         setFlag(&Options::autopilot, true)},
        {"Headless and tests", "--levels", "N|N-M", "the levels the autopilot plays, 1 to 10", "1-10",
         "--levels 3-5",
         [](const std::string& n, const std::string& v, Options& o) {
             const size_t dash = v.find('-');
             long first = 0, last = 0;
             // "3-5" gives first 3 and last 5. For "4" there is no dash, substr takes the whole
             // text, and the comma expression copies first into last, so the range is 4 to 4.
             // "5-3" parses but is refused below because last is less than first.
             const bool ok =
                 readCount(v.substr(0, dash), first) &&
                 (dash == std::string::npos ? (last = first, true) : readCount(v.substr(dash + 1), last));
             if (!ok || first < 1 || last < first || last > 10)
                 return Status::failure(n + " takes N or N-M, levels 1 to 10 with N <= M, got \"" + v + "\"");
             o.firstLevel = int(first);
             o.lastLevel = int(last);
             return Status{};
         }},
        {"Headless and tests", "--script", "FILE", "timed input, one command a line (see docs/scripts.md)",
         "none", "--script content/scripts/tour.txt", setText(&Options::scriptPath, "a file")},
        {"Headless and tests", "--seconds", "S",
         "ends the run after S seconds of real time (virtual when headless), above 0, at most 86400",
         "the end of the script or autopilot, or a quit", "--seconds 30",
         [](const std::string& n, const std::string& v, Options& o) {
             return readSeconds(n, v, 0.0, true, Options::kMaxSeconds, o.seconds);
         }},
        {"Headless and tests", "--frame-time", "S", "seconds of one headless frame, above 0, at most 1",
         "0.0166667 (60 frames a second)", "--frame-time 0.02",
         [](const std::string& n, const std::string& v, Options& o) {
             return readSeconds(n, v, 0.0, true, Options::kMaxFrameTime, o.frameTime);
         }},
        // --- output
        {"Output", "--screenshot", "FILE",
         "writes a PNG of one frame (see --at); may be given again; the run ends after the last", "none",
         "--screenshot shot.png",
         [](const std::string& n, const std::string& v, Options& o) {
             if (v.empty()) return needs(n, "a file");
             // Starts as a request for game time 0, which stands if no --at follows.
             o.screenshots.push_back({v, ScreenshotRequest::Moment::Time, 0.0});
             return Status{};
         }},
        {"Output", "--at", "WHEN",
         "moment of the screenshot before it: game seconds from 0 (at most 86400), half (the level's "
         "progress bar half full) or "
         "complete (completion panel shown)",
         "0", "--screenshot end.png --at complete",
         [](const std::string& n, const std::string& v, Options& o) {
             if (o.screenshots.empty()) return Status::failure(n + " follows a --screenshot");
             // --at changes the latest request only, so each one must directly serve the
             // --screenshot before it: "--screenshot a.png --at 5 --screenshot b.png --at
             // complete" sets 5 seconds for a.png and the panel for b.png. Given twice for one
             // screenshot, the later moment wins.
             ScreenshotRequest& shot = o.screenshots.back();
             if (v == "half") {
                 shot.moment = ScreenshotRequest::Moment::Half;
             } else if (v == "complete") {
                 shot.moment = ScreenshotRequest::Moment::Complete;
             } else {
                 shot.moment = ScreenshotRequest::Moment::Time;
                 // Zero itself is allowed here, unlike for --seconds. The added words complete the
                 // message, since readSeconds knows only about numbers.
                 if (Status s = readSeconds(n, v, 0.0, false, Options::kMaxSeconds, shot.at); !s)
                     return Status::failure(s.error + " (or half, or complete)");
             }
             return Status{};
         }},
        {"Output", "--trace", "FILE", "writes the run's log lines and events as JSON lines", "none",
         "--trace trace.jsonl", setText(&Options::tracePath, "a file")},
        {"Output", "--record", "FILE",
         "writes the player's input as a script that --script plays back frame for frame (docs/scripts.md)",
         "none", "--record session.txt", setText(&Options::recordPath, "a file")},
        {"Output", "--trace-events", "CATS",
         "events the trace adds, comma-separated: activation, button, sound, timeScale, app, store, scene, "
         "flow, ui, physics, ads, or all (docs/trace.md)",
         "log lines and scenes only", "--trace-events store,button",
         [](const std::string& n, const std::string& v, Options& o) {
             // Walks the list one comma at a time. "store,button" yields "store" from index 0,
             // then "button" from index 6, and ends when no further comma is found. The set drops
             // repeats, and a second --trace-events adds to the first.
             size_t start = 0;
             while (true) {
                 const size_t comma = v.find(',', start);
                 const std::string cat =
                     v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                 bool known = false;
                 for (const TraceCategory& c : Trace::kCategories) {
                     // "all" is not stored itself; it is expanded to the name of each category in
                     // the table.
                     if (cat == "all") o.traceEvents.insert(c.name);
                     known = known || cat == c.name;
                 }
                 if (cat != "all") {
                     // Categories before the unknown one have already been inserted by now, so the
                     // options should not be used after a failure.
                     if (!known) return Status::failure(n + ": unknown event category \"" + cat + "\"");
                     o.traceEvents.insert(cat);
                 }
                 if (comma == std::string::npos) break;
                 start = comma + 1;
             }
             return Status{};
         }},
        {"Output", "--quiet", "", "prints only errors, not the level flow", "the level flow on stdout",
         "--quiet", setFlag(&Options::quiet, true)},
        {"Output", "--version", "", "prints the version and the build's commit, then exits", "", "--version",
         setFlag(&Options::version, true)},
        {"Output", "--help, -h", "", "prints this help, then exits", "", "--help",
         setFlag(&Options::help, true)},
    };
    return kSpecs;
}

// Finds the row that carries `arg` as one of its names, or null. The names are cut at ", ":
// "--help, -h" is compared as "--help" from index 0 and "-h" from index 8. The match must be
// exact, so abbreviations and forms such as "--size=800x600" are unknown.
const Spec* findSpec(const std::string& arg) {
    for (const Spec& s : specs()) {
        const std::string names = s.names;
        size_t start = 0;
        while (start < names.size()) {
            size_t comma = names.find(", ", start);
            if (names.compare(start, comma == std::string::npos ? std::string::npos : comma - start, arg) ==
                    0 &&
                (comma == std::string::npos ? names.size() - start : comma - start) == arg.size())
                return &s;
            if (comma == std::string::npos) break;
            start = comma + 2;
        }
    }
    return nullptr;
}

std::string buildUsage() {
    std::string out =
        "usage: roadcrew [OPTION]...\n"
        "       roadcrew prefs show | set KEY=VALUE... | reset [--data-dir DIR]\n"
        "Plays Road Crew in a window; without a display (or with --headless) it runs headless.\n"
        "`roadcrew prefs` shows, sets or erases the saved progress and settings through the game's store "
        "(keys of the key table only, e.g. roadcrew prefs set level=4 levelUnlock=4).\n";
    const char* group = "";
    for (const Spec& s : specs()) {
        // Compares the text, not the pointers, because equal string literals need not share an
        // address.
        if (std::string(group) != s.group) {
            group = s.group;
            out += std::string("\n") + group + ":\n";
        }
        std::string head = std::string("  ") + s.names + (*s.value ? std::string(" ") + s.value : "");
        // Lines the descriptions up at column 24: "  --size WxH" has 12 characters and gets 12
        // spaces. A head of 24 or more gets two spaces instead, so it never runs into its
        // description.
        if (head.size() < 24)
            head.resize(24, ' ');
        else
            head += "  ";
        out += head + s.what + (*s.byDefault ? std::string("; default: ") + s.byDefault : "") + "; e.g. " +
               s.example + "\n";
    }
    out += "\nExit codes: 0 done, 1 the content or a screenshot failed, 2 a bad command line, 3 the "
           "autopilot did "
           "not finish its levels.\n";
    return out;
}

// Whether a file can be made in `folder` (tries it: permissions, read-only
// file systems and folders such as /sys all say no).
Status writableFolder(const fs::path& folder) {
    // The process id in the name keeps two runs that check the same folder at once from colliding.
    const fs::path probe = folder / (".roadcrew-probe-" + std::to_string(::getpid()));
    // O_EXCL makes the open fail if the name is already there, so the unlink below can only remove
    // a file made here.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Status::failure(std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// An output file: not a folder, and its folder exists and takes new files.
Status writableFile(const std::string& option, const std::string& file) {
    std::error_code ec;
    const fs::path p(file);
    if (fs::is_directory(p, ec)) return Status::failure(option + " " + file + " is a folder, not a file");
    // A bare name such as "shot.png" has no parent path, so the current folder is the one to test.
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        return Status::failure(option + " " + file + ": the folder " + folder.string() + " does not exist");
    if (fs::exists(p, ec)) {
        // An existing file is opened for appending and without O_TRUNC, so testing it leaves its
        // contents intact even if the run never starts.
        const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return Status::failure(option + " " + file + " cannot be written: " + std::strerror(errno));
        ::close(fd);
        return {};
    }
    // A file that does not exist yet depends on its folder, so that is probed instead and no empty
    // output file is left behind.
    if (Status s = writableFolder(folder); !s)
        return Status::failure(option + " " + file + " cannot be written: " + s.error);
    return {};
}

} // namespace

const std::string& Options::usage() {
    static const std::string kUsage = buildUsage();
    return kUsage;
}

std::string Options::versionText() {
    return std::string("roadcrew ") + buildVersion() + " (commit " + buildCommit() + ")";
}

// Applies the arguments from left to right. A repeated option replaces its earlier value, except
// --screenshot and --trace-events, which accumulate. On failure `o` keeps whatever was applied
// before the bad argument.
Status Options::parse(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Spec* spec = findSpec(a);
        if (!spec) return Status::failure("unknown option \"" + a + "\"");
        std::string value;
        if (*spec->value) {
            if (i + 1 >= args.size()) return Status::failure(a + " needs " + spec->value);
            // The next word is taken as the value whatever it looks like, even if it starts with
            // dashes; the increment keeps the loop from reading it again as an option.
            value = args[++i];
        }
        if (Status s = spec->apply(a, value, o); !s) return s;
    }
    return {};
}

// Tests in a fixed order and returns the first failure. The data folder comes first, so it may
// have been created even when a later test fails.
Status Options::check() const {
    std::error_code ec;
    {
        // The data folder in use, named or the user's: the run must be able to save.
        const fs::path dir = dataDir.empty() ? PreferenceStore::defaultFolder() : fs::path(dataDir);
        const std::string name =
            dataDir.empty() ? "the data folder " + dir.string() : "--data-dir " + dataDir;
        if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
            return Status::failure(name + " is a file, not a folder");
        // create_directories returns false when there was nothing to create, so the comma
        // expression judges by the error code instead of the result.
        if (!fs::exists(dir, ec) && (fs::create_directories(dir, ec), ec))
            return Status::failure(name + " cannot be created: " + ec.message());
        if (Status s = writableFolder(dir); !s)
            return Status::failure(name + " cannot be written: " + s.error);
    }
    // An empty contentDir means the built-in folder, which is not tested here.
    if (!contentDir.empty() && !fs::is_directory(contentDir, ec))
        return Status::failure("--content " + contentDir + " is not a folder");
    if (!scriptPath.empty()) {
        if (fs::is_directory(scriptPath, ec))
            return Status::failure("--script " + scriptPath + " is a folder, not a file");
        if (!fs::is_regular_file(scriptPath, ec))
            return Status::failure("--script " + scriptPath + " does not exist");
        if (::access(scriptPath.c_str(), R_OK) != 0)
            return Status::failure("--script " + scriptPath + " cannot be read: " + std::strerror(errno));
    }
    if (!tracePath.empty())
        if (Status s = writableFile("--trace", tracePath); !s) return s;
    if (!recordPath.empty())
        if (Status s = writableFile("--record", recordPath); !s) return s;
    // Screenshots are tested up front because their files are written during the run, when a bad
    // path would be found too late.
    for (const ScreenshotRequest& shot : screenshots)
        if (Status s = writableFile("--screenshot", shot.path); !s) return s;
    return {};
}

} // namespace rc::app
