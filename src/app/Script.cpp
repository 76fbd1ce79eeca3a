#include "app/Script.h"

#include "platform/core/Runtime.h"
#include "platform/render/InputRouter.h"
#include "platform/ui/Pressable.h"
#include "platform/ui/Widgets.h"

#include <fstream>
#include <sstream>

namespace rc::app {

Object* findPath(Runtime& runtime, const std::string& path) {
    if (Object* o = runtime.scene().findByPath(path)) return o;
    if (path.find('/') != std::string::npos) return nullptr;
    // A bare name: the first active object of that name, else the first of any.
    Object* any = nullptr;
    Object* active = nullptr;
    runtime.scene().walk([&](Object& o) {
        if (o.name() != path) return;
        if (!any) any = &o;
        if (!active && o.activeInHierarchy()) active = &o;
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

Status Script::parse(const std::string& text, Script& out) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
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
        ScriptCommand c;
        c.line = number;
        if (w[0] == "at") {
            c.when = ScriptCommand::When::At;
        } else if (w[0] == "after") {
            c.when = ScriptCommand::When::After;
        } else if (w[0] == "await") {
            c.when = ScriptCommand::When::Await;
        } else {
            return bad("a command starts with at, after or await");
        }
        if (w.size() < 3) return bad("expected: " + w[0] + " <seconds> <command> ...");
        char* end = nullptr;
        c.seconds = std::strtod(w[1].c_str(), &end);
        if (end == w[1].c_str() || *end != '\0' || !(c.seconds >= 0.0))
            return bad("bad seconds \"" + w[1] + "\"");
        if (c.when == ScriptCommand::When::Await) {
            c.verb = "await";
            c.args.assign(w.begin() + 2, w.end());
            if (c.args.size() != 1) return bad("await <timeout> <object path>");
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
            Object* o = findPath(rt, c.args[0]);
            const bool ready = o && o->activeInHierarchy();
            if (!ready && now < awaitStarted_ + c.seconds) return;
            if (!ready)
                logError("script line " + std::to_string(c.line) + ": \"" + c.args[0] +
                         "\" not active after " + std::to_string(c.seconds) + " s");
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
