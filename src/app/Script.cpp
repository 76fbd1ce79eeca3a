/*
 * Turns a text script into a checked list of timed commands and plays that list against a running
 * scene. parse() unrolls repeat blocks and validates words and numbers, so the code that runs a
 * command can index its arguments without checking them again. On each update() call the script
 * first corrects any steering, then releases holds that are due, then runs commands in order until
 * one is not yet due or an await is still waiting. Objects are reached by name through find(),
 * which keeps handles between calls. Holds, steering and set axes outlive the command that began
 * them, so end() has to undo them.
 */
#include "app/Script.h"

#include "platform/core/Runtime.h"
#include "platform/render/InputRouter.h"
#include "platform/ui/Pressable.h"
#include "platform/ui/Widgets.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace rc::app {

namespace {

// In the order of rc::Key.
constexpr const char* kKeyWords[] = {"Unknown",   "A",         "B",          "C",           "D",
                                     "E",         "F",         "G",          "H",           "I",
                                     "J",         "K",         "L",          "M",           "N",
                                     "O",         "P",         "Q",          "R",           "S",
                                     "T",         "U",         "V",          "W",           "X",
                                     "Y",         "Z",         "Num0",       "Num1",        "Num2",
                                     "Num3",      "Num4",      "Num5",       "Num6",        "Num7",
                                     "Num8",      "Num9",      "Space",      "Enter",       "Escape",
                                     "Backspace", "Tab",       "Left",       "Right",       "Up",
                                     "Down",      "LeftShift", "RightShift", "LeftControl", "RightControl",
                                     "LeftAlt",   "RightAlt",  "F1",         "F2",          "F3",
                                     "F4",        "F5",        "F6",         "F7",          "F8",
                                     "F9",        "F10",       "F11",        "F12"};
// Catches a missing or extra word, but not two words swapped. keyWord and keyOfWord cast between
// Key and index directly, so a new key must go into this table at the same position as in the
// enum.
static_assert(std::size(kKeyWords) == size_t(Key::Count));

/// A timed command: its word and how many words follow it (-1: one or more).
struct Verb {
    const char* word;
    int arity;
};
// The parser accepts a timed command only if its word is here, and commandWords() lists the same
// rows. A new row also needs a branch in run() or runInput(), since a verb that matches none of
// them there does nothing and logs nothing. The `end` here is the timed one, as in `after 30 end`;
// a line that starts with `end` closes a repeat block instead.
constexpr Verb kVerbs[] = {
    {"click", 1},          {"tap", 1},        {"hold", 2},          {"press", 1},
    {"release", 1},        {"axis", 2},       {"accel", 3},         {"pointer", 4},
    {"pointer-cancel", 0}, {"key", 2},        {"release-keys", 0},  {"gamepad", -1},
    {"viewport", 2},       {"frame-time", 1}, {"background", 0},    {"foreground", 0},
    {"remember", 2},       {"position", 1},   {"expect-active", 1}, {"log", -1},
    {"steer", -1},         {"steer-keys", 5}, {"quit", 0},          {"end", 0},
};

/// Reads a whole, finite number within [min, max]; the reason when it is not one.
std::string readNumber(const std::string& word, const char* what, double min, double max, double& out) {
    // strtod stops at the first character it cannot use and leaves `end` there. For "3x" that is
    // the x, so the word is refused instead of being read as 3.
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    if (word.empty() || end == word.c_str() || *end != '\0')
        return what + std::string(" \"") + word + "\" is not a number";
    // Must come before the range test: strtod also accepts "nan" and "inf", and a NaN compares
    // false with both limits, so it would pass as in range.
    if (!std::isfinite(out)) return what + std::string(" \"") + word + "\" is not finite";
    if (out < min || out > max) {
        std::ostringstream range;
        range << what << " " << word << " is out of range (" << min << " to " << max << ")";
        return range.str();
    }
    return {};
}

/// Checks the words of a timed command and reads its numbers into `c.numbers`; the reason when bad.
std::string checkArguments(ScriptCommand& c) {
    // The number of words has already been matched against kVerbs, so fixed-arity verbs index `a`
    // freely. Verbs with arity -1, such as steer and gamepad, are sure of one word only and check
    // the size themselves before reading further.
    const auto& a = c.args;
    // Appends the value even when it is refused, which does no harm because parse() then gives up.
    // The position in `c.numbers` follows the order of these calls, not the index of the argument.
    auto number = [&](size_t i, const char* what, double min, double max) {
        double v = 0.0;
        std::string why = readNumber(a[i], what, min, max, v);
        c.numbers.push_back(v);
        return why;
    };
    // Reads every argument from `from` to the last and stops at the first bad one, whose reason it
    // returns.
    auto all = [&](size_t from, const char* what, double min, double max) {
        for (size_t i = from; i < a.size(); ++i)
            if (std::string why = number(i, what, min, max); !why.empty()) return why;
        return std::string();
    };
    if (c.verb == "hold") return number(1, "hold seconds", 0.0, Script::kMaxSeconds);
    if (c.verb == "axis") return number(1, "axis value", -1.0, 1.0);
    if (c.verb == "accel") return all(0, "acceleration (g)", -Script::kMaxG, Script::kMaxG);
    if (c.verb == "frame-time") {
        if (std::string why = number(0, "frame time", 0.0, Script::kMaxFrameTime); !why.empty()) return why;
        // The range test lets 0 through because its limits are inclusive, so zero is refused
        // separately here.
        return c.numbers[0] > 0.0 ? "" : "frame time must be above 0";
    }
    if (c.verb == "viewport") return all(0, "viewport size", 0, 8192); // 0: a minimised window
    if (c.verb == "steer" || c.verb == "steer-keys") {
        // steer-keys names two keys where steer names two controls; its word count is fixed above.
        const bool keys = c.verb == "steer-keys";
        if (!keys && a.size() == 1 && a[0] == "off") return {};
        if (a.size() != 5) return "steer off | steer <object> <x> <z> <left control> <right control>";
        // A filler for the object name, so that `numbers` lines up with `args`: x is at index 1
        // and z at index 2 in both. run() relies on these positions.
        c.numbers.push_back(0.0);
        if (std::string why = number(1, "steer x", -Script::kMaxCoordinate, Script::kMaxCoordinate);
            !why.empty())
            return why;
        if (std::string why = number(2, "steer z", -Script::kMaxCoordinate, Script::kMaxCoordinate);
            !why.empty())
            return why;
        if (keys)
            for (size_t i = 3; i < 5; ++i)
                if (keyOfWord(a[i]) == Key::Unknown) return "unknown key \"" + a[i] + "\"";
        return {};
    }
    if (c.verb == "pointer") {
        if (a[0] != "down" && a[0] != "move" && a[0] != "up") return "pointer down|move|up <id> <x> <y>";
        // A filler for the down/move/up word, which keeps `numbers` in step with `args`: id at 1,
        // pixel at 2 and 3, as runInput() reads them.
        c.numbers.push_back(0.0);
        if (std::string why = number(1, "pointer id", 0, Script::kMaxPointer); !why.empty()) return why;
        if (c.numbers[1] != std::floor(c.numbers[1])) return "pointer id " + a[1] + " is not a whole number";
        return all(2, "pointer pixel", -Script::kMaxCoordinate, Script::kMaxCoordinate);
    }
    if (c.verb == "key") {
        if (a[0] != "down" && a[0] != "up") return "key down|up <key>";
        if (keyOfWord(a[1]) == Key::Unknown) return "unknown key \"" + a[1] + "\"";
        return {};
    }
    if (c.verb == "gamepad") {
        // gamepad off | gamepad on <buttons as 0/1, one a button> <axis values>
        const size_t buttons = size_t(GamepadButton::Count), axes = size_t(GamepadAxis::Count);
        if (a.size() == 1 && a[0] == "off") return {};
        // Two leading words, `on` and the button digits, then one word per axis. The digit string
        // must have exactly one character per button because runInput() indexes it by button
        // number. No filler is pushed here, so axis i is numbers[i].
        if (a.size() != 2 + axes || a[0] != "on" || a[1].size() != buttons ||
            a[1].find_first_not_of("01") != std::string::npos)
            return "gamepad off | gamepad on <" + std::to_string(buttons) + " digits 0/1> <" +
                   std::to_string(axes) + " axis values>";
        return all(2, "gamepad axis", -1.0, 1.0);
    }
    return {};
}

/// Reads the condition words after an await's path; the reason when they are bad.
std::string parseCondition(const std::vector<std::string>& w, ScriptCondition& out,
                           const std::map<std::string, int>& marks) {
    using Kind = ScriptCondition::Kind;
    // No words after the path means waiting for the object to become active, the default
    // condition.
    if (w.empty()) {
        out.kind = Kind::Active;
    } else if (w[0] == "inactive" && w.size() == 1) {
        out.kind = Kind::Inactive;
    } else if (w[0] == "text" && w.size() >= 2) {
        out.kind = Kind::Text;
        // The script line was split at white space, so the words are joined again with single
        // spaces. A shown text with two spaces in a row can therefore not be matched.
        for (size_t i = 1; i < w.size(); ++i)
            out.text += (i > 1 ? " " : "") + w[i];
    } else if ((w[0] == "x" || w[0] == "y" || w[0] == "z") && w.size() == 3 && (w[1] == "<" || w[1] == ">")) {
        out.kind = Kind::Position;
        // Relies on x, y and z being consecutive characters: 'z' - 'x' gives 2, the index used on
        // the position vector in holds() and turned back into a letter by describe().
        out.axis = w[0][0] - 'x';
        out.above = w[1] == ">";
        return readNumber(w[2], "position", -Script::kMaxCoordinate, Script::kMaxCoordinate, out.bound);
    } else if (w[0] == "moved" && w.size() == 5 && (w[1] == "<" || w[1] == ">") && w[3] == "from") {
        out.kind = Kind::Moved;
        out.above = w[1] == ">";
        out.text = w[4];
        // `marks` holds the names met so far while reading, so a `remember` further down does not
        // count. At run time the name may still be unset, when that `remember` did not find its
        // object; holds() covers that case.
        if (!marks.count(w[4])) return "no \"remember " + w[4] + " ...\" before this line";
        return readNumber(w[2], "distance", 0.0, Script::kMaxCoordinate, out.bound);
    } else {
        return "await <timeout> <object path> [inactive | text <words> | x|y|z <|> <metres> | "
               "moved <|> <metres> from <name>]";
    }
    return {};
}

// Sets the held state on every Pressable of the object and on its Button if it has one. An object
// with neither is left as it is, without an error. It does not click: update() adds the click when
// a timed hold runs out.
void setHeld(Object& o, bool held) {
    for (auto& c : o.components())
        if (auto* p = dynamic_cast<Pressable*>(c.get())) p->setHeld(held);
    if (auto* b = o.getComponent<Button>()) b->setPressed(held);
}

// Looks through the runtime's systems for the first InputRouter and gives null when there is none,
// which the callers have to handle.
InputRouter* routerOf(Runtime& rt) {
    for (RuntimeSystem* s : rt.systems())
        if (auto* router = dynamic_cast<InputRouter*>(s)) return router;
    return nullptr;
}

} // namespace

