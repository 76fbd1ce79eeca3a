/// Camera: a perspective view from its object, looking along the object's local
/// +Z with local +Y up (+X to the right of the picture).
///
/// Of all enabled cameras on active objects, the one with the highest `depth`
/// draws the scene (the first created wins a tie): switching to another camera
/// (an animated unloading camera, say) is activating it with a higher depth,
/// or deactivating the one that drew.
///
/// `fieldOfView` is the vertical angle in degrees; `nearClip` and `farClip` are
/// metres. `clearColor` fills the picture before drawing when `clearMode` is
/// SolidColor; with Sky (default) the sky of the scene's SkyFog is drawn.
#pragma once

#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;

enum class CameraClear { Sky, SolidColor };

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    int depth = 0;
    CameraClear clearMode = CameraClear::Sky;
    glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1.0f};

    /// World-to-view matrix (GL convention: the view looks down its -Z).
    glm::mat4 viewMatrix() const;
    /// View-to-clip matrix for a picture of the given width / height.
    glm::mat4 projectionMatrix(float aspect) const;
    /// The camera that draws the scene of this runtime, or nullptr.
    static Camera* active(Runtime& runtime);

    void onCreate() override;
    void onDestroy() override;
    static void describe(TypeBuilder<Camera>& t);

  private:
    bool registered_ = false;
};

} // namespace rc
