/// Script: timed input for headless runs, one command a line.
///
///     # comment
///     at 3.0 click Canvas/MainMenu/PlayButton      (absolute real seconds)
///     after 0.5 click Canvas/ModePanel/Mode1       (seconds after the previous command)
///     await 10 Canvas/LevelPanel                  (wait until the object is active, at most 10 s)
///     await 5 Canvas/HUD inactive                 (... until it is inactive or gone)
///     await 30 MissionBar/Percent text 25%        (... until its Text reads exactly "25%", shown)
///     await 20 Loader z > 32.5                    (... until its world x, y or z is above / below)
///     after 0.5 tap Canvas/MainMenu/PlayButton     (a pointer down and up at the middle of it,
///                                                  through the input router's hit-testing)
///     after 0 hold Canvas/Controls/Gas 2.5        (hold a pressable or button for 2.5 s)
///     after 0 press Gas / after 5 release Gas     (hold until released)
///     after 0 axis execArm 1                      (set a named input axis)
///     after 0 accel 0.3 -0.9 0                    (accelerometer, g)
///     after 1 background | foreground | quit
///     after 0 expect-active Canvas/CompletePanel  (log an error if not active: scripts can check)
///     repeat 3                                    (the lines up to the matching `end`, 3 times
///     ...                                          over; blocks nest; `repeat 0` leaves them out)
///     end
///
/// A path without "/" that names no root is looked up as an object name: the
/// first active object of that name (depth first), else the first of any. A
/// path that leads from no root, e.g. "Hand/Stone4", goes on in the same way
/// from the objects named by its first part: the Stone4 in the Hand.
///
/// Commands run in the frame loop before the frame's tick, so they take effect
/// in that frame. An `await` is tested once a frame (a position is met to within
/// a frame's travel); one that times out logs an error and the script goes on.
/// A click on a missing or inactive object logs an error.
#pragma once

#include "platform/core/Result.h"

#include <string>
#include <vector>

namespace rc {
class Runtime;
class Object;
} // namespace rc

namespace rc::app {

/// What an `await` waits for, on the object of its path.
struct ScriptCondition {
    enum class Kind { Active, Inactive, Text, Position } kind = Kind::Active;
    int axis = 0;       ///< Position: 0 x, 1 y, 2 z of the world position
    bool above = false; ///< Position: `>` (else `<`)
    double bound = 0.0; ///< Position: metres
    std::string text;   ///< Text: the words of the command joined by single spaces
};

struct ScriptCommand {
    enum class When { At, After, Await } when = When::At;
    double seconds = 0.0; ///< absolute time, delay, or await timeout
    std::string verb;     ///< click, hold, press, release, axis, accel, background, foreground, quit,
                          ///< expect-active, log, await
    std::vector<std::string> args; ///< await: the object path alone
    ScriptCondition until;         ///< await: what it waits for
    int line = 0;
};

class Script {
  public:
    static constexpr long kMaxRepeat = 1000;       ///< times one `repeat` may run its block
    static constexpr size_t kMaxCommands = 100000; ///< commands after the repeats are unrolled

    static Status parse(const std::string& text, Script& out);
    static Status load(const std::string& path, Script& out);

    /// Makes relative times count from `now` (a script started in the middle of a run).
    void startAt(double now) { lastTime_ = now; }
    /// Runs what is due at the runtime's current real time; call once before each tick.
    void update(Runtime& runtime);
    bool finished() const { return next_ >= commands_.size() && holds_.empty(); }
    const std::vector<ScriptCommand>& commands() const { return commands_; }

  private:
    void run(Runtime& runtime, const ScriptCommand& c);
    void tap(Runtime& runtime, const Object& element, const std::string& what);
    static bool holds(Runtime& runtime, const ScriptCommand& c);
    static std::string describe(const ScriptCommand& c);
    struct Hold {
        std::string path;
        double until;
    };
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    double lastTime_ = 0.0;
    double awaitStarted_ = -1.0;
    std::vector<Hold> holds_;
};

/// Finds an object by its path from the scene's roots.
Object* findPath(Runtime& runtime, const std::string& path);

} // namespace rc::app