const char* keyWord(Key key) {
    const size_t i = size_t(key);
    // An out-of-range value, Key::Count included, gives "Unknown" instead of reading past the
    // table.
    return i < std::size(kKeyWords) ? kKeyWords[i] : "Unknown";
}

Key keyOfWord(const std::string& word) {
    // Starts at 1 because entry 0 is "Unknown" itself, so a script cannot name that as a key. The
    // comparison is case-sensitive: "W" is found, "w" is not.
    for (size_t i = 1; i < std::size(kKeyWords); ++i)
        if (word == kKeyWords[i]) return Key(i);
    return Key::Unknown;
}

const std::vector<std::string>& Script::commandWords() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (const Verb& v : kVerbs)
            w.push_back(v.word);
        return w;
    }();
    return words;
}

// Tries the exact path first. Otherwise it splits off the first name, looks for objects of that
// name anywhere in the scene and resolves the rest below each one. For "Hand/Stone4" it visits
// objects named "Hand" and asks each for "Stone4", so a "Hand" without that child is passed over.
// The result may be inactive, or null when nothing matches.
Object* findPath(Runtime& runtime, const std::string& path) {
    if (Object* o = runtime.scene().findByPath(path)) return o;
    // A bare name, or a path from a name: the first active match, else the first of any.
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    Object* any = nullptr;
    Object* active = nullptr;
    runtime.scene().walk([&](Object& o) {
        // The walk is not stopped once an active match is found; the remaining visits just return
        // here, which keeps the first active one.
        if (active || o.name() != first) return;
        Object* match = slash == std::string::npos ? &o : o.find(std::string_view(path).substr(slash + 1));
        if (!match) return;
        if (!any) any = match;
        if (match->activeInHierarchy()) active = match;
    });
    return active ? active : any;
}

