/*
 * In mobile mode each frame lays out the controls of the chosen scheme, reads their amounts into
 * fields and mixes those into one input record, which the vehicle side copies out through
 * `readVehicleInput`. Layout runs first because it updates the smoothed tilt that the mixing adds
 * to the steering. Mixing in turn refreshes `canUseNos`, which the layout uses one frame later. A
 * single shared component serves as the input source, and the speed buttons act separately on the
 * vehicle found by a delayed search.
 */
#include "machines/MobileButtons.h"

#include "machines/chainRoller.h"
#include "machines/drillingMachine.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/ControlSettings.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

// Held as a handle, so `Instance()` can notice that it no longer resolves and search the scene
// again.
rc::Handle<MobileButtons> MobileButtons::instance_;

namespace {

// A control the scene leaves unassigned counts as 0 and drops out of the sums.
template <class T> float amountOf(const rc::Handle<T>& button) {
    const T* b = button.get();
    return b ? b->amount() : 0.0f;
}

template <class T> rc::Object* objectOf(const rc::Handle<T>& control) {
    T* c = control.get();
    return c ? &c->object() : nullptr;
}
// Serves handles that already point at an object, such as `gearButton`; as a non-template it is
// preferred over the template above.
rc::Object* objectOf(const rc::Handle<rc::Object>& o) {
    return o.get();
}

template <class T> void show(const rc::Handle<T>& control, bool visible) {
    if (rc::Object* o = objectOf(control)) o->setActive(visible);
}

/// Present and hidden by its own flag.
template <class T> bool hidden(const rc::Handle<T>& control) {
    rc::Object* o = objectOf(control);
    // A missing control counts as not hidden, so layout steps that wait for a hidden control are
    // skipped for it.
    return o && !o->activeSelf();
}

/// Moves the pivot of `moved` onto the pivot of `marker`, both laid out on their canvases.
void placeAt(const rc::Handle<rc::TouchButton>& moved, rc::Object* marker) {
    rc::Object* o = objectOf(moved);
    if (!o || !marker) return;
    auto* rect = o->getComponent<rc::RectTransform>();
    auto* target = marker->getComponent<rc::RectTransform>();
    if (!rect || !target) return;
    const glm::vec4 from = rect->canvasRect();
    const glm::vec4 to = target->canvasRect();
    // The rectangle is used as x, y, width, height: x 100, width 200 and pivot 0.5 put the pivot
    // at 200. With the marker's pivot at 350, the anchored position grows by 150. Adding only the
    // difference lets the two have different anchors, and once the pivots coincide a repeated call
    // adds nothing.
    const glm::vec2 fromPivot = glm::vec2(from.x, from.y) + glm::vec2(from.z, from.w) * rect->pivot;
    const glm::vec2 toPivot = glm::vec2(to.x, to.y) + glm::vec2(to.z, to.w) * target->pivot;
    rect->anchoredPosition += toPivot - fromPivot;
}

} // namespace

// The dead angle becomes a reading through its sine, the share of gravity measured at that tilt.
// For 30 degrees that is 0.5: a reading of 0.4 gives 0, -0.75 gives 0.25 / 0.5 with the sign
// restored, so -0.5, and 1 gives 1.
float MobileButtons::tiltPastDeadZone(float x, float deadZoneDegrees) {
    // The limit of 89 degrees keeps the sine below 1, so the division in the next step never has a
    // zero divisor.
    const float dead = std::sin(std::clamp(deadZoneDegrees, 0.0f, 89.0f) * 3.14159265f / 180.0f);
    const float beyond = std::max(std::abs(x) - dead, 0.0f) / (1.0f - dead);
    return std::copysign(beyond, x);
}

// Returns null when no runtime is current or the scene has no such component. A failed search is
// not remembered, so the next call looks again.
MobileButtons* MobileButtons::Instance() {
    if (MobileButtons* shared = instance_.get()) return shared;
    rc::Runtime* runtime = rc::Runtime::current();
    if (!runtime) return nullptr;
    MobileButtons* found = runtime->scene().findComponent<MobileButtons>();
    if (found) instance_ = found->handleAs<MobileButtons>();
    return found;
}

void MobileButtons::onFirstRun() {
    if (MobileButtons* shared = Instance()) {
        // The cast crosses from the component to its input interface while sharing the same
        // ownership. The weak pointer means this handover does not keep the component alive.
        std::weak_ptr<rc::VehicleInputSource> source =
            std::dynamic_pointer_cast<rc::VehicleInputSource>(shared->shared_from_this());
        rc::ControlSettings::of(runtime()).setInputSource(rc::InputMode::Mobile, source);
    }
    startRoutine(findCar());
}

// Makes one attempt. If no controller is active when the wait ends, it leaves `car` and `carRB`
// empty, and then the speed buttons do nothing and `FeedVehicle` skips the drag and `addThrottle`
// steps.
rc::Routine MobileButtons::findCar() {
    co_await rc::WaitSeconds{kFindCarDelay};
    if (rc::VehicleController* found = rc::VehicleController::firstActive(scene())) {
        car = found->handleAs<rc::VehicleController>();
        if (rc::Rigidbody* body = found->rigidbody()) carRB = body->handleAs<rc::Rigidbody>();
    }
}

