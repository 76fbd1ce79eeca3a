/// MeshData: the unit primitive meshes on the CPU (positions, normals, texture
/// coordinates, triangle indices), before they go to the GPU.
///
/// Every primitive fits the unit box [-0.5, 0.5]³ (the plane lies at y = 0) and
/// is scaled by a MeshRenderer's `size`. Triangles wind counter-clockwise seen
/// from outside (from where their normal points). See MeshRenderer.h for the
/// shapes and their texture coordinates.
#pragma once

#include "platform/render/MeshRenderer.h"

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;

    static MeshData make(MeshShape shape);
    static MeshData box();
    static MeshData cylinder(int segments = 24);
    static MeshData cone(int segments = 24);
    static MeshData sphere(int segments = 20, int rings = 12);
    static MeshData plane();
    static MeshData wedge();

    size_t triangleCount() const { return indices.size() / 3; }
};

} // namespace rc