/// Whether the names of `o` and its parents end with the parts of `path` (so a kept object still
/// answers to it after re-parenting or renaming).
static bool answersTo(const Object& o, std::string_view path) {
    // Compares from the end of the path while climbing the parents. For "HUD/Gas" the object must
    // be named "Gas" and its parent "HUD"; what lies above "HUD" is not looked at, so bare names
    // and partial paths work too.
    const Object* at = &o;
    while (true) {
        const size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        // `at` becomes null when the path has more parts than the object has ancestors, which
        // counts as no match.
        if (!at || at->name() != last) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        at = at->parent();
    }
}

// May return an inactive object or null, so callers that need a visible one check
// activeInHierarchy() themselves. `release` depends on getting inactive objects back.
Object* Script::find(Runtime& rt, const std::string& path) {
    Found& kept = found_[path];
    Object* o = kept.object.get();
    // A kept object that is active and still fits the path is returned without a search, even if
    // another object of the same name has appeared since.
    if (o && o->activeInHierarchy() && answersTo(*o, path)) return o;
    // Inactive or not there (a panel not shown yet): searched again only once something a
    // search sees has changed, since until then it would find just what it found last time.
    const uint64_t shape = rt.scene().shapeVersion();
    // `searched` tells a new entry from one whose search found nothing. Without it, a first lookup
    // at shape version 0 would be taken for already done.
    if (kept.searched && kept.shape == shape) return o;
    ++searches_;
    o = findPath(rt, path);
    kept.object = o ? o->handle() : Handle<Object>();
    kept.shape = shape;
    kept.searched = true;
    return o;
}

