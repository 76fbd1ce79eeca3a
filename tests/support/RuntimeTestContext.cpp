/*
 * Drives a runtime frame by frame for tests, keeps its log lines in memory for searching, and
 * hands out temp folders. The context builds its runtime before attaching the capture to that
 * runtime's log, so lines logged during construction are not recorded. Folders outlive the context
 * and go at program exit.
 */
#include "support/RuntimeTestContext.h"

#include <atomic>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace rc::test {

namespace {

// Every folder handed out by makeTempDir, removed when the test program exits so that repeated
// runs do not pile folders up in the shared temp directory.
class TempDirRegistry {
  public:
    ~TempDirRegistry() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would terminate the program.
        std::error_code ec;
        for (const auto& dir : dirs_)
            std::filesystem::remove_all(dir, ec);
    }
    void add(const std::filesystem::path& dir) {
        std::lock_guard lock(mutex_);
        dirs_.push_back(dir);
    }

  private:
    std::mutex mutex_;
    std::vector<std::filesystem::path> dirs_;
};

TempDirRegistry& tempDirs() {
    static TempDirRegistry registry;
    return registry;
}

} // namespace

LogCapture::LogCapture(Log& log) : log_(log) {
    // The sink holds this capture's address, so the destructor must remove it before lines_ dies.
    sink_ = log_.addSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    log_.removeSink(sink_);
}

bool LogCapture::contains(std::string_view fragment) const {
    return count(fragment) > 0;
}

int LogCapture::count(std::string_view fragment) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

int LogCapture::countAtLeast(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.level >= level) ++n;
    return n;
}

RuntimeTestContext::RuntimeTestContext(RuntimeSettings settings, double frameSeconds)
    : runtime_(std::move(settings)), log_(runtime_.log()), frameSeconds_(frameSeconds) {
    runtime_.log().setEchoLevel(LogLevel::Error);
}

// Members die in reverse order, so log_ detaches its sink while runtime_ still exists.
RuntimeTestContext::~RuntimeTestContext() = default;

void RuntimeTestContext::simulate(double seconds) {
    const double end = runtime_.time().unscaledTime + seconds;
    // The tolerance absorbs rounding: if 120 frames of 1/60 s sum to just under 2.0, no 121st
    // frame runs.
    while (runtime_.time().unscaledTime + 1e-9 < end)
        stepFrame();
}

std::filesystem::path RuntimeTestContext::makeTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("roadcrew-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // Process ids get reused, so a killed run may have left this name behind.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    tempDirs().add(dir);
    return dir;
}

} // namespace rc::test
