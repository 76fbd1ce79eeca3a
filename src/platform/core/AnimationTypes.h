/// AnimationTypes: registers the editor-made animation components for scene
/// files: "TweenAnimation" and "AnimationPlayer".
#pragma once

namespace rc {

class TypeRegistry;

void registerAnimationTypes(TypeRegistry& registry);

} // namespace rc
