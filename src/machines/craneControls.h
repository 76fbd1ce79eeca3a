// craneControls: the working equipment of the excavator — a slewing upper `body`
// and the tilting joints `lBow`, `arm` and `hand` — worked by four named input
// axes from the on-screen controls. Driving is the vehicle controller's, on the
// same object.
//
// - first run: every object of `playerControls` is shown, in order.
// - every physics step:
//   1. `Exhausts` and `sirenLights` are shown while the throttle input of the
//      vehicle controller on this object is not exactly 0, hidden otherwise;
//   2. "execBody", "execLBow", "execArm", "execHand" are read and rounded to the
//      nearest whole number, halves to even (0.5 and -0.5 give 0), into
//      `StateBody`, `StateLBow`, `StateArm`, `StateHand`;
//   3. for each joint, in that order, whose state is -1 or +1 (the hand only
//      while its object is active with all its parents): its local Euler angle
//      (Y for the body, X for the others) is read as a signed angle (above 180
//      less 360, so 180 stays 180) into `angle`; -1 lowers it by the joint's
//      step while it is above the lower limit, +1 raises it while it is below the
//      upper limit. The test uses the angle before the step, so a joint may pass
//      its limit by less than one step.
// Steps per physics step: body 0.8°, lBow 0.6°, arm 0.4°, hand 2°.
//
// Each joint keeps its Euler angles here once it has first moved, and the angle
// tested against the limits is that kept one: a rotation past ±90° about X reads
// back from the transform as (180 - x, y + 180, z + 180), which would stall the
// stick and the bucket at -90° short of their limits. The kept angles start from
// the transform's readback (within ±90° at rest) and start from it again when
// something else has turned the joint meanwhile.
//
// Scene contract (fields): "player" (object, unused), "body", "lBow", "arm",
// "hand" (objects whose transforms turn), "minBody" .. "maxHand" (floats,
// degrees in (-180, 180]), "Exhausts", "sirenLights" (objects),
// "playerControls" (array of objects); a VehicleController on the same object.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <array>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class craneControls : public rc::Component {
  public:
    static constexpr float kBodyStep = 0.8f; ///< degrees per physics step
    static constexpr float kLBowStep = 0.6f;
    static constexpr float kArmStep = 0.4f;
    static constexpr float kHandStep = 2.0f;

    rc::Handle<rc::Object> player;
    rc::Handle<rc::Object> body;
    rc::Handle<rc::Object> lBow;
    rc::Handle<rc::Object> arm;
    rc::Handle<rc::Object> hand;
    float minBody = 0.0f;
    float maxBody = 0.0f;
    float minLBow = 0.0f;
    float maxLBow = 0.0f;
    float minArm = 0.0f;
    float maxArm = 0.0f;
    float minHand = 0.0f;
    float maxHand = 0.0f;
    int StateBody = 0;
    int StateLBow = 0;
    int StateArm = 0;
    int StateHand = 0;
    rc::Handle<rc::Object> Exhausts;
    rc::Handle<rc::Object> sirenLights;
    std::vector<rc::Handle<rc::Object>> playerControls;
    float angle = 0.0f;
    int count = 0;

    void onFirstRun() override;
    void fixedUpdate() override;

    /// The rounding of an input axis into a joint state: to nearest, halves to even.
    static int stateOf(float axisValue);
    /// A local Euler angle (0 up to 360) as a signed angle: above 180, less 360.
    static float signedAngle(float degrees);

    static void describe(rc::TypeBuilder<craneControls>& t);

  private:
    /// A joint's Euler angles as this component last wrote them, and the rotation written.
    struct KeptJoint {
        bool kept = false;
        glm::vec3 euler{0.0f};
        glm::quat written{1.0f, 0.0f, 0.0f, 0.0f};
    };
    enum JointIndex { kBodyJoint, kLBowJoint, kArmJoint, kHandJoint, kJointCount };

    /// The kept angles of `joint`, taken afresh from its transform when it was turned by others.
    glm::vec3 keptEuler(KeptJoint& kept, const rc::Object& joint) const;

    /// Moves one joint about Euler `axis` (0 X, 1 Y) by `step` in the direction of `state`.
    void moveJoint(JointIndex index, const rc::Handle<rc::Object>& joint, const char* field, int state,
                   int axis, float step, float lower, float upper);

    [[maybe_unused]] int i = 0;
    bool throttleReported_ = false;
    std::array<KeptJoint, kJointCount> kept_{};
};
