#include "app/Program.h"

#include "app/GameTypes.h"

#include <cstdio>
#include <cstdlib>

namespace rc::app {

std::string Program::defaultContentDir() {
    if (const char* env = std::getenv("RC_CONTENT_DIR"); env && *env) return env;
    return RC_DEFAULT_CONTENT_DIR;
}

Program::Program(Options options) : options_(std::move(options)) {
    RuntimeSettings settings;
    settings.contentDir = options_.contentDir.empty() ? defaultContentDir() : options_.contentDir;
    settings.dataDir = options_.dataDir.empty() ? PreferenceStore::defaultFolder() : std::filesystem::path(options_.dataDir);
    runtime_ = std::make_unique<Runtime>(settings);
    runtime_->log().setEchoLevel(options_.quiet ? LogLevel::Error : LogLevel::Info);
    if (!options_.tracePath.empty()) trace_ = std::make_unique<Trace>(*runtime_, options_.tracePath, options_.traceEvents);
    if (!options_.quiet) report_ = std::make_unique<FlowReport>(*runtime_, stdout);
    registerGameTypes(runtime_->types());
    services_ = std::make_unique<Services>(*runtime_, settings.contentDir, settings.dataDir);
}

Program::~Program() {
    if (runtime_) runtime_->shutdown(); // persists the store while the trace still listens
    services_.reset();
    report_.reset();
    trace_.reset();
    runtime_.reset();
}

bool Program::start() {
    if (!options_.scriptPath.empty()) {
        Status s = Script::load(options_.scriptPath, script_);
        if (!s) {
            logError(s.error);
            return false;
        }
        hasScript_ = true;
    }
    const auto buildFile = runtime_->settings().contentDir / "build.json";
    if (Status s = runtime_->scenes().loadBuildList(buildFile); !s) {
        logError(s.error);
        return false;
    }
    if (Status s = runtime_->scenes().loadNow(0); !s) return false;
    return true;
}

bool Program::shouldStop() const {
    if (runtime_->device().quitRequested()) return true;
    const double now = runtime_->time().unscaledTime;
    if (options_.seconds >= 0.0) return now + 1e-9 >= options_.seconds;
    if (hasScript_) return scriptDoneAt_ >= 0.0 && now >= scriptDoneAt_ + 1.0; // a second to settle
    return now >= 30.0; // a plain headless run shows the start of the game
}

void Program::frame(double realSeconds) {
    if (hasScript_) {
        script_.update(*runtime_);
        if (script_.finished() && scriptDoneAt_ < 0.0) scriptDoneAt_ = runtime_->time().unscaledTime;
    }
    runtime_->tick(realSeconds);
}

int Program::runHeadless() {
    while (!shouldStop()) frame(options_.frameTime);
    const int errors = 0;
    return errors;
}

} // namespace rc::app
