/// RuntimeTestContext: a runtime for tests, with a fixed frame time and a captured log.
///
///     RuntimeTestContext ctx;             // 1/60 s frames, memory-only store
///     Object& o = ctx.scene().createObject("Player");
///     ctx.simulate(2.0);                  // runs frames until 2 s of real time passed
///     EXPECT_TRUE(ctx.logged("TotalCount==25"));
#pragma once

#include "platform/core/Runtime.h"

#include <filesystem>
#include <string>
#include <vector>

namespace rc::test {

struct LoggedLine {
    LogLevel level;
    std::string text;
};

/// Captures every line of the current log while it lives.
class LogCapture {
  public:
    explicit LogCapture(Log& log);
    ~LogCapture();
    const std::vector<LoggedLine>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    int count(std::string_view fragment) const;
    int countAtLeast(LogLevel level) const;
    void clear() { lines_.clear(); }

  private:
    Log& log_;
    int sink_;
    std::vector<LoggedLine> lines_;
};

class RuntimeTestContext {
  public:
    explicit RuntimeTestContext(RuntimeSettings settings = {}, double frameSeconds = 1.0 / 60.0);
    ~RuntimeTestContext();

    Runtime& runtime() { return runtime_; }
    Scene& scene() { return runtime_.scene(); }
    const Time& time() const { return runtime_.time(); }

    /// Runs one frame of `frameSeconds` real time.
    void stepFrame() { runtime_.tick(frameSeconds_); }
    void stepFrames(int n) {
        for (int i = 0; i < n; ++i) stepFrame();
    }
    /// Runs frames until `seconds` more real time has passed.
    void simulate(double seconds);
    /// Runs frames until `pred()` holds or `maxSeconds` of real time passed; returns pred().
    template <class P> bool runUntil(P pred, double maxSeconds) {
        const double end = runtime_.time().unscaledTime + maxSeconds;
        while (!pred() && runtime_.time().unscaledTime + 1e-9 < end) stepFrame();
        return pred();
    }
    double frameSeconds() const { return frameSeconds_; }

    bool logged(std::string_view fragment) const { return log_.contains(fragment); }
    LogCapture& log() { return log_; }

    /// A fresh empty folder under the system's temp folder, removed when the test program exits.
    static std::filesystem::path makeTempDir(const std::string& tag);

  private:
    Runtime runtime_;
    LogCapture log_;
    double frameSeconds_;
};

} // namespace rc::test
