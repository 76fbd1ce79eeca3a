/*
 * Turns four joints by a fixed angle per physics step, as directed by rounded input axes, and
 * stops them at their limits. fixedUpdate reads the axes and calls moveJoint for each joint;
 * moveJoint takes the current angles from keptEuler, steps one axis, writes the transform and
 * stores the result in kept_. The next limit test relies on that record, so new code that turns a
 * joint should go through moveJoint.
 */
#include "machines/craneControls.h"

#include "flow/RequiredRef.h"
#include "machines/VehicleLinks.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

#include <cmath>

// For example 0.6 gives 1 and -0.6 gives -1, while 1.5 gives 2, a state that moveJoint ignores
// because it accepts only -1 and 1.
int craneControls::stateOf(float axisValue) {
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    return static_cast<int>(std::nearbyint(axisValue));
}

// 350 becomes -10. Values already negative pass through unchanged, so applying it again to a kept
// angle such as -100 has no effect.
float craneControls::signedAngle(float degrees) {
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

void craneControls::onFirstRun() {
    for (const auto& group : playerControls)
        if (rc::Object* o = requiredRef(group, *this, "playerControls")) o->setActive(true);
}

// The joint steps are not scaled by time, so turning speed follows the physics rate: at 50 steps a
// second the body's 0.8 degrees make 40 degrees a second.
void craneControls::fixedUpdate() {
    const bool running =
        vehiclelinks::throttleOf(&object(), *this, "(own vehicle)", &throttleReported_) != 0.0f;
    if (rc::Object* o = requiredRef(Exhausts, *this, "Exhausts")) o->setActive(running);
    if (rc::Object* o = requiredRef(sirenLights, *this, "sirenLights")) o->setActive(running);

    const rc::InputAxes& input = runtime().input();
    StateBody = stateOf(input.get("execBody"));
    StateLBow = stateOf(input.get("execLBow"));
    StateArm = stateOf(input.get("execArm"));
    StateHand = stateOf(input.get("execHand"));

    moveJoint(kBodyJoint, body, "body", StateBody, 1, kBodyStep, minBody, maxBody);
    moveJoint(kLBowJoint, lBow, "lBow", StateLBow, 0, kLBowStep, minLBow, maxLBow);
    moveJoint(kArmJoint, arm, "arm", StateArm, 0, kArmStep, minArm, maxArm);
    if (StateHand == -1 || StateHand == 1) {
        rc::Object* h = hand.get();
        // This return leaves the whole method, which works only because the hand is the last
        // joint; one added below would be skipped too. A null hand passes on to moveJoint, where
        // requiredRef deals with it.
        if (h && !h->activeInHierarchy()) return; // the hand works only while it is out
    }
    moveJoint(kHandJoint, hand, "hand", StateHand, 0, kHandStep, minHand, maxHand);
}

glm::vec3 craneControls::keptEuler(KeptJoint& kept, const rc::Object& joint) const {
    // For unit quaternions the dot product is the cosine of half the angle between them, so the
    // tolerance of 1e-6 accepts a difference of about 0.16 degrees. That absorbs rounding, yet is
    // below the smallest joint step of 0.4.
    const glm::quat now = joint.transform().localRotation();
    // The same rotation (q and -q alike) as written last: the kept angles still hold.
    if (kept.kept && std::abs(glm::dot(now, kept.written)) > 1.0f - 1e-6f) return kept.euler;
    kept.kept = true;
    kept.euler = joint.transform().localEulerAngles();
    for (int a = 0; a < 3; ++a)
        kept.euler[a] = signedAngle(kept.euler[a]);
    return kept.euler;
}

void craneControls::moveJoint(JointIndex index, const rc::Handle<rc::Object>& joint, const char* field,
                              int state, int axis, float step, float lower, float upper) {
    if (state != -1 && state != 1) return;
    rc::Object* o = requiredRef(joint, *this, field);
    if (!o) return;
    KeptJoint& kept = kept_[size_t(index)];
    glm::vec3 euler = keptEuler(kept, *o);
    // `angle` is shared by the joints and keeps the value before the step, so afterwards it shows
    // the last joint that was tested.
    angle = signedAngle(euler[axis]);
    // With a lower limit of -90 and a step of 0.6, an angle of -89.8 still moves, to -90.4, and
    // the next call then stops.
    if (state == -1 && angle > lower) {
        euler[axis] -= step;
    } else if (state == 1 && angle < upper) {
        euler[axis] += step;
    } else {
        return;
    }
    o->transform().setLocalEulerAngles(euler);
    kept.euler = euler;
    // Read back from the transform instead of computed here, so that keptEuler later compares
    // against the rotation just as the transform returns it.
    kept.written = o->transform().localRotation();
}

// The four State fields are overwritten in each physics step, so values given to them by a scene
// last only until the first one.
void craneControls::describe(rc::TypeBuilder<craneControls>& t) {
    t.field("player", &craneControls::player);
    t.field("body", &craneControls::body);
    t.field("lBow", &craneControls::lBow);
    t.field("arm", &craneControls::arm);
    t.field("hand", &craneControls::hand);
    t.field("minBody", &craneControls::minBody);
    t.field("maxBody", &craneControls::maxBody);
    t.field("minLBow", &craneControls::minLBow);
    t.field("maxLBow", &craneControls::maxLBow);
    t.field("minArm", &craneControls::minArm);
    t.field("maxArm", &craneControls::maxArm);
    t.field("minHand", &craneControls::minHand);
    t.field("maxHand", &craneControls::maxHand);
    t.field("StateBody", &craneControls::StateBody);
    t.field("StateLBow", &craneControls::StateLBow);
    t.field("StateArm", &craneControls::StateArm);
    t.field("StateHand", &craneControls::StateHand);
    t.field("Exhausts", &craneControls::Exhausts);
    t.field("sirenLights", &craneControls::sirenLights);
    t.field("playerControls", &craneControls::playerControls);
    t.field("angle", &craneControls::angle);
    t.field("count", &craneControls::count);
}
