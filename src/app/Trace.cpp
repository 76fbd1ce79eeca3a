#include "app/Trace.h"

#include <nlohmann/json.hpp>

namespace rc::app {

Trace::Trace(Runtime& runtime, const std::string& path, std::set<std::string> categories)
    : runtime_(runtime), categories_(std::move(categories)) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        logError("cannot write the trace file " + path);
        return;
    }
    sink_ = runtime_.log().addSink([this](LogLevel level, std::string_view text) {
        write("log", logLevelName(level), text);
    });
    listener_ = runtime_.addEventListener([this](const RuntimeEvent& e) {
        if (e.category == "scene" || categories_.count(std::string(e.category)))
            write(e.category, e.subject, e.detail);
    });
}

Trace::~Trace() {
    if (!file_) return;
    runtime_.removeEventListener(listener_);
    runtime_.log().removeSink(sink_);
    std::fclose(file_);
}

void Trace::write(std::string_view kind, std::string_view a, std::string_view b, std::string_view c) {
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
        if (!c.empty()) j["extra"] = c;
    }
    const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

} // namespace rc::app