void MobileButtons::update() {
    // In other input modes the layout, the amounts and the record simply keep their last values.
    if (rc::ControlSettings::of(runtime()).inputMode != rc::InputMode::Mobile) return;
    layOutScheme();
    readControls();
    FeedVehicle();
}

void MobileButtons::layOutScheme() {
    const rc::ControlSettings& controls = rc::ControlSettings::of(runtime());
    rc::MobileControlScheme scheme = controls.mobileScheme;
    // Without a tilt sensor the tilt scheme keeps the steering buttons, so the player can still steer.
    if (scheme == rc::MobileControlScheme::Tilt && !runtime().device().hasAccelerometer())
        scheme = rc::MobileControlScheme::TouchButtons;
    switch (scheme) {
    case rc::MobileControlScheme::TouchButtons:
        gyroInput = 0.0f;
        show(steeringWheel, false);
        show(NOSButton, canUseNos);
        show(joystick, false);
        // A hidden left button marks the switch into this scheme, so the brake returns to its own
        // spot once, not every frame. The test has to come before the button is shown.
        if (hidden(leftButton)) {
            placeAt(brakeButton, objectOf(orgBrakeButtonPos));
            show(leftButton, true);
        }
        show(rightButton, true);
        break;
    case rc::MobileControlScheme::Tilt: {
        const float target =
            tiltPastDeadZone(runtime().device().accelerometer().x, controls.tiltDeadZoneDegrees) *
            controls.tiltSensitivity;
        // At 0.02 s a frame the share is 0.1, so a tilt of 1 is followed as 0.1, then 0.19. The
        // cap stops frames longer than 0.2 s from overshooting the target.
        const float share = std::min(kTiltFollow * runtime().time().deltaTime, 1.0f);
        gyroInput += (target - gyroInput) * share;
        // The left button is hidden in this scheme, so the brake takes over its place.
        placeAt(brakeButton, objectOf(leftButton));
        show(steeringWheel, false);
        show(NOSButton, canUseNos);
        show(joystick, false);
        show(leftButton, false);
        show(rightButton, false);
        break;
    }
    case rc::MobileControlScheme::SteeringWheel:
        gyroInput = 0.0f;
        if (hidden(steeringWheel)) {
            show(steeringWheel, true);
            placeAt(brakeButton, objectOf(orgBrakeButtonPos));
        }
        show(NOSButton, false);
        show(NOSButtonSteeringWheel, canUseNos);
        show(joystick, false);
        show(leftButton, false);
        show(rightButton, false);
        break;
    case rc::MobileControlScheme::Joystick:
        gyroInput = 0.0f;
        show(steeringWheel, false);
        show(NOSButton, canUseNos);
        if (hidden(joystick)) {
            show(joystick, true);
            placeAt(brakeButton, objectOf(orgBrakeButtonPos));
        }
        show(leftButton, false);
        show(rightButton, false);
        break;
    }
}

void MobileButtons::readControls() {
    // The two gas amounts are added without a limit, whereas the two boost buttons below are held
    // to 1 together.
    throttleInput = amountOf(gasButton) + amountOf(gradualGasButton);
    brakeInput = amountOf(brakeButton);
    leftInput = amountOf(leftButton);
    rightInput = amountOf(rightButton);
    handbrakeInput = amountOf(handbrakeButton);
    boostInput = std::clamp(amountOf(NOSButton) + amountOf(NOSButtonSteeringWheel), 0.0f, 1.0f);
    const rc::SteeringWheel* wheel = steeringWheel.get();
    steeringWheelInput = wheel ? wheel->value() : 0.0f;
    const rc::Joystick* stick = joystick.get();
    joystickInput = stick ? stick->horizontal() : 0.0f;
}

// A machine whose instance is gone counts as off, so with neither present the normal drags apply.
bool MobileButtons::workMode() {
    if (const drillingMachine* drill = drillingMachine::instance.get(); drill && drill->drillingdrag)
        return true;
    const chainRoller* roller = chainRoller::instance.get();
    return roller && roller->ChainRollerSpeed;
}

