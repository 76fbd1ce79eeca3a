#include "app/Program.h"

#include "app/GameTypes.h"

#if __has_include("machines/MachineTypes.h") && defined(RC_HAVE_MACHINES)
#include "machines/MachineTypes.h"
#define RC_MACHINE_HOOKS
#endif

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
    runtime_->log().setEchoLevel(options_.quiet ? LogLevel::Error : LogLevel::Warning);
    if (!options_.tracePath.empty()) trace_ = std::make_unique<Trace>(*runtime_, options_.tracePath, options_.traceEvents);
    if (!options_.quiet) report_ = std::make_unique<FlowReport>(*runtime_, stdout);
    registerGameTypes(runtime_->types());
#if defined(RC_MACHINE_HOOKS)
    installMachineFlowHooks(*runtime_);
#endif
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
    if (options_.autopilot) {
        // The menu opens the level to play; start from a clean slate of unlocks up to it.
        Runtime& rt = *runtime_;
        if (rt.store().getInt("levelUnlock", 1) < options_.lastLevel) rt.store().setInt("levelUnlock", options_.lastLevel);
        autopilot_ = std::make_unique<Autopilot>(rt, rt.settings().contentDir / "autopilot", options_.firstLevel,
                                                 options_.lastLevel);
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
    if (autopilot_) return autopilot_->finished() || now >= 60.0 * 30; // half an hour of game at most
    if (hasScript_) return scriptDoneAt_ >= 0.0 && now >= scriptDoneAt_ + 1.0; // a second to settle
    return now >= 30.0; // a plain headless run shows the start of the game
}

void Program::frame(double realSeconds) {
    if (autopilot_) autopilot_->update();
    if (hasScript_) {
        script_.update(*runtime_);
        if (script_.finished() && scriptDoneAt_ < 0.0) scriptDoneAt_ = runtime_->time().unscaledTime;
    }
    runtime_->tick(realSeconds);
}

int Program::runHeadless() {
    while (!shouldStop()) frame(options_.frameTime);
    if (autopilot_) {
        const int wanted = options_.lastLevel - options_.firstLevel + 1;
        if (autopilot_->levelsCompleted() < wanted) {
            logError("autopilot completed " + std::to_string(autopilot_->levelsCompleted()) + " of " +
                     std::to_string(wanted) + " levels");
            return 3;
        }
    }
    return 0;
}

} // namespace rc::app
