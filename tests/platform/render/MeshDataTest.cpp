/*
 * Checks the generated meshes geometrically instead of against stored vertices. One pass over the
 * vertices gathers bounds and tests normals and texture coordinates, then one over the triangles
 * tests winding and sums areas. The flat plane is the exception throughout, as it has no height
 * and no inside.
 */
#include "platform/render/MeshData.h"

#include <gtest/gtest.h>

using namespace rc;

TEST(MeshData, EveryShapeIsClosedOutwardFacingAndFitsTheUnitBox) {
    // Running up to Count takes in any shape added before it in the enum.
    for (int s = 0; s < int(MeshShape::Count); ++s) {
        SCOPED_TRACE(s);
        const MeshData m = MeshData::make(MeshShape(s));
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inside out, so the first vertex replaces both.
        glm::vec3 lo{1e9f}, hi{-1e9f};
        for (auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            EXPECT_GE(v.uv.x, -1e-5f);
            EXPECT_LE(v.uv.x, 1.0f + 1e-5f);
        }
        const bool plane = MeshShape(s) == MeshShape::Plane;
        EXPECT_NEAR(lo.x, -0.5f, 1e-4f);
        EXPECT_NEAR(hi.x, 0.5f, 1e-4f);
        EXPECT_NEAR(lo.z, -0.5f, 1e-4f);
        EXPECT_NEAR(hi.z, 0.5f, 1e-4f);
        EXPECT_NEAR(lo.y, plane ? 0.0f : -0.5f, 1e-4f);
        EXPECT_NEAR(hi.y, plane ? 0.0f : 0.5f, 1e-4f);
        double area = 0.0;
        glm::dvec3 flux{0.0};
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& c = m.vertices[m.indices[i + 2]];
            const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            // The cross product is twice the triangle's area, hence the half: the two triangles of
            // a 1 by 1 plane add 0.5 each and reach 1.0, above the 0.9 limit below.
            area += 0.5 * glm::length(face);
            // The sum is left unhalved because only its cancelling to zero matters, and kept in
            // double so that rounding over many triangles stays small.
            flux += glm::dvec3(face);
            // Counter-clockwise around the normals.
            EXPECT_GE(glm::dot(face, a.normal + b.normal + c.normal), -1e-6f);
            // Outward: the face points away from the centre of the shape.
            const glm::vec3 centre = (a.position + b.position + c.position) / 3.0f;
            if (!plane) {
                // The shapes are centred on the origin, so the triangle's centre is itself the
                // outward direction. The small negative limit lets through triangles of zero area.
                EXPECT_GT(glm::dot(face, centre - glm::vec3(0.0f)), -1e-6f);
            }
        }
        EXPECT_GT(area, 0.9);
        // A closed surface's face areas cancel out; the plane has one side.
        if (!plane) {
            EXPECT_LT(glm::length(flux), 1e-3);
        }
    }
}

TEST(MeshData, BoxTextureRunsAlongZOnItsSides) {
    const MeshData box = MeshData::box();
    for (auto& v : box.vertices) {
        // Faces looking along x or y take u from z, and the two looking along z take it from x.
        // Adding 0.5 moves -0.5..0.5 to 0..1, so an edge at z = -0.5 has u = 0.
        const bool aroundZ = std::abs(v.normal.x) > 0.5f || std::abs(v.normal.y) > 0.5f;
        EXPECT_FLOAT_EQ(v.uv.x, (aroundZ ? v.position.z : v.position.x) + 0.5f);
    }
}
