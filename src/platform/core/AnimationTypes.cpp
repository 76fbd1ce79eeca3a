/*
 * Adds both component classes to the given registry under the fixed names that scene files use for
 * them.
 */
#include "platform/core/AnimationTypes.h"

#include "platform/core/AnimationPlayer.h"
#include "platform/core/TweenAnimation.h"
#include "platform/core/TypeBuilder.h"

namespace rc {

void registerAnimationTypes(TypeRegistry& registry) {
    registry.add<TweenAnimation>("TweenAnimation");
    registry.add<AnimationPlayer>("AnimationPlayer");
}

} // namespace rc