// Reads the whole file and leaves the checking to parse(), putting the file's path before any
// reason it gives.
Status Script::load(const std::string& path, Script& out) {
    std::ifstream in(path);
    if (!in) return Status::failure(path + ": cannot open the script");
    std::ostringstream ss;
    ss << in.rdbuf();
    Status s = parse(ss.str(), out);
    if (!s) return Status::failure(path + ": " + s.error);
    return {};
}

// Commands are appended to `out`, and a failure leaves those of the earlier lines in it, so `out`
// is fit to run only after a success. Reading stops at the first bad line.
Status Script::parse(const std::string& text, Script& out) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    struct Block {
        int line;
        long times;
        size_t first; ///< index of the block's first command
    };
    // Works as a stack: `end` closes the innermost open repeat, so an inner block is already
    // unrolled when the outer one copies it.
    std::vector<Block> blocks;
    std::map<std::string, int> marks; // names set by `remember`, with their line
    double lastAt = 0.0;
    int lastAtLine = 0;
    int64_t lastFrame = 0;
    int lastFrameLine = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so messages give the line as an
        // editor shows it.
        ++number;
        // Cuts at the first # wherever it stands, so an object name, a log line or an awaited text
        // cannot contain one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;)
            w.push_back(x);
        if (w.empty()) continue;
        auto bad = [&](const std::string& why) {
            return Status::failure("line " + std::to_string(number) + ": " + why);
        };
        if (w[0] == "repeat") {
            char* end = nullptr;
            const long times = w.size() == 2 ? std::strtol(w[1].c_str(), &end, 10) : -1;
            // The size test must stay first: with the wrong number of words strtol is not called
            // and `end` is still null. A number too large for a long comes back as the largest
            // long, which the limit refuses.
            if (w.size() != 2 || end == w[1].c_str() || *end != '\0' || times < 0 || times > kMaxRepeat)
                return bad("repeat <times, 0 to " + std::to_string(kMaxRepeat) + ">");
            blocks.push_back({number, times, out.commands_.size()});
            continue;
        }
        if (w[0] == "end") {
            if (w.size() != 1) return bad("end takes nothing");
            if (blocks.empty()) return bad("end without repeat (to end the run: after <seconds> end)");
            const Block b = blocks.back();
            blocks.pop_back();
            // Copied out before the list is cut back, because inserting a vector's own elements
            // into itself is not allowed. With 2 commands before a block of 3 repeated 3 times,
            // the list shrinks from 5 to 2, then grows to 2 + 3 * 3 = 11. Zero times removes the
            // block.
            std::vector<ScriptCommand> body(out.commands_.begin() + long(b.first), out.commands_.end());
            out.commands_.resize(b.first);
            // Tested before the copies are made, so nested repeats that multiply up are refused
            // without first filling memory.
            if (body.size() * size_t(b.times) + out.commands_.size() > kMaxCommands)
                return bad("the repeats make more than " + std::to_string(kMaxCommands) + " commands");
            for (long i = 0; i < b.times; ++i)
                out.commands_.insert(out.commands_.end(), body.begin(), body.end());
            continue;
        }
        ScriptCommand c;
        c.line = number;
        if (w[0] == "at") {
            c.when = ScriptCommand::When::At;
        } else if (w[0] == "after") {
            c.when = ScriptCommand::When::After;
        } else if (w[0] == "await") {
            c.when = ScriptCommand::When::Await;
        } else if (w[0] == "frame") {
            c.when = ScriptCommand::When::Frame;
        } else {
            return bad("a command starts with at, after, frame or await (or is repeat or end), not \"" +
                       w[0] + "\"");
        }
        // An await needs its timeout and path, the others their time and a command word, so w[2]
        // exists from here on.
        if (w.size() < 3)
            return bad("expected: " + w[0] + (w[0] == "frame" ? " <frame>" : " <seconds>") +
                       " <command> ...");
        if (c.when == ScriptCommand::When::Frame) {
            double f = 0.0;
            if (std::string why = readNumber(w[1], "frame", 1, double(kMaxFrame), f); !why.empty())
                return bad(why);
            if (f != std::floor(f)) return bad("frame " + w[1] + " is not a whole number");
            c.frame = int64_t(f);
            // Equal frames are allowed, so several commands can run before the same frame, in the
            // order written. The same holds for equal `at` times below.
            if (c.frame < lastFrame)
                return bad("frame " + w[1] + " comes before frame " + std::to_string(lastFrame) +
                           " of line " + std::to_string(lastFrameLine) + " (times go backwards)");
            lastFrame = c.frame;
            lastFrameLine = number;
        } else if (std::string why = readNumber(w[1], "seconds", 0.0, kMaxSeconds, c.seconds); !why.empty()) {
            return bad(why);
        }
        if (c.when == ScriptCommand::When::At) {
            if (c.seconds < lastAt)
                return bad("at " + w[1] + " comes before the at of line " + std::to_string(lastAtLine) +
                           " (times go backwards)");
            lastAt = c.seconds;
            lastAtLine = number;
        }
        if (c.when == ScriptCommand::When::Await) {
            c.verb = "await";
            // Only the path goes into `args`; the remaining words become the condition in
            // `c.until`.
            c.args.assign(w.begin() + 2, w.begin() + 3);
            if (std::string why = parseCondition({w.begin() + 3, w.end()}, c.until, marks); !why.empty())
                return bad(why);
        } else {
            c.verb = w[2];
            c.args.assign(w.begin() + 3, w.end());
            const Verb* verb = nullptr;
            for (const Verb& v : kVerbs)
                if (c.verb == v.word) verb = &v;
            if (!verb) return bad("unknown command \"" + c.verb + "\"");
            // This count check has to precede checkArguments(), which indexes the arguments by
            // position.
            if (verb->arity < 0 ? c.args.empty() : c.args.size() != size_t(verb->arity))
                return bad(c.verb + " takes " +
                           (verb->arity < 0 ? std::string("one or more") : std::to_string(verb->arity)) +
                           " argument(s), not " + std::to_string(c.args.size()));
            if (std::string why = checkArguments(c); !why.empty()) return bad(why);
            if (c.verb == "remember") marks[c.args[0]] = number;
        }
        out.commands_.push_back(std::move(c));
    }
    if (!blocks.empty())
        return Status::failure("line " + std::to_string(blocks.back().line) + ": repeat without end");
    return {};
}

