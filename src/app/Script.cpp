#include "app/Script.h"

#include "platform/core/Runtime.h"
#include "platform/render/InputRouter.h"
#include "platform/ui/Pressable.h"
#include "platform/ui/Widgets.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace rc::app {

Object* findPath(Runtime& runtime, const std::string& path) {
    if (Object* o = runtime.scene().findByPath(path)) return o;
    // A bare name, or a path from a name: the first active match, else the first of any.
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    Object* any = nullptr;
    Object* active = nullptr;
    runtime.scene().walk([&](Object& o) {
        if (active || o.name() != first) return;
        Object* match = slash == std::string::npos ? &o : o.find(std::string_view(path).substr(slash + 1));
        if (!match) return;
        if (!any) any = match;
        if (match->activeInHierarchy()) active = match;
    });
    return active ? active : any;
}

Status Script::load(const std::string& path, Script& out) {
    std::ifstream in(path);
    if (!in) return Status::failure(path + ": cannot open the script");
    std::ostringstream ss;
    ss << in.rdbuf();
    Status s = parse(ss.str(), out);
    if (!s) return Status::failure(path + ": " + s.error);
    return {};
}

/// Reads the condition words after an await's path; an empty string when they are good.
static std::string parseCondition(const std::vector<std::string>& w, ScriptCondition& out) {
    using Kind = ScriptCondition::Kind;
    if (w.empty()) {
        out.kind = Kind::Active;
    } else if (w[0] == "inactive" && w.size() == 1) {
        out.kind = Kind::Inactive;
    } else if (w[0] == "text" && w.size() >= 2) {
        out.kind = Kind::Text;
        for (size_t i = 1; i < w.size(); ++i)
            out.text += (i > 1 ? " " : "") + w[i];
    } else if ((w[0] == "x" || w[0] == "y" || w[0] == "z") && w.size() == 3 && (w[1] == "<" || w[1] == ">")) {
        out.kind = Kind::Position;
        out.axis = w[0][0] - 'x';
        out.above = w[1] == ">";
        char* end = nullptr;
        out.bound = std::strtod(w[2].c_str(), &end);
        if (end == w[2].c_str() || *end != '\0' || !std::isfinite(out.bound))
            return "bad number \"" + w[2] + "\"";
    } else {
        return "await <timeout> <object path> [inactive | text <words> | x|y|z <|> <metres>]";
    }
    return {};
}

Status Script::parse(const std::string& text, Script& out) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    struct Block {
        int line;
        long times;
        size_t first; ///< index of the block's first command
    };
    std::vector<Block> blocks;
    while (std::getline(lines, line)) {
        ++number;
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
            if (w.size() != 2 || end == w[1].c_str() || *end != '\0' || times < 0 || times > kMaxRepeat)
                return bad("repeat <times, 0 to " + std::to_string(kMaxRepeat) + ">");
            blocks.push_back({number, times, out.commands_.size()});
            continue;
        }
        if (w[0] == "end") {
            if (w.size() != 1) return bad("end takes nothing");
            if (blocks.empty()) return bad("end without repeat");
            const Block b = blocks.back();
            blocks.pop_back();
            std::vector<ScriptCommand> body(out.commands_.begin() + long(b.first), out.commands_.end());
            out.commands_.resize(b.first);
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
        } else {
            return bad("a command starts with at, after or await (or is repeat or end)");
        }
        if (w.size() < 3) return bad("expected: " + w[0] + " <seconds> <command> ...");
        char* end = nullptr;
        c.seconds = std::strtod(w[1].c_str(), &end);
        if (end == w[1].c_str() || *end != '\0' || !(c.seconds >= 0.0))
            return bad("bad seconds \"" + w[1] + "\"");
        if (c.when == ScriptCommand::When::Await) {
            c.verb = "await";
            c.args.assign(w.begin() + 2, w.begin() + 3);
            if (std::string why = parseCondition({w.begin() + 3, w.end()}, c.until); !why.empty())
                return bad(why);
        } else {
            c.verb = w[2];
            c.args.assign(w.begin() + 3, w.end());
            static const std::pair<const char*, size_t> kArity[] = {
                {"click", 1},      {"tap", 1},  {"hold", 2},          {"press", 1},
                {"release", 1},    {"axis", 2}, {"accel", 3},         {"background", 0},
                {"foreground", 0}, {"quit", 0}, {"expect-active", 1}, {"log", 1}};
            bool known = false;
            for (auto& [verb, n] : kArity)
                if (c.verb == verb) {
                    known = true;
                    if (c.verb == "log" ? c.args.empty() : c.args.size() != n)
                        return bad(c.verb + " takes " + std::to_string(n) + " argument(s)");
                }
            if (!known) return bad("unknown command \"" + c.verb + "\"");
        }
        out.commands_.push_back(std::move(c));
    }
    if (!blocks.empty())
        return Status::failure("line " + std::to_string(blocks.back().line) + ": repeat without end");
    return {};
}

static void setHeld(Object& o, bool held) {
    for (auto& c : o.components())
        if (auto* p = dynamic_cast<Pressable*>(c.get())) p->setHeld(held);
    if (auto* b = o.getComponent<Button>()) b->setPressed(held);
}

