/*
 * Enters the render module's component classes into a TypeRegistry, each under a string equal to
 * its class name, in one pass that keeps no state.
 */
#include "platform/render/RenderTypes.h"

#include "platform/core/TypeBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/HelpPanel.h"
#include "platform/render/KeyHelpText.h"
#include "platform/render/KeyHint.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OrientationPrompt.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SkyFog.h"
#include "platform/render/UiScaleSetting.h"

namespace rc {

void registerRenderTypes(TypeRegistry& registry) {
    // The string stands apart from the C++ name: renaming a class leaves it as it is, while
    // editing it changes the registered name.
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<Camera>("Camera");
    registry.add<Light>("Light");
    registry.add<SkyFog>("SkyFog");
    registry.add<ParticleEmitter>("ParticleEmitter");
    registry.add<KeyHint>("KeyHint");
    registry.add<KeyHelpText>("KeyHelpText");
    registry.add<UiScaleSetting>("UiScaleSetting");
    registry.add<HelpPanel>("HelpPanel");
    registry.add<OrientationPrompt>("OrientationPrompt");
}

} // namespace rc