// A `press` has an infinite end and does not keep the script unfinished, and neither does steering
// in force. After an `end` the answer is true even if commands remain.
bool Script::finished() const {
    if (ended_) return true;
    if (next_ < commands_.size()) return false;
    for (const Hold& h : holds_)
        if (std::isfinite(h.until)) return false;
    return true;
}

void Script::update(Runtime& rt) {
    if (ended_) return;
    const double now = rt.time().unscaledTime;
    // Runs before the commands due, with the side chosen from where the object stands now.
    if (steering_) steer(rt);
    // Releases of held controls that are due.
    for (auto it = holds_.begin(); it != holds_.end();) {
        // The small allowance absorbs rounding in summed frame times: a hold due at 3.0 is
        // released at 2.9999999999 and does not wait another frame. An infinite end is never
        // reached, so a `press` stays.
        if (now + 1e-9 >= it->until) {
            if (Object* o = it->object.get()) {
                // Released first and then clicked, as at the end of a real press. If the object
                // has gone, the hold is simply dropped.
                setHeld(*o, false);
                if (auto* b = o->getComponent<Button>()) b->click();
            }
            it = holds_.erase(it);
        } else {
            ++it;
        }
    }
    while (next_ < commands_.size() && !ended_) {
        const ScriptCommand& c = commands_[next_];
        if (c.when == ScriptCommand::When::Await) {
            // A negative value means no await is running. The timeout counts from the moment the
            // await is reached: `await 10` reached at 4.2 s gives up at 14.2 s.
            if (awaitStarted_ < 0.0) awaitStarted_ = now;
            const bool ready = holds(rt, c);
            // The condition is tested before the time limit is applied, so one that becomes true
            // in the very frame of the timeout still succeeds.
            if (!ready && now < awaitStarted_ + c.seconds) return;
            if (!ready)
                logError("script line " + std::to_string(c.line) + ": " + describe(c) + " after " +
                         std::to_string(c.seconds) + " s");
            awaitStarted_ = -1.0;
            // A following `after` counts from the end of the await, whether it was met or timed
            // out. The loop then goes on in the same frame.
            lastTime_ = now;
            ++next_;
            continue;
        }
        if (c.when == ScriptCommand::When::Frame) {
            // frameCount is still that of the frame before: `frame 240` runs when it is 239, ahead
            // of the tick that makes it 240.
            if (rt.time().frameCount + 1 < c.frame) return;
        } else {
            const double due = c.when == ScriptCommand::When::At ? c.seconds : lastTime_ + c.seconds;
            if (now + 1e-9 < due) return;
        }
        // Takes the actual time, not the due one, so delays add up from when commands really ran.
        // If a command due at 0.5 runs at 0.51, an `after 0.5` behind it is due at 1.01.
        lastTime_ = now;
        // Advanced before the command runs. `c` stays valid because running a command does not
        // change `commands_`.
        ++next_;
        run(rt, c);
    }
}

