/*
 * Plays levels by feeding generated or loaded scripts to the game. The runtime listener only notes
 * loaded scenes and completed levels; update() acts on those notes, starting a script for a new
 * scene through onScene(), running it, and calling leaveLevel() once a level's plan has ended.
 * Every ending goes through finish(), after which update() does nothing.
 */
#include "app/Autopilot.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

#include <fstream>
#include <sstream>

namespace rc::app {

Autopilot::Autopilot(Runtime& runtime, std::filesystem::path planFolder, int firstLevel, int lastLevel)
    : runtime_(runtime), planFolder_(std::move(planFolder)), firstLevel_(firstLevel), lastLevel_(lastLevel),
      nextLevel_(firstLevel) {
    // The listener captures this, so it has to be removed before the object goes; finish() or the
    // destructor does that.
    listener_ = runtime_.addEventListener([this](const RuntimeEvent& e) {
        if (e.category == "scene" && e.detail == "loaded") pendingScene_ = std::string(e.subject);
        // The playingLevel_ test counts a level once, even if its panel is activated again.
        if (e.category == "activation" && e.detail == "true" && e.subject == "Canvas/LevelComplete" &&
            playingLevel_) {
            ++completed_;
            logInfo("autopilot: level " + std::to_string(playingNumber_) + " complete");
            playingLevel_ = false;
        }
    });
}

Autopilot::~Autopilot() {
    if (listener_) runtime_.removeEventListener(listener_);
}

void Autopilot::finish() {
    // Done with the runtime's events now, while the runtime surely lives.
    if (listener_) runtime_.removeEventListener(listener_);
    // Zero tells the destructor that nothing is left to remove, so it does not touch the runtime
    // again.
    listener_ = 0;
    finished_ = true;
    runtime_.device().quit();
}

void Autopilot::startScript(const std::string& text, const std::string& name) {
    script_ = Script();
    if (Status s = Script::parse(text, script_); !s) {
        logError("autopilot: " + name + ": " + s.error);
        finish();
        return;
    }
    // The script starts from the current unscaled time, the same clock that update() uses for its
    // stuck check.
    script_.startAt(runtime_.time().unscaledTime);
    running_ = true;
}

void Autopilot::onScene(const std::string& name) {
    if (name == "MainMenu") {
        // leaveLevel() sets nextLevel_ to lastLevel_ + 1 after the last level, so this return to
        // the menu ends the run; with levels 1 to 10 that is 11 > 10.
        if (nextLevel_ > lastLevel_) {
            logInfo("autopilot: played levels " + std::to_string(firstLevel_) + " to " +
                    std::to_string(lastLevel_));
            finish();
            return;
        }
        // Levels 1 to 5 are on page 1 and later ones on page 2: level 7 taps RightButton first,
        // then Page2/Level7.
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
        // The plan follows the level number in the store, not nextLevel_, so it also fits a level
        // reached through the Next button.
        const int level = runtime_.store().getInt("level", 1);
        playingNumber_ = level;
        playingLevel_ = true;
        const auto file = planFolder_ / ("level" + std::to_string(level) + ".txt");
        std::ifstream in(file);
        if (!in) {
            logError("autopilot: no plan for level " + std::to_string(level) + " (" + file.string() + ")");
            finish();
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        // Every plan ends on the completion panel; `leaveLevel` takes it from there.
        startScript(ss.str() + "\nawait 30 Canvas/LevelComplete\n", file.filename().string());
        // Marks the running script as a level's plan, so that update() calls leaveLevel() when it
        // ends; menu scripts just wait for the next scene.
        inLevel_ = running_;
    }
}

void Autopilot::leaveLevel() {
    // On to the next level with Next where the panel has it, else through the menu.
    const bool more = playingNumber_ < lastLevel_;
    // After level 3 of 10 this is 4, after level 10 it is 11. It matters on the menu, which opens
    // nextLevel_ or ends the run.
    nextLevel_ = more ? playingNumber_ + 1 : lastLevel_ + 1;
    const Object* next = findPath(runtime_, "Canvas/LevelComplete/NextButton");
    // The button must be present and active in the hierarchy, since a hidden one could not be
    // tapped; otherwise the menu script opens the next level.
    if (more && next && next->activeInHierarchy()) {
        startScript("after 1 click Canvas/LevelComplete/NextButton\n", "next level");
    } else {
        // Back to the menu after the last level: a few seconds on the result first, as a player
        // reads it (the panel's own full-screen ad closes meanwhile).
        startScript("after " + std::string(more ? "1" : "4") + " click Canvas/LevelComplete/MainMenuButton\n",
                    "main menu");
    }
}

void Autopilot::update() {
    if (finished_) return;
    if (!pendingScene_.empty()) {
        const std::string name = std::move(pendingScene_);
        // A moved-from string has an unspecified value, so it is cleared to keep the same scene
        // from being handled again. This comes before onScene(), whose new script replaces one
        // still running.
        pendingScene_.clear();
        onScene(name);
    }
    const double now = runtime_.time().unscaledTime;
    if (running_) {
        script_.update(runtime_);
        if (!script_.finished()) return;
        running_ = false;
        // Starts the stuck timer: a script ending at 100 s allows until 130 s for a new scene. The
        // field begins at 0.0, so the first scene has the first 30 s.
        idleSince_ = now;
        // Still true here means the listener saw no completion panel while the plan ran.
        if (playingLevel_) {
            stop("level " + std::to_string(playingNumber_) + " did not complete within its plan");
        } else if (inLevel_) {
            inLevel_ = false;
            leaveLevel();
        }
        return;
    }
    // Between scripts the next scene is due; a run that stays put has got stuck.
    if (now > idleSince_ + kStuckSeconds)
        stop("no new scene " + std::to_string(int(kStuckSeconds)) + " s after the last script");
}

void Autopilot::stop(const std::string& why) {
    logError("autopilot: " + why);
    finish();
}

} // namespace rc::app
