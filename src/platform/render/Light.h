/// Light: the sun. Its light travels along its object's local +Z (turn the
/// object to aim it, e.g. rotation [50, -30, 0]); `color` and `intensity`
/// (1 = full daylight) scale the direct light; with `shadows` the renderer
/// draws a shadow map around the camera.
///
/// The first enabled light on an active object is the sun; without one the
/// renderer uses a default sun from its settings.
#pragma once

#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;

class Light : public Component {
  public:
    glm::vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;

    /// Unit world direction the light travels.
    glm::vec3 direction() const;

    void onCreate() override;
    void onDestroy() override;
    static void describe(TypeBuilder<Light>& t);

  private:
    bool registered_ = false;
};

} // namespace rc