bool Script::holds(Runtime& rt, const ScriptCommand& c) {
    using Kind = ScriptCondition::Kind;
    Object* o = find(rt, c.args[0]);
    switch (c.until.kind) {
    case Kind::Active:
        return o && o->activeInHierarchy();
    case Kind::Inactive:
        // A missing object counts as inactive, so waiting for something to disappear also ends
        // when it is destroyed.
        return !o || !o->activeInHierarchy();
    case Kind::Text: {
        // What a player reads: the text of a shown Text.
        const Text* t = o && o->activeInHierarchy() ? o->getComponent<Text>() : nullptr;
        return t && t->text == c.until.text;
    }
    case Kind::Position: {
        // A missing object meets neither `<` nor `>`, so the await goes on waiting for it.
        if (!o) return false;
        const double v = o->transform().position()[c.until.axis];
        return c.until.above ? v > c.until.bound : v < c.until.bound;
    }
    case Kind::Moved: {
        const auto mark = marks_.find(c.until.text);
        if (!o || mark == marks_.end()) return false;
        // Straight-line distance in all three axes, so a change in height counts as movement too.
        const double d = glm::length(o->transform().position() - mark->second);
        return c.until.above ? d > c.until.bound : d < c.until.bound;
    }
    }
    return false;
}

// Words the condition as what failed to happen, for the timeout message in update(). It uses a
// stream for the bound because that prints 5 where std::to_string would print 5.000000.
std::string Script::describe(const ScriptCommand& c) const {
    using Kind = ScriptCondition::Kind;
    const std::string who = "\"" + c.args[0] + "\"";
    std::ostringstream bound;
    bound << c.until.bound;
    switch (c.until.kind) {
    case Kind::Active:
        return who + " not active";
    case Kind::Inactive:
        return who + " still active";
    case Kind::Text:
        return who + " does not show \"" + c.until.text + "\"";
    case Kind::Position:
        return who + " not at " + std::string(1, char('x' + c.until.axis)) + (c.until.above ? " > " : " < ") +
               bound.str();
    case Kind::Moved:
        // Separates a name whose `remember` failed at run time from an object that did not move
        // far enough.
        if (!marks_.count(c.until.text)) return "no position remembered as \"" + c.until.text + "\"";
        return who + " not moved " + (c.until.above ? "> " : "< ") + bound.str() + " m from \"" +
               c.until.text + "\"";
    }
    return who;
}

void Script::tap(Runtime& rt, const Object& o, const std::string& what) {
    // Through the pointer input, as a player's finger: hit-testing decides what takes it.
    InputRouter* router = routerOf(rt);
    glm::vec2 pixel{0.0f};
    if (!router) {
        logError(what + ": no pointer input to tap with");
    } else if (!router->centrePixelOf(o, pixel)) {
        logError(what + " is not on an active canvas");
    } else {
        const InputRouter::Hit hit = router->hitTest(pixel);
        // Something else covering the element, or nothing there, only gives a warning. The tap is
        // still sent, so it acts on whatever a finger would have hit.
        if (!hit.control || &hit.control->object() != &o)
            logWarning(what + ": the tap lands on \"" +
                       (hit.element ? hit.element->name() : std::string("nothing")) + "\"");
        router->tap(pixel);
    }
}

