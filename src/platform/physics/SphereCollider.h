/// SphereCollider: a sphere of `radius` metres around `center`; under a
/// non-uniform scale the largest axis scale applies. See Collider.h.
#pragma once

#include "platform/physics/Collider.h"

namespace rc {

class SphereCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);

    ShapeDesc shape() const override;
    static void describe(TypeBuilder<SphereCollider>& t);

  private:
    float radius_ = 0.5f;
};

} // namespace rc
