/// AnimationSound: the sound of a moving part (a drill hammering, a drum
/// turning) that plays while the part's TweenAnimation plays.
///
/// It drives the AudioSource on its own object from the TweenAnimation on its
/// object or the nearest parent that has one. Every frame, while active and
/// enabled: while the animation is active, enabled and playing, the source is
/// started (from the beginning, when it is not playing already) and stopped
/// once the animation pauses or ends. While the time scale is 0 the animation
/// holds, and so does its sound: the source is kept at gain 0 (AudioSource::gain),
/// and heard again when time runs.
///
/// Use a looping clip for an animation that loops. A missing AudioSource or
/// TweenAnimation is logged once. Scene files: no fields.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {

template <class T> class TypeBuilder;
class AudioSource;
class TweenAnimation;

class AnimationSound : public Component {
  public:
    /// The animation the sound follows (nullptr when none).
    TweenAnimation* animation();

    void update() override;
    void onDisable() override;
    static void describe(TypeBuilder<AnimationSound>& t);

  private:
    Handle<TweenAnimation> animation_;
    bool reported_ = false;
};

} // namespace rc
