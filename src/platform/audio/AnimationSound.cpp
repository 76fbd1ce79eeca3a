/*
 * Starts and stops an AudioSource to match a TweenAnimation found on the same object or above it.
 * `update` compares the two states each time and acts only on a difference, so a running sound is
 * not restarted.
 */
#include "platform/audio/AnimationSound.h"

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TweenAnimation.h"
#include "platform/core/TypeBuilder.h"

namespace rc {

TweenAnimation* AnimationSound::animation() {
    // The found animation is kept in a handle; the walk up the parents is repeated only when the
    // handle yields nothing.
    if (TweenAnimation* a = animation_.get()) return a;
    for (Object* o = &object(); o; o = o->parent()) {
        if (auto* a = o->getComponent<TweenAnimation>()) {
            animation_ = a->handleAs<TweenAnimation>();
            return a;
        }
    }
    return nullptr;
}

void AnimationSound::update() {
    auto* source = object().getComponent<AudioSource>();
    TweenAnimation* anim = animation();
    if (!source || !anim) {
        if (!reported_)
            logError("AnimationSound on " + object().path() + ": needs an AudioSource on its object and a " +
                     "TweenAnimation on it or a parent; it stays silent");
        reported_ = true;
        return;
    }
    const bool moving = anim->isActiveAndEnabled() && anim->isPlaying();
    // Muting instead of stopping lets the sound continue from its place when time runs again. The
    // gain is set before `play`, so a sound started at time scale 0 begins silent.
    source->setGain(runtime().time().timeScale > 0.0f ? 1.0f : 0.0f);
    if (moving && !source->isPlaying()) source->play();
    if (!moving && source->isPlaying()) source->stop();
}

// Needed because `update` does not run while disabled and so could not stop the sound.
void AnimationSound::onDisable() {
    if (auto* source = object().getComponent<AudioSource>()) source->stop();
}

void AnimationSound::describe(TypeBuilder<AnimationSound>&) {}

} // namespace rc