void Script::update(Runtime& rt) {
    const double now = rt.time().unscaledTime;
    // Releases of held controls that are due.
    for (auto it = holds_.begin(); it != holds_.end();) {
        if (now + 1e-9 >= it->until) {
            if (Object* o = findPath(rt, it->path)) {
                setHeld(*o, false);
                if (auto* b = o->getComponent<Button>()) b->click();
            }
            it = holds_.erase(it);
        } else {
            ++it;
        }
    }
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_];
        if (c.when == ScriptCommand::When::Await) {
            if (awaitStarted_ < 0.0) awaitStarted_ = now;
            const bool ready = holds(rt, c);
            if (!ready && now < awaitStarted_ + c.seconds) return;
            if (!ready)
                logError("script line " + std::to_string(c.line) + ": " + describe(c) + " after " +
                         std::to_string(c.seconds) + " s");
            awaitStarted_ = -1.0;
            lastTime_ = now;
            ++next_;
            continue;
        }
        const double due = c.when == ScriptCommand::When::At ? c.seconds : lastTime_ + c.seconds;
        if (now + 1e-9 < due) return;
        lastTime_ = now;
        ++next_;
        run(rt, c);
    }
}

bool Script::holds(Runtime& rt, const ScriptCommand& c) {
    using Kind = ScriptCondition::Kind;
    Object* o = findPath(rt, c.args[0]);
    switch (c.until.kind) {
    case Kind::Active:
        return o && o->activeInHierarchy();
    case Kind::Inactive:
        return !o || !o->activeInHierarchy();
    case Kind::Text: {
        // What a player reads: the text of a shown Text.
        const Text* t = o && o->activeInHierarchy() ? o->getComponent<Text>() : nullptr;
        return t && t->text == c.until.text;
    }
    case Kind::Position: {
        if (!o) return false;
        const double v = o->transform().position()[c.until.axis];
        return c.until.above ? v > c.until.bound : v < c.until.bound;
    }
    }
    return false;
}

std::string Script::describe(const ScriptCommand& c) {
    using Kind = ScriptCondition::Kind;
    const std::string who = "\"" + c.args[0] + "\"";
    switch (c.until.kind) {
    case Kind::Active:
        return who + " not active";
    case Kind::Inactive:
        return who + " still active";
    case Kind::Text:
        return who + " does not show \"" + c.until.text + "\"";
    case Kind::Position: {
        std::ostringstream bound;
        bound << c.until.bound;
        return who + " not at " + std::string(1, char('x' + c.until.axis)) + (c.until.above ? " > " : " < ") +
               bound.str();
    }
    }
    return who;
}

void Script::tap(Runtime& rt, const Object& o, const std::string& what) {
    // Through the pointer input, as a player's finger: hit-testing decides what takes it.
    InputRouter* router = nullptr;
    for (RuntimeSystem* s : rt.systems())
        if ((router = dynamic_cast<InputRouter*>(s))) break;
    glm::vec2 pixel{0.0f};
    if (!router) {
        logError(what + ": no pointer input to tap with");
    } else if (!router->centrePixelOf(o, pixel)) {
        logError(what + " is not on an active canvas");
    } else {
        const InputRouter::Hit hit = router->hitTest(pixel);
        if (!hit.control || &hit.control->object() != &o)
            logWarning(what + ": the tap lands on \"" +
                       (hit.element ? hit.element->name() : std::string("nothing")) + "\"");
        router->tap(pixel);
    }
}

void Script::run(Runtime& rt, const ScriptCommand& c) {
    const std::string where = "script line " + std::to_string(c.line) + ": ";
    if (c.verb == "release") {
        // Lets go even when the control has been hidden meanwhile.
        if (Object* o = findPath(rt, c.args[0])) setHeld(*o, false);
        return;
    }
    if (c.verb == "click" || c.verb == "tap" || c.verb == "hold" || c.verb == "press" ||
        c.verb == "expect-active") {
        Object* o = findPath(rt, c.args[0]);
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
        if (c.verb == "press") return; // held until a `release`
        holds_.push_back({c.args[0], rt.time().unscaledTime + std::strtod(c.args[1].c_str(), nullptr)});
        return;
    }
    if (c.verb == "axis") {
        rt.input().set(c.args[0], float(std::strtod(c.args[1].c_str(), nullptr)));
    } else if (c.verb == "accel") {
        rt.device().setAccelerometer({std::strtof(c.args[0].c_str(), nullptr),
                                      std::strtof(c.args[1].c_str(), nullptr),
                                      std::strtof(c.args[2].c_str(), nullptr)});
    } else if (c.verb == "background") {
        rt.setAppInBackground(true);
    } else if (c.verb == "foreground") {
        rt.setAppInBackground(false);
    } else if (c.verb == "quit") {
        rt.device().quit();
    } else if (c.verb == "log") {
        std::string text;
        for (auto& a : c.args)
            text += (text.empty() ? "" : " ") + a;
        logInfo("script: " + text);
    }
}

} // namespace rc::app
