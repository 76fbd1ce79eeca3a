/// MeshCollider: the convex hull of a mesh's points (object axes, metres,
/// around `center`); with no points given, the object's box (`size`, the
/// object's bounds, default a 1 m cube). The renderer or a scene file gives the
/// points (`setMeshPoints`, field "points"); fewer than four points fall back to
/// the box. Concave meshes are hulled. See Collider.h.
#pragma once

#include "platform/physics/Collider.h"

#include <vector>

namespace rc {

class MeshCollider : public Collider {
  public:
    const std::vector<glm::vec3>& meshPoints() const { return points_; }
    void setMeshPoints(std::vector<glm::vec3> points);
    const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& size);

    ShapeDesc shape() const override;
    static void describe(TypeBuilder<MeshCollider>& t);

  private:
    std::vector<glm::vec3> points_;
    glm::vec3 size_{1.0f};
};

} // namespace rc
