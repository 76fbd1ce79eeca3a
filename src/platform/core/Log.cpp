/*
 * Hands log lines to the sinks of the innermost live log and echoes the more severe ones to
 * stderr. Logs form a stack linked through previous_: the constructor pushes and the destructor
 * pops. The free functions look up the top at the moment of each call, so the same call can reach
 * different logs over time.
 */
#include "platform/core/Log.h"

#include <cassert>
#include <cstdio>

namespace rc {

namespace {
// The log of the innermost live runtime. Logs nest like scopes (a test may
// make a runtime inside another); each restores its predecessor on exit.
Log* gCurrentLog = nullptr;
} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

Log::Log() : previous_(gCurrentLog) { gCurrentLog = this; }

Log::~Log() {
    // Only the log on top pops itself, so nested logs have to be destroyed in the reverse order of
    // their construction.
    if (gCurrentLog == this) gCurrentLog = previous_;
}

Log* Log::current() { return gCurrentLog; }

int Log::addSink(Sink sink) {
    assert(!writing_ && "Log sink added from inside a sink");
    sinks_.push_back({nextId_, std::move(sink)});
    return nextId_++;
}

void Log::removeSink(int id) {
    assert(!writing_ && "Log sink removed from inside a sink");
    std::erase_if(sinks_, [id](const Entry& e) { return e.id == id; });
}

void Log::write(LogLevel level, std::string_view text) {
    // This gate comes before the echo too: with minLevel_ at Error and echoLevel_ at Warning, a
    // warning is printed nowhere.
    if (level < minLevel_) return;
    // A string_view need not end in a zero byte, so the length is passed explicitly.
    if (level >= echoLevel_) std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(text.size()), text.data());
    // Arms the asserts in addSink and removeSink; changing sinks_ during the loop could invalidate
    // its iterators.
    writing_ = true;
    for (auto& e : sinks_) e.sink(level, text);
    writing_ = false;
}

static void writeCurrent(LogLevel level, std::string_view text) {
    if (Log* log = Log::current()) {
        log->write(level, text);
    } else {
        std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(text.size()), text.data());
    }
}

void logDebug(std::string_view text) { writeCurrent(LogLevel::Debug, text); }
void logInfo(std::string_view text) { writeCurrent(LogLevel::Info, text); }
void logWarning(std::string_view text) { writeCurrent(LogLevel::Warning, text); }
void logError(std::string_view text) { writeCurrent(LogLevel::Error, text); }

} // namespace rc
