/// CapsuleCollider: a capsule along one of the object's axes (`direction` 0 X,
/// 1 Y, 2 Z) of `radius` and total `height` (caps included; a height below
/// twice the radius gives a sphere), metres, around `center`. See Collider.h.
#pragma once

#include "platform/physics/Collider.h"

namespace rc {

class CapsuleCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    /// 0, 1 or 2; anything else is refused (logged).
    void setDirection(int axis);

    ShapeDesc shape() const override;
    static void describe(TypeBuilder<CapsuleCollider>& t);

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace rc
