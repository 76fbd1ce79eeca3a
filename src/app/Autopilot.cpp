#include "app/Autopilot.h"

#include "platform/core/Runtime.h"

#include <fstream>
#include <sstream>

namespace rc::app {

Autopilot::Autopilot(Runtime& runtime, std::filesystem::path planFolder, int firstLevel, int lastLevel)
    : runtime_(runtime), planFolder_(std::move(planFolder)), firstLevel_(firstLevel), lastLevel_(lastLevel),
      nextLevel_(firstLevel) {
    listener_ = runtime_.addEventListener([this](const RuntimeEvent& e) {
        if (e.category == "scene") pendingScene_ = std::string(e.subject);
        if (e.category == "activation" && e.detail == "true" && e.subject == "Canvas/LevelComplete" &&
            playingLevel_) {
            ++completed_;
            logInfo("autopilot: level " + std::to_string(playingNumber_) + " complete");
            playingLevel_ = false;
        }
    });
}

Autopilot::~Autopilot() {
    runtime_.removeEventListener(listener_);
}

void Autopilot::startScript(const std::string& text, const std::string& name) {
    script_ = Script();
    if (Status s = Script::parse(text, script_); !s) {
        logError("autopilot: " + name + ": " + s.error);
        finished_ = true;
        runtime_.device().quit();
        return;
    }
    script_.startAt(runtime_.time().unscaledTime);
    running_ = true;
}

void Autopilot::onScene(const std::string& name) {
    if (name == "MainMenu") {
        if (nextLevel_ > lastLevel_) {
            logInfo("autopilot: played levels " + std::to_string(firstLevel_) + " to " +
                    std::to_string(lastLevel_));
            finished_ = true;
            runtime_.device().quit();
            return;
        }
        const int page = nextLevel_ <= 5 ? 1 : 2;
        std::string text = "await 10 Canvas/MainMenu/PlayButton\n"
                           "after 0.5 click Canvas/MainMenu/PlayButton\n"
                           "await 5 Canvas/ModeSelection/Mode1Button\n"
                           "after 0.5 click Canvas/ModeSelection/Mode1Button\n"
                           "await 5 Canvas/LevelSelection/Page1/Level1\n";
        if (page == 2) text += "after 0.5 click Canvas/LevelSelection/RightButton\n";
        text += "after 1.0 click Canvas/LevelSelection/Page" + std::to_string(page) + "/Level" +
                std::to_string(nextLevel_) + "\n";
        startScript(text, "menu");
        return;
    }
    if (name == "GamePlay") {
        const int level = runtime_.store().getInt("level", 1);
        playingNumber_ = level;
        playingLevel_ = true;
        const auto file = planFolder_ / ("level" + std::to_string(level) + ".txt");
        std::ifstream in(file);
        if (!in) {
            logError("autopilot: no plan for level " + std::to_string(level) + " (" + file.string() + ")");
            finished_ = true;
            runtime_.device().quit();
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        // Every plan ends on the completion panel: on to the next level, or back to the menu.
        std::string text = ss.str() + "\nawait 30 Canvas/LevelComplete\n";
        nextLevel_ = level + 1;
        if (level >= lastLevel_ || level >= 10) {
            text += "after 1 click Canvas/LevelComplete/MainMenuButton\n";
            nextLevel_ = lastLevel_ + 1;
        } else {
            text += "after 1 click Canvas/LevelComplete/NextButton\n";
        }
        startScript(text, file.filename().string());
    }
}

void Autopilot::update() {
    if (finished_) return;
    if (!pendingScene_.empty()) {
        const std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        onScene(name);
    }
    if (running_) {
        script_.update(runtime_);
        if (script_.finished()) running_ = false;
        if (!running_ && playingLevel_) {
            // The plan is played out and the level is not complete: nothing more will happen.
            logError("autopilot: level " + std::to_string(playingNumber_) +
                     " did not complete within its plan");
            finished_ = true;
            runtime_.device().quit();
        }
    }
}

} // namespace rc::app
