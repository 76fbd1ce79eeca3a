/// Log: the one debug log of the runtime.
///
/// Every line has a level and a text. Lines go to the sinks registered on the
/// `Log` that is current (the one owned by the live `Runtime`); with no
/// current log they go to stderr. Sinks are called synchronously, in the order
/// they were added, on the thread that logs (the main thread: the game has no
/// other). A sink may not add or remove sinks from inside its call.
///
/// Tests capture lines with `LogCapture` (see tests/support).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* logLevelName(LogLevel level);

class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    /// The log of the live runtime, or nullptr.
    static Log* current();

    /// Adds a sink; returns an id for `removeSink`.
    int addSink(Sink sink);
    void removeSink(int id);

    /// Lines below this level are dropped before reaching any sink.
    void setMinLevel(LogLevel level) { minLevel_ = level; }
    LogLevel minLevel() const { return minLevel_; }

    /// Echo to stderr as well (on by default for warnings and errors).
    void setEchoLevel(LogLevel level) { echoLevel_ = level; }

    void write(LogLevel level, std::string_view text);

  private:
    struct Entry {
        int id;
        Sink sink;
    };
    std::vector<Entry> sinks_;
    int nextId_ = 1;
    LogLevel minLevel_ = LogLevel::Debug;
    LogLevel echoLevel_ = LogLevel::Warning;
    Log* previous_ = nullptr;
    bool writing_ = false;
};

/// Write to the current log (stderr when there is none).
void logDebug(std::string_view text);
void logInfo(std::string_view text);
void logWarning(std::string_view text);
void logError(std::string_view text);

} // namespace rc
