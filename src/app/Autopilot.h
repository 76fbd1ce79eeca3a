/// Autopilot: plays the game by itself, level after level, for demos, tests and
/// the headless `scripts/run`.
///
/// On the menu it taps Play, the first mode and the button of the level to play
/// (paging right for levels 6 to 10). In the gameplay scene it runs the level's
/// plan, `content/autopilot/level<N>.txt`, a Script (relative times and awaits
/// only) that closes the briefing, drives and works the machine like a player
/// with the on-screen controls; the autopilot then waits for the completion
/// panel and taps Next, or Main Menu where the panel has no Next (the last
/// levels) and opens the next level from the menu. After `lastLevel` it taps
/// Main Menu and asks the program to quit. A plan that is missing or does not
/// parse, a level that does not complete within its plan, and a run that shows
/// no new scene within `kStuckSeconds` after a script has ended are logged as
/// errors, and the autopilot quits.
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

    static constexpr double kStuckSeconds = 30.0; ///< real seconds without a script or a new scene

  private:
    void startScript(const std::string& text, const std::string& name);
    void onScene(const std::string& name);
    /// From the completion panel to the next level or the menu.
    void leaveLevel();
    /// Logs `why` as an error and quits.
    void stop(const std::string& why);
    /// Stops listening to the runtime and asks the program to quit.
    void finish();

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
    bool playingLevel_ = false; ///< in a level that has not completed yet
    bool inLevel_ = false;      ///< a level's plan runs
    int playingNumber_ = 0;
    double idleSince_ = 0.0; ///< real time the last script ended
};

} // namespace rc::app
