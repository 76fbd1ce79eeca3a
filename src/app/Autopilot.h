/// Autopilot: plays the game by itself, level after level, for demos, tests and
/// the headless `scripts/run`.
///
/// On the menu it taps Play, the first mode and the button of the level to play
/// (paging right for levels 6 to 10). In the gameplay scene it runs the level's
/// plan, `content/autopilot/level<N>.txt`, a Script (relative times and awaits
/// only) that closes the briefing, drives and works the machine like a player
/// with the on-screen controls, and taps Next on the completion panel. After the
/// last level (or `lastLevel`) it taps Main Menu and asks the program to quit.
/// A plan that is missing, or a level that does not complete within its plan,
/// is logged as an error and the autopilot quits.
#pragma once

#include "app/Script.h"

#include <filesystem>
#include <string>

namespace rc {
class Runtime;
}

namespace rc::app {

class Autopilot {
  public:
    Autopilot(Runtime& runtime, std::filesystem::path planFolder, int firstLevel, int lastLevel);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    /// Call once before each tick.
    void update();
    bool finished() const { return finished_; }
    int levelsCompleted() const { return completed_; }

  private:
    void startScript(const std::string& text, const std::string& name);
    void onScene(const std::string& name);

    Runtime& runtime_;
    std::filesystem::path planFolder_;
    int firstLevel_;
    int lastLevel_;
    int nextLevel_;
    int completed_ = 0;
    int listener_ = 0;
    std::string pendingScene_;
    Script script_;
    bool running_ = false;
    bool finished_ = false;
    bool playingLevel_ = false;
    int playingNumber_ = 0;
};

} // namespace rc::app
