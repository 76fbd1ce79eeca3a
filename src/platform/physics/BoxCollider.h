/// BoxCollider: a box of `size` (full edge lengths, metres in the object's
/// axes) around `center`. See Collider.h for ownership, triggers and lifetime.
#pragma once

#include "platform/physics/Collider.h"

namespace rc {

class BoxCollider : public Collider {
  public:
    const glm::vec3& size() const { return size_; }
    /// Negative lengths are taken by their absolute value.
    void setSize(const glm::vec3& size);

    ShapeDesc shape() const override;
    static void describe(TypeBuilder<BoxCollider>& t);

  private:
    glm::vec3 size_{1.0f};
};

} // namespace rc
