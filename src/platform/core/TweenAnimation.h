/// TweenAnimation: an animation of its own object's local pose, made in the
/// scene editor as a list of steps (a rolling drum, a turning drill, a bobbing
/// sign), that game code plays and pauses.
///
/// Steps run one after the other. Each waits its `delay`, then animates one
/// property of the object's local pose — position (metres), rotation (Euler
/// degrees, Z-X-Y order as in Transform.h) or scale — from where the previous
/// step of that property left it (the start pose for the first) to `to`, or by
/// `to` when `relative`, over `duration` game seconds with `ease`. Absolute
/// rotations go the shortest way per axis; relative ones turn by exactly the
/// given angles, so a relative 360 is one full turn. A property that no step
/// names is never written.
///
/// One pass through all steps is a loop; `loops` passes are played (-1: for
/// ever; 0 counts as 1). With `yoyo` every second pass runs backwards, steps
/// in reverse order. The start pose is read once, when the animation first
/// starts; every loop begins from it.
///
/// Playing:
/// - `autoplay`: it starts when the component first runs; otherwise `play()`
///   starts it (also before the first run: it then advances from the first run on).
/// - `pause()` holds it where it is; `play()` goes on from there. After the last
///   loop `play()` starts it over from the beginning.
/// - `restart()` puts the animated properties back to the start pose and plays
///   from the beginning.
/// - It advances in the component's per-frame update by game time, so time
///   scale 0, a disabled component or an inactive object hold it as well.
/// - When the last loop ends the final pose is written, `isPlaying()` turns false
///   and `onComplete` is invoked (its calls may play, pause or restart again).
///
/// Scene files: fields "steps" ([{"property": "position" | "rotation" | "scale",
/// "to": [x, y, z], "relative": false, "duration": 1, "delay": 0, "ease":
/// "OutQuad"}, ...]; durations and delays at least 0), "loops", "yoyo",
/// "autoplay", "onComplete" (bindings). Ops: "play", "pause", "restart".
#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Easing.h"

#include <vector>

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;

enum class TweenProperty { LocalPosition, LocalRotation, LocalScale };

struct TweenAnimationStep {
    TweenProperty property = TweenProperty::LocalPosition;
    glm::vec3 to{0.0f};    ///< metres, Euler degrees or scale factors
    bool relative = false; ///< `to` is an offset from where the step begins
    float duration = 1.0f; ///< game seconds
    float delay = 0.0f;    ///< game seconds before the step begins
    Ease ease = Ease::OutQuad;
};

class TweenAnimation : public Component {
  public:
    std::vector<TweenAnimationStep> steps;
    int loops = 1;
    bool yoyo = false;
    bool autoplay = true;
    EventList onComplete;

    void play();
    void pause();
    void restart();
    bool isPlaying() const { return playing_; }
    /// True once the last loop has ended (until the next play or restart).
    bool isComplete() const { return complete_; }
    /// Game seconds into the current run (all loops), as far as it has advanced.
    float elapsed() const { return elapsed_; }
    /// Length of one loop, game seconds.
    float loopLength() const;

    void onFirstRun() override;
    void update() override;

    static void describe(TypeBuilder<TweenAnimation>& t);

  private:
    struct Segment {
        TweenProperty property;
        glm::vec3 from, to;
        float start, end;
        Ease ease;
    };
    void prepare();
    void advance(float seconds);
    void sampleAt(float loopTime);
    void write(TweenProperty property, const glm::vec3& value);
    bool animates(TweenProperty property) const;

    std::vector<Segment> segments_;
    glm::vec3 startPose_[3]{};
    float length_ = 0.0f;
    float elapsed_ = 0.0f;
    bool prepared_ = false;
    bool playing_ = false;
    bool complete_ = false;
};

} // namespace rc
