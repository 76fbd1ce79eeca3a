/*
 * Writes the run's trace through one funnel, `write()`, which the log sink, the runtime event
 * listener and the per-frame `UiWatch` all call. The constructor opens the file first and
 * registers those sources only if that worked, so a failed open leaves an object whose `write()`
 * and destructor do nothing. The event listener filters by category and drops repeated flow events
 * before anything reaches the file.
 */
#include "app/Trace.h"

#include "platform/ui/Widgets.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace rc::app {

// Exact, case-sensitive match; "all" is not in the table, so it gives false here.
bool Trace::isCategory(std::string_view name) {
    for (const TraceCategory& c : kCategories)
        if (name == c.name) return true;
    return false;
}

/// After each frame: the shown texts and fill amounts of named elements that differ from what was
/// last written for them.
class Trace::UiWatch : public RuntimeSystem {
  public:
    UiWatch(Trace& trace, Runtime& runtime) : trace_(trace), runtime_(runtime) { runtime_.addSystem(this); }
    ~UiWatch() override { runtime_.removeSystem(this); }
    UiWatch(const UiWatch&) = delete;
    UiWatch& operator=(const UiWatch&) = delete;

    void endFrame() override {
        runtime_.scene().walk([this](Object& o) {
            // A hidden element keeps its entry in `last_`, so showing it again with the same text
            // writes nothing.
            if (o.name().empty() || !o.activeInHierarchy()) return;
            // Dumping to JSON adds quotes, so the text 12 is parsed back in `write()` as the
            // string "12", not a number.
            if (auto* t = o.getComponent<Text>()) check(o, *t, "text", nlohmann::json(t->text).dump());
            if (auto* i = o.getComponent<Image>(); i && i->fillMethod != FillMethod::None) {
                char buf[32];
                // Rounding comes before the comparison: 0.331 and 0.334 both give "0.33", so that
                // change writes no line.
                std::snprintf(buf, sizeof buf, "%.2f", double(i->fillAmount()));
                check(o, *i, "fill", buf);
            }
        });
        // Elements destroyed since are forgotten.
        std::erase_if(last_, [](const auto& e) { return e.second.who.expired(); });
    }

  private:
    struct Seen {
        std::weak_ptr<Component> who;
        std::string value;
    };
    void check(Object& o, Component& c, const char* what, const std::string& value) {
        Seen& seen = last_[&c];
        // True for a new entry, and for an address reused by a new component after the old one
        // died; either way the value is written, even when empty.
        if (seen.who.expired())
            seen = {c.shared_from_this(), {}};
        else if (seen.value == value)
            return;
        seen.value = value;
        trace_.write("ui", o.path(), what, value);
    }

    Trace& trace_;
    Runtime& runtime_;
    std::map<const Component*, Seen> last_;
};

Trace::Trace(Runtime& runtime, const std::string& path, std::set<std::string> categories)
    : runtime_(runtime), categories_(std::move(categories)) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        logError("cannot write the trace file " + path);
        return;
    }
    sink_ = runtime_.log().addSink(
        [this](LogLevel level, std::string_view text) { write("log", logLevelName(level), text); });
    listener_ = runtime_.addEventListener([this](const RuntimeEvent& e) {
        const bool loaded = e.category == "scene" && e.detail == "loaded";
        // A new scene starts afresh, so its first "again" is written even if it equals the last
        // one before the load.
        if (loaded) lastFlow_.clear();
        if (!loaded && !categories_.count(std::string(e.category))) return;
        if (e.category == "flow") {
            // A machine may call on every frame once its task is done: the repeats after the first are left
            // out.
            std::string key = std::string(e.subject) + " " + std::string(e.detail);
            if (e.detail == "again" && key == lastFlow_) return;
            lastFlow_ = std::move(key);
        }
        write(e.category, e.subject, e.detail, e.value);
    });
    if (categories_.count("ui")) ui_ = std::make_unique<UiWatch>(*this, runtime_);
}

Trace::~Trace() {
    if (!file_) return;
    // The sources go before the file is closed, as their callbacks capture `this` and write to it.
    ui_.reset();
    runtime_.removeEventListener(listener_);
    runtime_.log().removeSink(sink_);
    std::fclose(file_);
}

void Trace::write(std::string_view kind, std::string_view a, std::string_view b, std::string_view value) {
    if (!file_) return;
    const Time& t = runtime_.time();
    nlohmann::json j;
    j["frame"] = t.frameCount;
    j["game"] = std::round(t.time * 1e6) / 1e6;
    j["real"] = std::round(t.unscaledTime * 1e6) / 1e6;
    j["kind"] = kind;
    if (kind == "log") {
        j["level"] = a;
        j["text"] = b;
    } else {
        j["subject"] = a;
        j["detail"] = b;
        if (!value.empty()) {
            // Parsing without exceptions: "0.50" becomes the number 0.5, while a value that is not
            // JSON is kept as a plain string.
            auto v = nlohmann::json::parse(value, nullptr, false);
            j["value"] = v.is_discarded() ? nlohmann::json(value) : v;
        }
    }
    // Invalid UTF-8 is replaced, where the default handler would throw.
    const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed on each line so that a crash does not lose what was already written.
    std::fflush(file_);
}

} // namespace rc::app