void Script::steer(Runtime& rt) {
    // Seen from above: the signed angle from the object's heading to the point, positive to its right
    // (the side a right turn brings the heading to).
    Object* o = find(rt, steering_->object);
    // Without the object, or the controls or router below, nothing changes: the side held before
    // stays held until they can be found again.
    if (!o) return;
    Object* left = steering_->keys ? nullptr : find(rt, steering_->left);
    Object* right = steering_->keys ? nullptr : find(rt, steering_->right);
    InputRouter* router = steering_->keys ? routerOf(rt) : nullptr;
    if (steering_->keys ? !router : !left || !right) return;
    const glm::vec3 ahead = o->transform().forward();
    const glm::vec3 to = glm::vec3(steering_->x, 0.0f, steering_->z) - o->transform().position();
    // Only x and z are used, so height plays no part. With the object at the origin heading along
    // (0, 0, 1) and the point at (12.6, 40), cross is 12.6 and along is 40. That is about 17.5
    // degrees, beyond the dead band, so side becomes 1 and the right control is held. atan2 also
    // handles a point behind, where `along` is negative.
    const float cross = ahead.z * to.x - ahead.x * to.z, along = ahead.x * to.x + ahead.z * to.z;
    const double degrees = std::atan2(cross, along) * 180.0 / 3.14159265358979323846;
    const int side = degrees > kSteerDeadBand ? 1 : degrees < -kSteerDeadBand ? -1 : 0;
    // Input is sent only when the side changes. The starting value 2 equals no real side, so the
    // first check goes through and releases both controls even when the point is straight ahead.
    if (side == steering_->side) return;
    if (router) {
        // The key of the side held before goes up, then the new side's goes down (key events queue).
        const Key leftKey = keyOfWord(steering_->left), rightKey = keyOfWord(steering_->right);
        if (steering_->side == -1) router->keyUp(leftKey);
        if (steering_->side == 1) router->keyUp(rightKey);
        if (side < 0) router->keyDown(leftKey);
        if (side > 0) router->keyDown(rightKey);
    } else {
        setHeld(*left, side < 0);
        setHeld(*right, side > 0);
    }
    steering_->side = side;
}

// With keys, sends a key-up only for the side this steering holds down; with controls, lets both
// go whatever the side. Does nothing when no steering is in force, so it can be called freely.
void Script::stopSteering(Runtime& rt) {
    if (!steering_) return;
    if (steering_->keys) {
        InputRouter* router = routerOf(rt);
        if (router && steering_->side == -1) router->keyUp(keyOfWord(steering_->left));
        if (router && steering_->side == 1) router->keyUp(keyOfWord(steering_->right));
    } else {
        for (const std::string* name : {&steering_->left, &steering_->right})
            if (Object* control = find(rt, *name)) setHeld(*control, false);
    }
    steering_.reset();
}

void Script::end(Runtime& rt) {
    // Everything the script holds lets go (without the click a finished `hold` gives), its axes return to 0.
    stopSteering(rt);
    for (Hold& h : holds_)
        if (Object* o = h.object.get()) setHeld(*o, false);
    holds_.clear();
    // An axis keeps the value it was given until something sets it again, so each one the script
    // touched is put back here.
    for (const std::string& axis : axesSet_)
        rt.input().set(axis, 0.0f);
    axesSet_.clear();
    ended_ = true;
}

// Returns true when the verb belongs here, even if it could not be carried out, so that run() does
// not go on to try it. False means the verb is for run() to handle.
bool Script::runInput(Runtime& rt, const ScriptCommand& c) {
    // The raw input of a recording, as the window would report it.
    const bool raw = c.verb == "pointer" || c.verb == "pointer-cancel" || c.verb == "key" ||
                     c.verb == "release-keys" || c.verb == "gamepad" || c.verb == "viewport";
    if (!raw) return false;
    InputRouter* router = routerOf(rt);
    if (!router) {
        logError("script line " + std::to_string(c.line) + ": no input router for " + c.verb);
        return true;
    }
    const auto& n = c.numbers;
    if (c.verb == "pointer") {
        // The parser has made sure that the id is whole and from 0 to 15, so the cast loses
        // nothing. Index 0 is the filler.
        const int id = int(n[1]);
        const glm::vec2 pixel{float(n[2]), float(n[3])};
        if (c.args[0] == "down")
            router->pointerDown(id, pixel);
        else if (c.args[0] == "move")
            router->pointerMove(id, pixel);
        else
            router->pointerUp(id, pixel);
    } else if (c.verb == "pointer-cancel") {
        router->cancelPointers();
    } else if (c.verb == "key") {
        if (c.args[0] == "down")
            router->keyDown(keyOfWord(c.args[1]));
        else
            router->keyUp(keyOfWord(c.args[1]));
    } else if (c.verb == "release-keys") {
        router->releaseKeys();
    } else if (c.verb == "gamepad") {
        GamepadState pad;
        // For `gamepad off` the digits and axis words do not exist, so the rest of the state keeps
        // its defaults and only the disconnection is sent.
        pad.connected = c.args[0] == "on";
        if (pad.connected) {
            for (size_t i = 0; i < pad.buttons.size(); ++i)
                pad.buttons[i] = c.args[1][i] == '1';
            for (size_t i = 0; i < pad.axes.size(); ++i)
                pad.axes[i] = float(n[i]);
        }
        router->setGamepad(pad);
    } else {
        // The parser allows fractions here, and the cast drops them: 800.5 becomes 800.
        router->setViewportSize({int(n[0]), int(n[1])});
    }
    return true;
}

