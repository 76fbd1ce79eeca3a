/*
 * Builds the unit primitives as vertex and index lists. make() picks a shape function, which fills
 * a local Builder and returns its mesh. The Builder settles the winding of each triangle from its
 * vertex normals, so shape code may list corners either way round as long as the normals point
 * outward. Positions are repeated wherever neighbouring faces need different normals or texture
 * coordinates.
 */
#include "platform/render/MeshData.h"

#include <cmath>
#include <numbers>

namespace rc {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Builder {
    MeshData mesh;

    uint16_t vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        // Callers may pass normals of any non-zero length, such as the wedge's {0, 1, 1}; a zero
        // vector cannot be normalised.
        mesh.vertices.push_back({p, glm::normalize(n), uv});
        // Indices have 16 bits, so a mesh must stay within 65536 vertices. The default sphere uses
        // 21 * 13 = 273.
        return uint16_t(mesh.vertices.size() - 1);
    }
    /// Adds a triangle, turning it so it winds counter-clockwise around its normals.
    void triangle(uint16_t a, uint16_t b, uint16_t c) {
        const auto& va = mesh.vertices[a];
        const auto& vb = mesh.vertices[b];
        const auto& vc = mesh.vertices[c];
        // Only the sign of the dot product matters, so the summed normals need no averaging. On
        // the box's +X face the first triangle has edges (0, 0, 1) and (0, 1, 1), whose cross
        // product is (-1, 0, 0); against the normal sum (3, 0, 0) that is -3, so b and c are
        // swapped.
        const glm::vec3 n = va.normal + vb.normal + vc.normal;
        const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        if (glm::dot(face, n) < 0.0f) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    /// A flat quad with corners in order around its edge.
    void quad(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
              const glm::vec3& n, const glm::vec2& t0, const glm::vec2& t1, const glm::vec2& t2,
              const glm::vec2& t3) {
        // Each quad gets four vertices of its own, which keeps its shading flat and its edges
        // hard. It is split along the p0-p2 diagonal, so corners out of edge order would make the
        // triangles overlap.
        const uint16_t a = vertex(p0, n, t0), b = vertex(p1, n, t1), c = vertex(p2, n, t2),
                       d = vertex(p3, n, t3);
        triangle(a, b, c);
        triangle(a, c, d);
    }
    /// A disc (cap) at height y facing `up` (+1 or -1).
    void cap(float y, float up, int segments) {
        const uint16_t centre = vertex({0.0f, y, 0.0f}, {0.0f, up, 0.0f}, {0.5f, 0.5f});
        std::vector<uint16_t> ring;
        // Runs one step past the last segment, so the ring ends on its starting position again and
        // i + 1 below needs no wrap-around.
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kPi * float(i) / float(segments);
            const float x = 0.5f * std::cos(a), z = 0.5f * std::sin(a);
            // Shifting x and z from -0.5..0.5 to 0..1 lays the texture flat over the cap, with the
            // centre at (0.5, 0.5).
            ring.push_back(vertex({x, y, z}, {0.0f, up, 0.0f}, {x + 0.5f, z + 0.5f}));
        }
        for (int i = 0; i < segments; ++i)
            triangle(centre, ring[size_t(i)], ring[size_t(i) + 1]);
    }
};

} // namespace

MeshData MeshData::make(MeshShape shape) {
    switch (shape) {
    case MeshShape::Box:
        return box();
    case MeshShape::Cylinder:
        return cylinder();
    case MeshShape::Cone:
        return cone();
    case MeshShape::Sphere:
        return sphere();
    case MeshShape::Plane:
        return plane();
    case MeshShape::Wedge:
        return wedge();
    case MeshShape::Count:
        break;
    }
    // MeshShape::Count and values outside the enum fall back to a box, so the result is never
    // empty.
    return box();
}

