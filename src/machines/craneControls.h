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
// Scene contract (fields): "player" (object, unused), "body", "lBow", "arm",
// "hand" (objects whose transforms turn), "minBody" .. "maxHand" (floats,
// degrees in (-180, 180]), "Exhausts", "sirenLights" (objects),
// "playerControls" (array of objects); a VehicleController on the same object.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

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
    /// Moves one joint about Euler `axis` (0 X, 1 Y) by `step` in the direction of `state`.
    void moveJoint(const rc::Handle<rc::Object>& joint, const char* field, int state, int axis, float step,
                   float lower, float upper);

    [[maybe_unused]] int i = 0;
    bool throttleReported_ = false;
};