void Script::run(Runtime& rt, const ScriptCommand& c) {
    const std::string where = "script line " + std::to_string(c.line) + ": ";
    if (runInput(rt, c)) return;
    if (c.verb == "release") {
        // Lets go even when the control has been hidden meanwhile.
        Object* o = find(rt, c.args[0]);
        // Drops the pending entries of this object, so that no later release and click follow, and
        // clears out those whose object has gone. The control is then let go without a click, even
        // if the script was not holding it.
        std::erase_if(holds_, [&](const Hold& h) { return h.object.get() == o || h.object.empty(); });
        if (o) setHeld(*o, false);
        return;
    }
    if (c.verb == "click" || c.verb == "tap" || c.verb == "hold" || c.verb == "press" ||
        c.verb == "expect-active") {
        Object* o = find(rt, c.args[0]);
        // These verbs act on what a player could use, so an inactive object is an error just like
        // a missing one. The script continues with its next command.
        if (!o || !o->activeInHierarchy()) {
            logError(where + "\"" + c.args[0] + "\" is " + (o ? "inactive" : "missing"));
            return;
        }
        if (c.verb == "expect-active") return;
        if (c.verb == "tap") {
            tap(rt, *o, where + "\"" + c.args[0] + "\"");
            return;
        }
        if (c.verb == "click") {
            auto* b = o->getComponent<Button>();
            if (!b) {
                logError(where + "\"" + c.args[0] + "\" has no button");
                return;
            }
            if (!b->click()) logError(where + "\"" + c.args[0] + "\" is not interactable");
            return;
        }
        setHeld(*o, true);
        // Infinity marks a `press`: update() never finds it due, and finished() does not wait for
        // it.
        const double until = c.verb == "press" ? std::numeric_limits<double>::infinity()
                                               : rt.time().unscaledTime + c.numbers[0];
        holds_.push_back({o->handle(), until});
        return;
    }
    if (c.verb == "remember" || c.verb == "position") {
        // The object is the last word in both forms, `remember <name> <object>` and `position
        // <object>`. It may be inactive, since only its position is needed.
        Object* o = find(rt, c.args.back());
        if (!o) {
            logError(where + "\"" + c.args.back() + "\" is missing");
            return;
        }
        const glm::vec3 p = o->transform().position();
        if (c.verb == "remember")
            marks_[c.args[0]] = p;
        else if (rt.tracing())
            rt.emit("physics", o->path(), "position", eventVector(p));
        return;
    }
    if (c.verb == "steer" || c.verb == "steer-keys") {
        // The old steering lets go first; otherwise its control or key would stay held when the
        // new one uses different ones. For `steer off` that is all there is to do.
        stopSteering(rt);
        if (c.args.size() == 5) {
            steering_ = Steering{c.args[0], float(c.numbers[1]), float(c.numbers[2]),
                                 c.args[3], c.args[4],           c.verb == "steer-keys"};
            // Checked at once because update() has already done its steering for this frame, so
            // the first press would otherwise come a frame late.
            steer(rt);
        }
        return;
    }
    if (c.verb == "axis") {
        rt.input().set(c.args[0], float(c.numbers[0]));
        // Each axis is listed once however often it is set, for end() to return it to 0.
        if (std::find(axesSet_.begin(), axesSet_.end(), c.args[0]) == axesSet_.end())
            axesSet_.push_back(c.args[0]);
    } else if (c.verb == "accel") {
        rt.device().setAccelerometer({float(c.numbers[0]), float(c.numbers[1]), float(c.numbers[2])});
    } else if (c.verb == "frame-time") {
        frameTime_ = c.numbers[0];
    } else if (c.verb == "background") {
        rt.setAppInBackground(true);
    } else if (c.verb == "foreground") {
        rt.setAppInBackground(false);
    } else if (c.verb == "quit") {
        rt.device().quit();
    } else if (c.verb == "end") {
        end(rt);
    } else if (c.verb == "log") {
        std::string text;
        for (auto& a : c.args)
            text += (text.empty() ? "" : " ") + a;
        logInfo("script: " + text);
    }
}

} // namespace rc::app
