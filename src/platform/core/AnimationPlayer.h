/// AnimationPlayer: plays named animation states made in the scene editor —
/// keyframed local poses of its own object and of objects below it (a camera
/// swinging round to the trolley, a load sliding off a blade).
///
/// A state has tracks. A track names an object by its path below the player's
/// object ("" is the object itself, "Arm/Blade" a grandchild) and lists keys:
/// a time (game seconds from the state's start) and any of a local position
/// (metres), a local rotation (Euler degrees, Z-X-Y, interpolated per axis as
/// written, so 0 → 360 is one full turn) and a local scale. Between two keys
/// that give a property it is interpolated linearly; before the first such key
/// and after the last one, the nearest holds. A property that no key of a track
/// gives is never written. A state lasts until its last key, or `length` when
/// that is longer.
///
/// Playing:
/// - `play(name)` starts the state from its beginning: the track objects are
///   looked up (a missing path is logged as an error and skipped) and the pose
///   at time 0 is written before it returns. An unknown name is logged as an
///   error and changes nothing.
/// - The state advances by game time in the per-frame update, so only while
///   the component is enabled (its own flag: disabled is paused where it is)
///   and its object is active. Time scale 0 holds it as well.
/// - At the end of a state the last pose is written; a non-looping state then
///   stops (`isPlaying()` false, `currentState()` keeps its name) and a looping
///   one starts over. Then the state's `onEnd` events are invoked, at every end
///   of a looping state; they may play another state.
/// - `playOnStart` names a state played when the component first runs ("" none).
///
/// Scene files: "states": [{"name": "UnLoadingItems", "length": 3, "loop":
/// false, "tracks": [{"path": "Arm/Load", "keys": [{"time": 0, "position":
/// [x, y, z], "rotation": [x, y, z], "scale": [x, y, z]}, ...]}], "onEnd":
/// [bindings]}], "playOnStart": "name". Keys are sorted by time when read.
#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;

struct AnimationKey {
    float time = 0.0f;                 ///< game seconds from the state's start
    std::optional<glm::vec3> position; ///< local, metres
    std::optional<glm::vec3> rotation; ///< local Euler degrees
    std::optional<glm::vec3> scale;    ///< local
};

struct AnimationTrack {
    std::string path;               ///< below the player's object; "" is the object itself
    std::vector<AnimationKey> keys; ///< by time
};

struct AnimationState {
    std::string name;
    std::vector<AnimationTrack> tracks;
    float length = 0.0f; ///< game seconds; the last key's time when that is later
    bool loop = false;
    EventList onEnd;
    /// The state's length: `length` or its last key, whichever is later.
    float duration() const;
};

class AnimationPlayer : public Component {
  public:
    /// Filled once from the scene file (or by code before the first `play`); the
    /// bindings of `onEnd` point into this list, so it is not copied or resized later.
    std::vector<AnimationState> states;
    std::string playOnStart;

    void play(const std::string& stateName);
    /// Stops the state where it is (no end events).
    void stop();
    bool isPlaying() const { return playing_; }
    /// The state played last ("" before any).
    const std::string& currentState() const;
    /// Game seconds into the current state.
    float stateTime() const { return time_; }
    const AnimationState* findState(const std::string& name) const;

    void onFirstRun() override;
    void update() override;

    static void describe(TypeBuilder<AnimationPlayer>& t);

  private:
    void sample(float time);

    int current_ = -1;
    std::vector<Handle<Object>> targets_; ///< one per track of the current state
    float time_ = 0.0f;
    bool playing_ = false;
};

} // namespace rc
