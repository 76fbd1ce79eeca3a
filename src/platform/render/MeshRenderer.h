/// MeshRenderer: draws one primitive mesh on its object with a simple material.
///
/// The mesh is a unit primitive scaled by `size` (metres, in the object's own
/// axes, before the object's scale) and moved by `center`:
///   Box       size = x, y, z extents
///   Cylinder  size = diameter (x), height (y), diameter (z); axis along local Y
///   Cone      as Cylinder, tip at +Y
///   Sphere    size = diameters (x, y, z)
///   Plane     size = x, z extents; faces local +Y; y ignored
///   Wedge     a ramp: full height at -Z, edge at +Z, base on -Y; size = x, y, z
/// Texture coordinates run 0..1 over each face; on boxes and wedges "u" runs
/// along local Z on the sides, top and bottom (so a scrolling offset moves a
/// stripe pattern along a crawler chain) and along X on the front and back.
///
/// Material: `color` (rgba; alpha < 1 draws blended), an optional procedural
/// `texture` (Stripes, Checker, Water, Noise) mixing `color` with
/// `textureColor`, tiled `textureScale` times per face and shifted by the
/// texture offset of the material property "_MainTex" (`setTextureOffset`),
/// `shininess` 0..1 (specular), `emission` 0..1 (1 = unlit, for lamps),
/// `castShadows`, `receiveShadows`.
///
/// The renderer draws it while it is enabled (the component's own flag, also
/// "enabled" in scene files) and its object is active in the hierarchy.
/// Changing any field takes effect in the next drawn frame.
#pragma once

#include "platform/core/Component.h"

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;

enum class MeshShape { Box, Cylinder, Cone, Sphere, Plane, Wedge, Count };
enum class TextureKind { None, Stripes, Checker, Water, Noise, Count };

class MeshRenderer : public Component {
  public:
    MeshShape mesh = MeshShape::Box;
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    TextureKind texture = TextureKind::None;
    glm::vec4 textureColor{0.2f, 0.2f, 0.2f, 1.0f};
    glm::vec2 textureScale{1.0f};
    float shininess = 0.2f;
    float emission = 0.0f;
    bool castShadows = true;
    bool receiveShadows = true;

    /// The name the material's main texture goes by.
    static constexpr const char* kMainTex = "_MainTex";

    /// Texture offset of a material property, in texture repeats, kept exactly as
    /// set (the renderer uses only its fraction). "_MainTex" moves the
    /// procedural texture; other names are kept but draw nothing.
    void setTextureOffset(const std::string& property, const glm::vec2& offset);
    glm::vec2 textureOffset(const std::string& property) const;
    glm::vec2 mainTextureOffset() const { return textureOffset(kMainTex); }

    /// Local-to-world matrix of the mesh (object pose × center × size).
    glm::mat4 meshMatrix() const;
    /// Radius of a sphere around the mesh's centre that holds it, in world metres.
    float boundingRadius() const;

    void onCreate() override;
    void onDestroy() override;

    static void describe(TypeBuilder<MeshRenderer>& t);

  private:
    std::vector<std::pair<std::string, glm::vec2>> offsets_;
    bool registered_ = false;
};

} // namespace rc
