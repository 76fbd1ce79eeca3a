/// FollowCamera: keeps its object (the camera) behind and above a vehicle.
///
/// In the late phase of every frame (after physics, updates, routines and
/// tweens) it moves its object towards a point `distance` metres behind the
/// target (along the target's heading in the ground plane) and `height` metres
/// above it, and turns it to look at the target `lookAtHeight` metres above its
/// origin. The heading and the position follow with exponential damping in game
/// time (`rotationDamping`, `positionDamping`, 1/s: the share of the gap closed
/// per second is 1 − e^(−damping)), so the motion is the same at any frame rate.
/// The first frame with a target, or after `snap()`, places it at once.
///
/// Target: `target` when set, else the scene's active player vehicle (looked up
/// again whenever the one followed goes away). With none, the camera stays.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {

template <class T> class TypeBuilder;
class VehicleController;

class FollowCamera : public Component {
  public:
    float distance = 8.0f;        ///< third-person distance behind the target, m
    float height = 3.5f;          ///< third-person height above the target's origin, m
    float lookAtHeight = 1.0f;    ///< point looked at above the target's origin, m
    float positionDamping = 5.0f; ///< 1/s
    float rotationDamping = 3.0f; ///< 1/s
    Handle<Object> target;        ///< followed object; empty: the active player vehicle

    /// Jump to the wanted pose on the next late phase.
    void snap() { placed_ = false; }
    /// The object followed this frame (nullptr when none).
    Object* currentTarget();

    void lateUpdate() override;
    static void describe(TypeBuilder<FollowCamera>& t);

  private:
    Handle<VehicleController> followed_;
    bool placed_ = false;
    float yaw_ = 0.0f; ///< smoothed heading, radians
    glm::vec3 position_{0.0f};
};

} // namespace rc
