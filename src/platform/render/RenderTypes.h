/// The render module's component types for scene files: MeshRenderer, Camera,
/// Light, SkyFog, ParticleEmitter, KeyHint, and the help and UI-scale pieces
/// KeyHelpText, HelpPanel and UiScaleSetting.
#pragma once

namespace rc {

class TypeRegistry;

void registerRenderTypes(TypeRegistry& registry);

} // namespace rc
