// MobileButtons: the touch driving controls' input feed — turns the on-screen
// gas, brake, left, right, handbrake and boost buttons, the steering wheel, the
// joystick and the device tilt into the vehicle input record, in mobile input
// mode only.
//
// - first run: registers the shared instance as the mobile input source of the
//   runtime's ControlSettings (the player vehicle reads `inputs` every physics
//   step), then a routine: 0.05 s later `car` is the first active vehicle
//   controller of the scene and `carRB` its body (found once).
// - every frame, in mobile mode: (1) the controls of the chosen scheme are shown
//   and the others hidden, the brake button moved for the scheme, the tilt
//   smoothed into `gyroInput`; (2) the raw amounts are read (a missing control
//   reads 0); (3) `FeedVehicle`: with an active player vehicle, `canUseNos`
//   follows its boost flag; with `carRB`, gas held sets `addThrottle` to 1 and
//   the linear drag to 0.01 (1.5 in work mode), gas released with the gas
//   button shown sets the drag to 0.5 (1.5 in work mode) and runs `addThrottle`
//   down by the frame time; then the record gets throttle = `addThrottle` +
//   gas (up to 2), brake, steer = right − left + wheel + tilt + joystick,
//   handbrake and boost (clutch and gear untouched); with `reverseGear` in
//   (the gear button) the throttle is given backwards.
//   Work mode: the drilling machine's `drillingdrag` (tested first) or the chain
//   roller's `ChainRollerSpeed`, on their live class-wide instances.
// - the player's control settings: the tilt passes the tilt dead zone first;
//   the steering is scaled by the steering sensitivity (within -1..1 when it
//   is not 1); on a device without a tilt sensor the tilt scheme lays out as
//   the touch buttons, so the buttons (and keys and gamepad) still steer.
// - `X1Perssed` / `X2Perssed` / `X3Perssed`: top speed 30 / 40 / 50 km/h and the
//   matching pictures; nothing before `car` is found.
// - `DisableButtons` / `EnableButtons`: hide / show every driving control there is.
//
// Scene contract (fields): "X1", "X2", "X3" (Image), "x1", "x1Clicked", "x2",
// "x2Clicked", "x3", "x3Clicked" (sprite names), "gasButton",
// "gradualGasButton", "brakeButton", "leftButton", "rightButton",
// "handbrakeButton", "NOSButton", "NOSButtonSteeringWheel", "orgBrakeButtonPos"
// (TouchButton), "steeringWheel" (SteeringWheel), "gearButton" (object),
// "joystick" (Joystick). Bindable ops: "X1Perssed", "X2Perssed", "X3Perssed",
// "DisableButtons", "EnableButtons".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/vehicle/VehicleInput.h"

#include <string>

namespace rc {
class Image;
class Joystick;
class Object;
class Rigidbody;
class SteeringWheel;
class TouchButton;
template <class T> class TypeBuilder;
} // namespace rc

class MobileButtons : public rc::Component, public rc::VehicleInputSource {
  public:
    static constexpr float kFindCarDelay = 0.05f;                   ///< game seconds
    static constexpr float kWorkDrag = 1.5f;                        ///< 1/s
    static constexpr float kGasDrag = 0.01f;                        ///< 1/s
    static constexpr float kCoastDrag = 0.5f;                       ///< 1/s
    static constexpr float kTiltFollow = 5.0f;                      ///< share of the way per second
    static constexpr float kSpeedLimits[3] = {30.0f, 40.0f, 50.0f}; ///< km/h

    rc::Handle<rc::Image> X1;
    rc::Handle<rc::Image> X2;
    rc::Handle<rc::Image> X3;
    std::string x1, x1Clicked, x2, x2Clicked, x3, x3Clicked;
    rc::Handle<rc::TouchButton> gasButton;
    rc::Handle<rc::TouchButton> gradualGasButton;
    rc::Handle<rc::TouchButton> brakeButton;
    rc::Handle<rc::TouchButton> leftButton;
    rc::Handle<rc::TouchButton> rightButton;
    rc::Handle<rc::TouchButton> handbrakeButton;
    rc::Handle<rc::TouchButton> NOSButton;
    rc::Handle<rc::TouchButton> NOSButtonSteeringWheel;
    rc::Handle<rc::SteeringWheel> steeringWheel;
    rc::Handle<rc::Object> gearButton;
    rc::Handle<rc::Joystick> joystick;
    rc::VehicleInput inputs;
    rc::Handle<rc::Rigidbody> carRB;
    rc::Handle<rc::VehicleController> car;
    float throttleInput = 0.0f;
    float brakeInput = 0.0f;
    float leftInput = 0.0f;
    float rightInput = 0.0f;
    float steeringWheelInput = 0.0f;
    float handbrakeInput = 0.0f;
    float boostInput = 1.0f;
    float gyroInput = 0.0f;
    float joystickInput = 0.0f;
    bool canUseNos = false;
    rc::Handle<rc::TouchButton> orgBrakeButtonPos;
    float addThrottle = 0.0f;
    /// The reverse gear of the gear button: gas (and its held boost) drives backwards.
    bool reverseGear = false;

    /// The shared component: the one registered, else the first in the current scene (then registered).
    static MobileButtons* Instance();

    void onFirstRun() override;
    void update() override;

    void X1Perssed();
    void X2Perssed();
    void X3Perssed();
    void DisableButtons();
    void EnableButtons();
    void FeedVehicle();

    /// A tilt reading (accelerometer x, g) past the dead zone, rescaled so that full tilt still gives 1.
    static float tiltPastDeadZone(float x, float deadZoneDegrees);
    /// Whether the drilling machine's or the chain roller's work mode is on.
    static bool workMode();

    // VehicleInputSource: hands `inputs` (without clutch and gear) to the player vehicle.
    bool readVehicleInput(const rc::VehicleController& vehicle, rc::VehicleInput& input) override;

    static void describe(rc::TypeBuilder<MobileButtons>& t);

  private:
    static rc::Handle<MobileButtons> instance_;

    rc::Routine findCar();
    void layOutScheme();
    void readControls();
    void limitSpeed(int index);
    void showAll(bool show);
};
