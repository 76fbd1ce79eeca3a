/*
 * Keeps a drawable shape's texture offsets, derives its world matrix and bounding radius, and
 * describes its fields for loading. Like a light, it joins the RenderWorld on creation and leaves
 * it on destruction. The radius is computed from meshMatrix(), so size, center and the object's
 * transform affect both alike.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace rc {

// Overwrites the entry with this name or appends one, so each property has at most one entry.
void MeshRenderer::setTextureOffset(const std::string& property, const glm::vec2& offset) {
    const glm::vec2 v = offset;
    for (auto& [name, value] : offsets_)
        if (name == property) {
            value = v;
            return;
        }
    offsets_.emplace_back(property, v);
}

glm::vec2 MeshRenderer::textureOffset(const std::string& property) const {
    for (auto& [name, value] : offsets_)
        if (name == property) return value;
    // A property that was never set reads as no shift, and reading it adds no entry.
    return glm::vec2(0.0f);
}

glm::mat4 MeshRenderer::meshMatrix() const {
    glm::vec3 s = size;
    // A plane has no height, so size.y cannot change its shape; using 1 keeps a size.y of 0 from
    // making the matrix singular.
    if (mesh == MeshShape::Plane) s.y = 1.0f;
    // A vertex is scaled first, then moved by center, then taken to the world, so center is not
    // multiplied by size. With size 2 and center x = 1, a vertex at x = 0.5 lands at 2 in object
    // space.
    return glm::scale(glm::translate(transform().worldMatrix(), center), s);
}

float MeshRenderer::boundingRadius() const {
    const glm::mat4 m = meshMatrix();
    // The column lengths are the world lengths of the unit box's edges, and half their diagonal
    // reaches the corners: edges 3, 4 and 12 give 0.5 * 13 = 6.5.
    const float sx = glm::length(glm::vec3(m[0])), sy = glm::length(glm::vec3(m[1])),
                sz = glm::length(glm::vec3(m[2]));
    return 0.5f * std::sqrt(sx * sx + sy * sy + sz * sz);
}

void MeshRenderer::onCreate() {
    RenderWorld::of(runtime()).add(this);
    registered_ = true;
}

void MeshRenderer::onDestroy() {
    if (registered_) RenderWorld::of(runtime()).remove(this);
    registered_ = false;
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.enumField("mesh", &MeshRenderer::mesh,
                {{"Box", MeshShape::Box},
                 {"Cylinder", MeshShape::Cylinder},
                 {"Cone", MeshShape::Cone},
                 {"Sphere", MeshShape::Sphere},
                 {"Plane", MeshShape::Plane},
                 {"Wedge", MeshShape::Wedge}});
    t.field("size", &MeshRenderer::size);
    t.field("center", &MeshRenderer::center);
    t.color("color", &MeshRenderer::color);
    t.enumField("texture", &MeshRenderer::texture,
                {{"None", TextureKind::None},
                 {"Stripes", TextureKind::Stripes},
                 {"Checker", TextureKind::Checker},
                 {"Water", TextureKind::Water},
                 {"Noise", TextureKind::Noise}});
    t.color("textureColor", &MeshRenderer::textureColor);
    t.field("textureScale", &MeshRenderer::textureScale);
    // The value goes through setTextureOffset() under kMainTex, and only after a successful read;
    // a failed one leaves the offset alone and returns its status.
    t.custom("textureOffset", [](MeshRenderer& r, const nlohmann::json& j, LoadContext& ctx) {
        glm::vec2 v{0.0f};
        Status s = FieldCodec<glm::vec2>::read(j, v, ctx);
        if (s) r.setTextureOffset(kMainTex, v);
        return s;
    });
    t.field("shininess", &MeshRenderer::shininess);
    t.field("emission", &MeshRenderer::emission);
    t.field("castShadows", &MeshRenderer::castShadows);
    t.field("receiveShadows", &MeshRenderer::receiveShadows);
}

} // namespace rc