void MobileButtons::FeedVehicle() {
    rc::VehicleController* player = rc::VehicleController::activePlayer(scene());
    // Leaves before touching the record, so `inputs` keeps what was last mixed.
    if (!player) return;
    canUseNos = player->hasBoost();
    if (rc::Rigidbody* body = carRB.get()) {
        // Only `gasButton` drives the drag and `addThrottle`; `gradualGasButton` reaches the
        // throttle through `throttleInput` alone.
        if (amountOf(gasButton) > 0.0f) {
            addThrottle = 1.0f;
            body->setLinearDrag(workMode() ? kWorkDrag : kGasDrag);
        } else {
            rc::Object* gas = objectOf(gasButton);
            // While the gas button is out of sight, the body's drag is left as it is.
            if (gas && gas->activeInHierarchy()) body->setLinearDrag(workMode() ? kWorkDrag : kCoastDrag);
            if (addThrottle > 0.0f) addThrottle -= runtime().time().deltaTime;
        }
    }
    // Gas held at 1 gives 1 + 1 = 2. A quarter of a second after release about 0.75 is left, as
    // `addThrottle` fades by 1 per second. The reverse sign covers this fading part too.
    inputs.throttle = (addThrottle + throttleInput) * (reverseGear ? -1.0f : 1.0f);
    inputs.brake = brakeInput;
    // All steering sources add up, so left and right held equally cancel out.
    inputs.steer = (rightInput - leftInput) + steeringWheelInput + gyroInput + joystickInput;
    const float sensitivity = rc::ControlSettings::of(runtime()).steerSensitivity;
    // A sum of 0.8 at sensitivity 1.5 becomes 1.2 and is cut to 1; at exactly 1 the sum passes
    // through unlimited.
    if (sensitivity != 1.0f) inputs.steer = std::clamp(inputs.steer * sensitivity, -1.0f, 1.0f);
    inputs.handbrake = handbrakeInput;
    inputs.boost = boostInput;
}

// The asking vehicle is not looked at: any caller gets the record as last mixed, or its defaults
// before the first mix.
bool MobileButtons::readVehicleInput(const rc::VehicleController&, rc::VehicleInput& input) {
    input.throttle = inputs.throttle;
    input.brake = inputs.brake;
    input.steer = inputs.steer;
    input.handbrake = inputs.handbrake;
    input.boost = inputs.boost;
    return true;
}

// `index` must be 0 to 2, as it goes into the table unchecked. Index 1 sets 40 km/h, gives `X2`
// its clicked sprite and the other two their plain ones. Returning early without a vehicle keeps
// the pictures in step with the limit really set.
void MobileButtons::limitSpeed(int index) {
    rc::VehicleController* vehicle = car.get();
    if (!vehicle) return;
    vehicle->setTopSpeedKmh(kSpeedLimits[index]);
    if (rc::Image* img = X1.get()) img->sprite = index == 0 ? x1Clicked : x1;
    if (rc::Image* img = X2.get()) img->sprite = index == 1 ? x2Clicked : x2;
    if (rc::Image* img = X3.get()) img->sprite = index == 2 ? x3Clicked : x3;
}

void MobileButtons::X1Perssed() {
    limitSpeed(0);
}
void MobileButtons::X2Perssed() {
    limitSpeed(1);
}
void MobileButtons::X3Perssed() {
    limitSpeed(2);
}

// Ignores the scheme. In mobile mode the next layout sets the steering controls and `NOSButton`
// again, while the gas, brake, handbrake and gear buttons keep the state given here.
void MobileButtons::showAll(bool visible) {
    show(gasButton, visible);
    show(gradualGasButton, visible);
    show(brakeButton, visible);
    show(leftButton, visible);
    show(rightButton, visible);
    show(handbrakeButton, visible);
    show(NOSButton, visible);
    show(NOSButtonSteeringWheel, visible);
    show(steeringWheel, visible);
    show(gearButton, visible);
    show(joystick, visible);
}

void MobileButtons::DisableButtons() {
    showAll(false);
}
void MobileButtons::EnableButtons() {
    showAll(true);
}

// The strings are the names scene files bind to, so they must stay the same even if a member is
// renamed. State filled in at run time, such as `inputs`, `car` and `carRB`, is not listed.
void MobileButtons::describe(rc::TypeBuilder<MobileButtons>& t) {
    t.field("X1", &MobileButtons::X1);
    t.field("X2", &MobileButtons::X2);
    t.field("X3", &MobileButtons::X3);
    t.field("x1", &MobileButtons::x1);
    t.field("x1Clicked", &MobileButtons::x1Clicked);
    t.field("x2", &MobileButtons::x2);
    t.field("x2Clicked", &MobileButtons::x2Clicked);
    t.field("x3", &MobileButtons::x3);
    t.field("x3Clicked", &MobileButtons::x3Clicked);
    t.field("gasButton", &MobileButtons::gasButton);
    t.field("gradualGasButton", &MobileButtons::gradualGasButton);
    t.field("brakeButton", &MobileButtons::brakeButton);
    t.field("leftButton", &MobileButtons::leftButton);
    t.field("rightButton", &MobileButtons::rightButton);
    t.field("handbrakeButton", &MobileButtons::handbrakeButton);
    t.field("NOSButton", &MobileButtons::NOSButton);
    t.field("NOSButtonSteeringWheel", &MobileButtons::NOSButtonSteeringWheel);
    t.field("steeringWheel", &MobileButtons::steeringWheel);
    t.field("gearButton", &MobileButtons::gearButton);
    t.field("joystick", &MobileButtons::joystick);
    t.field("orgBrakeButtonPos", &MobileButtons::orgBrakeButtonPos);
    t.op("X1Perssed", &MobileButtons::X1Perssed);
    t.op("X2Perssed", &MobileButtons::X2Perssed);
    t.op("X3Perssed", &MobileButtons::X3Perssed);
    t.op("DisableButtons", &MobileButtons::DisableButtons);
    t.op("EnableButtons", &MobileButtons::EnableButtons);
}
