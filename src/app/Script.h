/// Script: timed input for headless runs, one command a line. docs/scripts.md
/// lists every command, what each logs when it cannot be carried out, and what
/// the parser refuses. In short:
///
///     # comment
///     at 3.0 click Canvas/MainMenu/PlayButton      (absolute real seconds)
///     after 0.5 tap Canvas/ModePanel/Mode1         (seconds after the previous command)
///     frame 240 key down W                         (just before frame 240 runs; recordings use it)
///     await 10 Canvas/LevelPanel                  (until the object is active, at most 10 s)
///     after 0 remember start Loader               (its world position, for a later await)
///     await 20 Loader moved > 5 from start        (until it is more than 5 m from there)
///     after 0 steer Truck 12.6 40 Left Right       (from now on hold Left or Right towards that x, z)
///     after 0 steer-keys Truck 12.6 40 A D         (the same with the keys A and D)
///     after 30 end                                (let go of everything, end the run after this frame)
///     repeat 3 ... end                            (a block, 3 times over)
///
/// Values are read whole and checked before the run starts: a line with an
/// unknown command, a wrong number of words, a number that is not one, not
/// finite or out of its range, an `at` or `frame` earlier than the one before
/// it, or a `from NAME` that no earlier `remember` sets is refused with its line
/// number and the reason, and the script does not run.
///
/// Object names: a path from a root ("Canvas/HUD/Gas"), a bare name (the first
/// active object of that name, depth first, else the first of any), or a path
/// from a name ("Hand/Stone4"). A name is looked up when first needed and then
/// kept as a weak handle while its object lives and stays active, so waiting on
/// a moving machine does not search the scene every frame. A name whose object
/// is inactive or missing (a panel not shown yet) is searched for again only
/// after the scene's shape changed (Scene::shapeVersion), which gives the same
/// answer as searching every frame.
///
/// Commands run in the frame loop before the frame's tick, so they take effect
/// in that frame. An `await` is tested once a frame; one that times out logs an
/// error and the script goes on. Main thread only.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Result.h"
#include "platform/render/Keys.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rc {
class Runtime;
class Object;
} // namespace rc

namespace rc::app {

/// What an `await` waits for, on the object of its path.
struct ScriptCondition {
    enum class Kind { Active, Inactive, Text, Position, Moved } kind = Kind::Active;
    int axis = 0;       ///< Position: 0 x, 1 y, 2 z of the world position
    bool above = false; ///< Position, Moved: `>` (else `<`)
    double bound = 0.0; ///< Position: metres; Moved: metres from the remembered position
    std::string text;   ///< Text: the words of the command joined by single spaces; Moved: the name
};

struct ScriptCommand {
    enum class When { At, After, Await, Frame } when = When::At;
    double seconds = 0.0;          ///< absolute time, delay, or await timeout
    int64_t frame = 0;             ///< Frame: the frame it runs before
    std::string verb;              ///< the command word (see docs/scripts.md); "await" for awaits
    std::vector<std::string> args; ///< await: the object path alone
    std::vector<double> numbers;   ///< the numeric arguments, read and checked by the parser
    ScriptCondition until;         ///< await: what it waits for
    int line = 0;
};

class Script {
  public:
    static constexpr long kMaxRepeat = 1000;       ///< times one `repeat` may run its block
    static constexpr size_t kMaxCommands = 100000; ///< commands after the repeats are unrolled
    static constexpr double kMaxSeconds = 86400.0; ///< any time or duration: at most a day
    static constexpr int64_t kMaxFrame = 100000000;
    static constexpr double kMaxFrameTime = 1.0;  ///< `frame-time`: above 0, at most a second
    static constexpr double kMaxG = 16.0;         ///< `accel`: each axis within ±16 g
    static constexpr double kMaxCoordinate = 1e5; ///< pointer pixels, positions and distances (metres)
    static constexpr int kMaxPointer = 15;        ///< `pointer`: ids 0 to 15
    static constexpr double kSteerDeadBand = 1.5; ///< `steer`: degrees either side of the point held straight

    /// Every command word, as docs/scripts.md lists them.
    static const std::vector<std::string>& commandWords();

    static Status parse(const std::string& text, Script& out);
    static Status load(const std::string& path, Script& out);

    /// Makes relative times count from `now` (a script started in the middle of a run).
    void startAt(double now) { lastTime_ = now; }
    /// Runs what is due at the runtime's current real time and frame; call once before each tick.
    void update(Runtime& runtime);
    /// Every command has run and every timed `hold` is over (a `press` may still hold).
    bool finished() const;
    /// True once an `end` ran: the run ends after this frame.
    bool ended() const { return ended_; }
    /// The frame time a `frame-time` command set (headless runs use it for the following frames).
    std::optional<double> frameTime() const { return frameTime_; }
    const std::vector<ScriptCommand>& commands() const { return commands_; }
    /// How many times a name was searched for in the scene (the kept handles spare the rest).
    size_t searches() const { return searches_; }

  private:
    struct Hold {
        Handle<Object> object;
        double until; ///< real seconds; infinity for a `press`
    };
    void run(Runtime& runtime, const ScriptCommand& c);
    bool runInput(Runtime& runtime, const ScriptCommand& c);
    void tap(Runtime& runtime, const Object& element, const std::string& what);
    void end(Runtime& runtime);
    /// Holds the steering control (or key) towards the point of `steering_`, or neither when it lies ahead.
    void steer(Runtime& runtime);
    void stopSteering(Runtime& runtime);
    bool holds(Runtime& runtime, const ScriptCommand& c);
    std::string describe(const ScriptCommand& c) const;
    /// The object of a path, through the kept handles (see above).
    Object* find(Runtime& runtime, const std::string& path);

    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    double lastTime_ = 0.0;
    double awaitStarted_ = -1.0;
    std::vector<Hold> holds_;
    std::vector<std::string> axesSet_;
    /// The object a path led to, and the scene's shape when it was last searched for.
    struct Found {
        Handle<Object> object;
        uint64_t shape = 0;
        bool searched = false;
    };
    std::map<std::string, Found> found_;
    std::map<std::string, glm::vec3> marks_;
    std::optional<double> frameTime_;
    /// A `steer` in force: checked once a frame, before the commands due.
    struct Steering {
        std::string object;
        float x = 0.0f, z = 0.0f;
        std::string left, right; ///< the controls held, or (`steer-keys`) the keys' words
        bool keys = false;
        int side = 2; ///< the control held: -1 left, 1 right, 0 neither; 2 before the first check
    };
    std::optional<Steering> steering_;
    size_t searches_ = 0;
    bool ended_ = false;
};

/// The word of a key in scripts ("W", "Space", "Num1", "F11"...); "Unknown" for none.
const char* keyWord(Key key);
/// The key of a word (Key::Unknown when there is none).
Key keyOfWord(const std::string& word);

/// Finds an object by its path from the scene's roots (searching every time).
Object* findPath(Runtime& runtime, const std::string& path);

} // namespace rc::app