MeshData MeshData::box() {
    Builder b;
    const float h = 0.5f;
    // u runs along Z on the four faces around X and Y, along X on the front and back.
    b.quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    b.quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    b.quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    b.quad({-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {0, -1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    b.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    b.quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    return b.mesh;
}

MeshData MeshData::cylinder(int segments) {
    Builder b;
    std::vector<uint16_t> bottom, top;
    // The seam is stored twice, with u = 0 and u = 1: 24 segments give 25 vertices per ring.
    // Sharing them would squeeze the whole texture backwards into the last segment.
    for (int i = 0; i <= segments; ++i) {
        const float u = float(i) / float(segments);
        const float a = 2.0f * kPi * u;
        const glm::vec3 n{std::cos(a), 0.0f, std::sin(a)};
        bottom.push_back(b.vertex({0.5f * n.x, -0.5f, 0.5f * n.z}, n, {u, 0.0f}));
        top.push_back(b.vertex({0.5f * n.x, 0.5f, 0.5f * n.z}, n, {u, 1.0f}));
    }
    for (int i = 0; i < segments; ++i) {
        b.triangle(bottom[size_t(i)], bottom[size_t(i) + 1], top[size_t(i) + 1]);
        b.triangle(bottom[size_t(i)], top[size_t(i) + 1], top[size_t(i)]);
    }
    // The caps add their own rim vertices, because their normals point along Y while those of the
    // side point outward.
    b.cap(0.5f, 1.0f, segments);
    b.cap(-0.5f, -1.0f, segments);
    return b.mesh;
}

MeshData MeshData::cone(int segments) {
    Builder b;
    // The side normal leans up by the slope (radius 0.5 over height 1).
    const float lean = 0.5f;
    for (int i = 0; i < segments; ++i) {
        const float u0 = float(i) / float(segments), u1 = float(i + 1) / float(segments);
        const float a0 = 2.0f * kPi * u0, a1 = 2.0f * kPi * u1, am = 0.5f * (a0 + a1);
        // In profile the side runs inward 0.5 while rising 1, and (1, 0.5) is perpendicular to
        // (-0.5, 1), hence the lean of 0.5.
        const glm::vec3 n0{std::cos(a0), lean, std::sin(a0)}, n1{std::cos(a1), lean, std::sin(a1)};
        const uint16_t p0 = b.vertex({0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)}, n0, {u0, 0.0f});
        const uint16_t p1 = b.vertex({0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)}, n1, {u1, 0.0f});
        // Each segment has its own tip vertex, with the normal and u of the segment's middle,
        // since one shared tip could not face every side.
        const uint16_t tip =
            b.vertex({0.0f, 0.5f, 0.0f}, {std::cos(am), lean, std::sin(am)}, {0.5f * (u0 + u1), 1.0f});
        b.triangle(p0, p1, tip);
    }
    b.cap(-0.5f, -1.0f, segments);
    return b.mesh;
}

MeshData MeshData::sphere(int segments, int rings) {
    Builder b;
    std::vector<uint16_t> grid;
    for (int r = 0; r <= rings; ++r) {
        const float v = float(r) / float(rings);
        const float polar = kPi * v;
        for (int s = 0; s <= segments; ++s) {
            const float u = float(s) / float(segments);
            const float a = 2.0f * kPi * u;
            // The minus sign starts the grid at the bottom pole: v = 0 gives y = -1 and v = 1
            // gives y = +1. On a sphere around the origin the normal also gives the position,
            // scaled by the radius 0.5.
            const glm::vec3 n{std::sin(polar) * std::cos(a), -std::cos(polar), std::sin(polar) * std::sin(a)};
            grid.push_back(b.vertex(0.5f * n, n, {u, v}));
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint16_t a = grid[size_t(r * row + s)], c = grid[size_t((r + 1) * row + s)];
            const uint16_t bb = grid[size_t(r * row + s + 1)], d = grid[size_t((r + 1) * row + s + 1)];
            // At the poles a grid cell shrinks to one triangle. In the first row a and bb meet at
            // the bottom pole, and in the last row c and d meet at the top, so the triangle
            // without area is left out. The defaults give 20 * (2 * 12 - 2) = 440 triangles.
            if (r > 0) b.triangle(a, bb, d);
            if (r < rings - 1) b.triangle(a, d, c);
        }
    return b.mesh;
}

MeshData MeshData::plane() {
    Builder b;
    const float h = 0.5f;
    // A single quad facing +Y, so its winding shows a front from above only.
    b.quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, 1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    return b.mesh;
}

MeshData MeshData::wedge() {
    Builder b;
    const float h = 0.5f;
    // Bottom, back (full height at -Z) and the slope from the back's top edge down to the front.
    b.quad({-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {0, -1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    b.quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    // The slope falls by 1 in Y while advancing 1 in Z, so {0, 1, 1} is perpendicular to it. v is
    // 1 at the top edge and 0 at the front.
    b.quad({-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, -h}, {0, 1, 1}, {0, 1}, {1, 1}, {1, 0}, {0, 0});
    // The two triangular sides.
    for (float x : {-h, h}) {
        const glm::vec3 n{x > 0 ? 1.0f : -1.0f, 0.0f, 0.0f};
        const uint16_t p0 = b.vertex({x, -h, -h}, n, {0, 0});
        const uint16_t p1 = b.vertex({x, -h, h}, n, {1, 0});
        const uint16_t p2 = b.vertex({x, h, -h}, n, {0, 1});
        // The same corner order serves both sides: triangle() swaps two corners at +X and keeps
        // the order at -X.
        b.triangle(p0, p1, p2);
    }
    return b.mesh;
}

} // namespace rc
