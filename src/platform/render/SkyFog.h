/// SkyFog: how the scene's sky, ambient light and fog look.
///
/// The sky is a gradient from `horizonColor` at the horizon to `zenithColor`
/// straight up, with `groundColor` below the horizon and a glow around the sun.
/// Ambient light mixes `zenithColor` (from above) and `groundColor` (from
/// below) scaled by `ambientIntensity`. Fog blends surfaces into `fogColor`
/// linearly from `fogStart` to `fogEnd` metres from the camera (when `fog`).
///
/// The first enabled SkyFog on an active object applies; without one the
/// renderer uses these defaults.
#pragma once

#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;

struct SkyFogSettings {
    glm::vec4 zenithColor{0.25f, 0.52f, 0.90f, 1.0f};
    glm::vec4 horizonColor{0.72f, 0.84f, 0.95f, 1.0f};
    glm::vec4 groundColor{0.42f, 0.40f, 0.36f, 1.0f};
    float ambientIntensity = 0.45f;
    bool fog = true;
    glm::vec4 fogColor{0.72f, 0.84f, 0.95f, 1.0f};
    float fogStart = 60.0f; ///< metres
    float fogEnd = 320.0f;  ///< metres
};

class SkyFog : public Component {
  public:
    SkyFogSettings settings;

    void onCreate() override;
    void onDestroy() override;
    static void describe(TypeBuilder<SkyFog>& t);

  private:
    bool registered_ = false;
};

} // namespace rc
