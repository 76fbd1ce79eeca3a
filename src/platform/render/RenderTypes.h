/// The render module's component types for scene files: MeshRenderer, Camera,
/// Light, SkyFog, ParticleEmitter and KeyHint.
#pragma once

namespace rc {

class TypeRegistry;

void registerRenderTypes(TypeRegistry& registry);

} // namespace rc
