/*
 * Drives the on-screen controls as a player would and checks what reaches the vehicle. A rig
 * builds a ground, a player machine and a canvas of controls wired to one MobileButtons component;
 * the tests then hold buttons or drag the wheel and stick, step frames, and read the input record,
 * the body's drag, the top speed and which controls are shown. The component finds its car only
 * after 0.05 s, so tests that need the car call afterStartUp first. Settings belong to the runtime
 * and take effect on a stepped frame, not at the moment they are changed.
 */
#include "machines/MobileButtons.h"

#include "DrivenMachine.h"
#include "TaskStage.h"
#include "machines/chainRoller.h"
#include "machines/drillingMachine.h"
#include "platform/core/Runtime.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/ControlSettings.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using machinetest::makeObject;
using rc::MobileControlScheme;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// The gameplay controls on a 1280 × 720 canvas (every control at its own spot)
/// and a player machine on the ground. Frames of 10 ms.
struct ControlsRig {
    // Members are initialised in the order they are declared. The scene needs ctx, and control()
    // uses both scene and canvas, so those three must stay above the controls.
    RuntimeTestContext ctx{rc::RuntimeSettings{}, 0.01};
    rc::Scene& scene = ctx.scene();
    Object& ground = drivetest::makeGround(scene);
    Object& machine = drivetest::makeMachine(scene, "Machine", {0.0f, 0.4f, 0.0f});
    Object& canvas = makeObject(scene, "Canvas");
    // Created inactive so that the constructor can fill in all the handles before the component
    // starts to run.
    Object& feed = scene.createInactiveObject("MobileControls", &canvas);
    MobileButtons* mb = feed.addComponent<MobileButtons>();
    rc::TouchButton* gas = control<rc::TouchButton>("Gas", {1180, 100});
    rc::TouchButton* gradualGas = control<rc::TouchButton>("GradualGas", {1060, 100});
    rc::TouchButton* brake = control<rc::TouchButton>("Brake", {940, 100});
    rc::TouchButton* left = control<rc::TouchButton>("Left", {100, 100});
    rc::TouchButton* right = control<rc::TouchButton>("Right", {220, 100});
    rc::TouchButton* handbrake = control<rc::TouchButton>("Handbrake", {1180, 220});
    rc::TouchButton* nos = control<rc::TouchButton>("NOS", {1060, 220});
    rc::TouchButton* wheelNos = control<rc::TouchButton>("WheelNOS", {340, 220});
    rc::TouchButton* brakeHome = control<rc::TouchButton>("BrakeHome", {820, 100});
    rc::SteeringWheel* wheel = control<rc::SteeringWheel>("Wheel", {180, 160});
    rc::Joystick* stick = control<rc::Joystick>("Joystick", {180, 180});
    Object& gear = makeObject(scene, "Gear", &canvas);
    rc::Image* x1 = control<rc::Image>("X1", {500, 650});
    rc::Image* x2 = control<rc::Image>("X2", {600, 650});
    rc::Image* x3 = control<rc::Image>("X3", {700, 650});
    // A reference to this runtime's own settings, so what a test writes here is what the component
    // reads on the next frame.
    rc::ControlSettings& settings = rc::ControlSettings::of(ctx.runtime());

    ControlsRig() {
        ctx.runtime().device().setHasAccelerometer(true); // a phone, unless a test says otherwise
        canvas.addComponent<rc::Canvas>();
        brakeHome->object().setActive(false); // a marker only
        mb->gasButton = gas->handleAs<rc::TouchButton>();
        mb->gradualGasButton = gradualGas->handleAs<rc::TouchButton>();
        mb->brakeButton = brake->handleAs<rc::TouchButton>();
        mb->leftButton = left->handleAs<rc::TouchButton>();
        mb->rightButton = right->handleAs<rc::TouchButton>();
        mb->handbrakeButton = handbrake->handleAs<rc::TouchButton>();
        mb->NOSButton = nos->handleAs<rc::TouchButton>();
        mb->NOSButtonSteeringWheel = wheelNos->handleAs<rc::TouchButton>();
        mb->orgBrakeButtonPos = brakeHome->handleAs<rc::TouchButton>();
        mb->steeringWheel = wheel->handleAs<rc::SteeringWheel>();
        mb->joystick = stick->handleAs<rc::Joystick>();
        mb->gearButton = gear.handle();
        mb->X1 = x1->handleAs<rc::Image>();
        mb->X2 = x2->handleAs<rc::Image>();
        mb->X3 = x3->handleAs<rc::Image>();
        mb->x1 = "x1";
        mb->x1Clicked = "x1on";
        mb->x2 = "x2";
        mb->x2Clicked = "x2on";
        mb->x3 = "x3";
        mb->x3Clicked = "x3on";
        // A picture name that none of the buttons use, so a test can tell an untouched image from
        // one set to its normal or clicked picture.
        for (rc::Image* img : {x1, x2, x3})
            img->sprite = "start";
        // The machine goes live before the component that looks for it. The frame that follows
        // uses 0.01 s of the 0.05 s wait, so every test starts with the car not yet found.
        machine.setActive(true);
        feed.setActive(true);
        ctx.stepFrame();
    }

    // Both anchors sit at the same corner, so sizeDelta is the control's real size, 100 by 100,
    // and the given point is where it is placed. The steering test relies on these places when it
    // presses at canvas coordinates.
    template <class T> T* control(const std::string& name, glm::vec2 at) {
        Object& o = makeObject(scene, name, &canvas);
        auto* rect = o.addComponent<rc::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
        rect->anchoredPosition = at;
        rect->sizeDelta = {100.0f, 100.0f};
        return o.addComponent<T>();
    }
    // 0.1 s is twice the wait for the car, which leaves room for rounding in the frame times.
    void afterStartUp() { ctx.simulate(0.1); }
    rc::VehicleController& vehicle() { return drivetest::vehicleOf(machine); }
    rc::Rigidbody& body() { return drivetest::bodyOf(machine); }
    glm::vec2 placeOf(const rc::Component& c) const {
        return c.object().getComponent<rc::RectTransform>()->anchoredPosition;
    }
    // Steps one frame because the layout is changed during a frame. A test that must watch the
    // first frame of a scheme sets mobileScheme itself instead.
    void scheme(MobileControlScheme s) {
        settings.mobileScheme = s;
        ctx.stepFrame();
    }
};

TEST(MobileButtons, FindsTheCarAfterFiftyMillisecondsAndFeedsItsInputRecord) {
    ControlsRig rig;
    EXPECT_EQ(MobileButtons::Instance(), rig.mb);
    EXPECT_TRUE(rig.mb->car.empty());
    // With the constructor's frame this makes about 0.04 s, still short of 0.05; the next 0.03 s
    // brings it to about 0.07.
    rig.ctx.simulate(0.03);
    EXPECT_TRUE(rig.mb->car.empty()) << "not before 0.05 s";
    rig.ctx.simulate(0.03);
    EXPECT_EQ(rig.mb->car.get(), &rig.vehicle());
    EXPECT_EQ(rig.mb->carRB.get(), &rig.body());

    rig.gas->setHeld(true);
    drivetest::stepPhysics(rig.ctx);
    drivetest::stepPhysics(rig.ctx);
    // The held button gives 1 and addThrottle another 1. The second part needs the car: before it
    // is found the same press gives only 1.
    EXPECT_EQ(rig.mb->inputs.throttle, 2.0f) << "boost plus gas while held";
    EXPECT_EQ(rig.vehicle().input().throttle, 2.0f) << "the vehicle reads the record";
    const float z0 = rig.machine.transform().position().z;
    rig.ctx.simulate(1.0);
    EXPECT_GT(rig.machine.transform().position().z, z0 + 1.0f) << "and drives";
}

TEST(MobileButtons, ReleasingGasDropsTheThrottleToOneThenRunsTheBoostDownWithinASecond) {
    ControlsRig rig;
    rig.afterStartUp();
    rig.gas->setHeld(true);
    rig.ctx.simulate(0.2);
    ASSERT_EQ(rig.mb->inputs.throttle, 2.0f);
    rig.gas->setHeld(false);
    rig.ctx.stepFrame();
    const float dt = rig.ctx.time().deltaTime;
    // With 10 ms frames the first frame after release already takes one step off the boost: 1 -
    // 0.01 = 0.99.
    float expected = 1.0f - dt;
    EXPECT_FLOAT_EQ(rig.mb->inputs.throttle, expected) << "raw gas gone, boost still up";
    int frames = 1;
    // Repeats the component's own subtraction frame by frame, so that rounding builds up the same
    // way on both sides. It ends at the first value that is not above 0.
    while (expected > 0.0f) {
        rig.ctx.stepFrame();
        ++frames;
        expected -= dt;
        ASSERT_FLOAT_EQ(rig.mb->inputs.throttle, expected) << "frame " << frames;
    }
    // Exact arithmetic would take 100 frames; rounding may leave a tiny positive rest after them,
    // which costs one more.
    EXPECT_LE(frames, 101) << "within a second of 10 ms frames";
    EXPECT_GT(rig.mb->addThrottle, -dt) << "the last step leaves it at most a frame below 0";
    rig.ctx.simulate(0.5);
    // Compared with the last computed value and not with 0, because the final step is not clamped
    // and may end slightly below 0.
    EXPECT_EQ(rig.mb->inputs.throttle, expected) << "then it stays";
}

enum class Work { None, Drilling, Roller };

// One combination of gas button and work mode, with the linear drag expected one frame later.
struct DragCase {
    const char* name;
    Work work;
    bool gasHeld;
    bool gasShown;
    float drag;
};

std::ostream& operator<<(std::ostream& os, const DragCase& c) {
    return os << c.name;
}

class MobileButtonsDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(MobileButtonsDrag, TheDragFollowsGasAndWorkMode) {
    const DragCase& c = GetParam();
    ControlsRig rig;
    // The object stays inactive, so the test itself sets the static instance and the flag. Both
    // components exist in every case, but only the one named by the case is made the instance.
    Object& machines = rig.scene.createInactiveObject("WorkMachines");
    auto* drill = machines.addComponent<drillingMachine>();
    auto* roller = machines.addComponent<chainRoller>();
    if (c.work == Work::Drilling) {
        drillingMachine::instance = drill->handleAs<drillingMachine>();
        drill->drillingdrag = true;
    } else if (c.work == Work::Roller) {
        chainRoller::instance = roller->handleAs<chainRoller>();
        roller->ChainRollerSpeed = true;
    }
    rig.afterStartUp();
    // A value that no drag rule yields, so an untouched drag can be recognised. It has to be set
    // after start-up, because frames with the gas shown and released would overwrite it with 0.5.
    rig.body().setLinearDrag(0.123f);
    rig.gas->object().setActive(c.gasShown);
    rig.gas->setHeld(c.gasHeld);
    rig.ctx.stepFrame();
    EXPECT_FLOAT_EQ(rig.body().linearDrag(), c.drag);
}

// Three rules in order of strength: a hidden gas button leaves the drag alone, even in work mode;
// otherwise work mode gives 1.5 whether or not gas is held; otherwise held gas gives 0.01 and
// released gas 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, MobileButtonsDrag,
    ::testing::Values(DragCase{"GasHeld", Work::None, true, true, 0.01f},
                      DragCase{"GasReleased", Work::None, false, true, 0.5f},
                      DragCase{"DrillingWithGas", Work::Drilling, true, true, 1.5f},
                      DragCase{"DrillingWithoutGas", Work::Drilling, false, true, 1.5f},
                      DragCase{"RollerWithGas", Work::Roller, true, true, 1.5f},
                      DragCase{"RollerWithoutGas", Work::Roller, false, true, 1.5f},
                      DragCase{"HiddenGasKeepsTheDrag", Work::None, false, false, 0.123f},
                      DragCase{"HiddenGasInWorkModeKeepsTheDrag", Work::Drilling, false, false, 0.123f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MobileButtons, WorkModeEndsWithTheMachineThatSetIt) {
    ControlsRig rig;
    Object& m = rig.scene.createInactiveObject("Drill");
    auto* drill = m.addComponent<drillingMachine>();
    drillingMachine::instance = drill->handleAs<drillingMachine>();
    drill->drillingdrag = true;
    EXPECT_TRUE(MobileButtons::workMode());
    // drillingdrag is still true at this point, so work mode can end only because the machine
    // itself is gone.
    rig.scene.destroy(m);
    rig.ctx.stepFrame();
    EXPECT_FALSE(MobileButtons::workMode());
}

TEST(MobileButtons, NoDragAndNoBoostBeforeTheCarIsFound) {
    ControlsRig rig;
    rig.body().setLinearDrag(0.123f);
    rig.gas->setHeld(true);
    // Only the second frame of the rig, about 0.02 s in, so the car is still unknown. The drag
    // keeps its value and the throttle lacks the extra 1 from the boost.
    rig.ctx.stepFrame();
    EXPECT_EQ(rig.body().linearDrag(), 0.123f);
    EXPECT_EQ(rig.mb->inputs.throttle, 1.0f) << "raw gas only";
}

TEST(MobileButtons, SpeedLimitButtonsSetTheTopSpeedAndPicturesOnlyOnceTheCarIsFound) {
    ControlsRig rig;
    const float before = rig.vehicle().topSpeedKmh();
    // Pressed before the car is found, the button must change neither the speed nor any picture,
    // so the display cannot show a limit that is not in force.
    rig.mb->X1Perssed();
    EXPECT_EQ(rig.vehicle().topSpeedKmh(), before);
    for (rc::Image* img : {rig.x1, rig.x2, rig.x3})
        EXPECT_EQ(img->sprite, "start");

    rig.afterStartUp();
    struct Row {
        void (MobileButtons::*op)();
        float kmh;
        const char *p1, *p2, *p3;
    };
    // The order 1, 3, 2 makes each later press put out the picture lit by the one before it, as
    // well as light its own.
    const Row rows[] = {{&MobileButtons::X1Perssed, 30.0f, "x1on", "x2", "x3"},
                        {&MobileButtons::X3Perssed, 50.0f, "x1", "x2", "x3on"},
                        {&MobileButtons::X2Perssed, 40.0f, "x1", "x2on", "x3"}};
    for (const Row& r : rows) {
        (rig.mb->*r.op)();
        EXPECT_EQ(rig.vehicle().topSpeedKmh(), r.kmh);
        EXPECT_EQ(rig.x1->sprite, r.p1);
        EXPECT_EQ(rig.x2->sprite, r.p2);
        EXPECT_EQ(rig.x3->sprite, r.p3);
    }
}

// The layout expected for one scheme. nos and wheelNos say which boost button the scheme would
// show; the test combines them with whether the vehicle has boost at all.
struct SchemeCase {
    const char* name;
    MobileControlScheme scheme;
    bool wheel, nos, wheelNos, stick, leftRight;
    const char* brakeAt; ///< "home", "left"
};

std::ostream& operator<<(std::ostream& os, const SchemeCase& c) {
    return os << c.name;
}

class MobileButtonsScheme : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(MobileButtonsScheme, ShowsTheSchemesControlsAndMovesTheBrake) {
    const SchemeCase& c = GetParam();
    // Each pass builds a new rig, so the layout left by the boosted vehicle cannot carry over to
    // the one without boost.
    for (bool boost : {true, false}) {
        ControlsRig rig;
        rig.vehicle().setHasBoost(boost);
        // Starts hidden, so the steering wheel scheme passes only if it actively switches this
        // button on.
        rig.wheelNos->object().setActive(false);
        rig.afterStartUp();
        // From tilt, where the left button is hidden and the brake took its place.
        rig.scheme(MobileControlScheme::Tilt);
        ASSERT_EQ(rig.placeOf(*rig.brake), rig.placeOf(*rig.left));
        // For the tilt case this sets the same scheme again, and the brake must stay in the left
        // button's place.
        rig.scheme(c.scheme);
        rig.ctx.stepFrame();
        EXPECT_EQ(rig.mb->canUseNos, boost);
        EXPECT_EQ(rig.wheel->object().activeSelf(), c.wheel);
        EXPECT_EQ(rig.nos->object().activeSelf(), c.nos && boost) << "boost " << boost;
        EXPECT_EQ(rig.wheelNos->object().activeSelf(), c.wheelNos && boost) << "boost " << boost;
        EXPECT_EQ(rig.stick->object().activeSelf(), c.stick);
        EXPECT_EQ(rig.left->object().activeSelf(), c.leftRight);
        EXPECT_EQ(rig.right->object().activeSelf(), c.leftRight);
        const rc::Component& at = std::string(c.brakeAt) == "home"
                                      ? static_cast<rc::Component&>(*rig.brakeHome)
                                      : static_cast<rc::Component&>(*rig.left);
        // A hidden control keeps its RectTransform, so the left button and the marker can still be
        // asked for their places.
        EXPECT_EQ(rig.placeOf(*rig.brake), rig.placeOf(at));
        EXPECT_TRUE(rig.gas->object().activeSelf());
    }
}

// The flags read wheel, nos, wheelNos, stick, leftRight. The steering wheel row, for example,
// shows the wheel with its own boost button in place of the usual one, hides the stick and both
// arrows, and has the brake at home.
INSTANTIATE_TEST_SUITE_P(Schemes, MobileButtonsScheme,
                         ::testing::Values(SchemeCase{"TouchButtons", MobileControlScheme::TouchButtons,
                                                      false, true, false, false, true, "home"},
                                           SchemeCase{"Tilt", MobileControlScheme::Tilt, false, true, false,
                                                      false, false, "left"},
                                           SchemeCase{"SteeringWheel", MobileControlScheme::SteeringWheel,
                                                      true, false, true, false, false, "home"},
                                           SchemeCase{"Joystick", MobileControlScheme::Joystick, false, true,
                                                      false, true, false, "home"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MobileButtons, TheBrakeMovesHomeOnlyWhenTheWheelOrStickAppears) {
    ControlsRig rig;
    rig.afterStartUp();
    rig.scheme(MobileControlScheme::SteeringWheel);
    const glm::vec2 elsewhere{640.0f, 400.0f};
    // The brake is moved by hand to a spot no scheme uses. If the component placed it on every
    // frame rather than only when the wheel or stick appears, the next three frames would pull it
    // back.
    rig.brake->object().getComponent<rc::RectTransform>()->anchoredPosition = elsewhere;
    rig.ctx.stepFrames(3);
    EXPECT_EQ(rig.placeOf(*rig.brake), elsewhere) << "the wheel was already shown";
    rig.scheme(MobileControlScheme::Joystick);
    EXPECT_EQ(rig.placeOf(*rig.brake), rig.placeOf(*rig.brakeHome));
}

struct SteerCase {
    const char* name;
    MobileControlScheme scheme;
    float steer;
};

std::ostream& operator<<(std::ostream& os, const SteerCase& c) {
    return os << c.name;
}

class MobileButtonsSteer : public ::testing::TestWithParam<SteerCase> {};

TEST_P(MobileButtonsSteer, SteeringSumsTheControlsOfTheScheme) {
    const SteerCase& c = GetParam();
    ControlsRig rig;
    rig.afterStartUp();
    rig.scheme(c.scheme);
    // All the controls are worked at once, so a scheme that also read a control of another would
    // miss its expected value. The left button is pressed and let go, and must leave nothing
    // behind: 1 - 0 = 1.
    rig.right->setHeld(true);
    rig.left->setHeld(true);
    rig.left->setHeld(false);
    // From 80 above the centre to 80 right of it is 90 degrees, and full lock is 270, which gives
    // 90 / 270, about 0.33. The stick uses another pointer id, like a second finger; moving 25 of
    // its 50 to the left gives -0.5.
    rig.wheel->pointerDown(1, {180.0f, 240.0f}); // above the wheel's centre (180, 160)
    rig.wheel->pointerDrag(1, {260.0f, 160.0f}); // a quarter turn clockwise
    rig.stick->pointerDown(2, {180.0f, 180.0f}); // the stick's centre; its reach is 50
    rig.stick->pointerDrag(2, {155.0f, 180.0f}); // half left
    rig.ctx.stepFrame();
    EXPECT_FLOAT_EQ(rig.mb->inputs.steer, c.steer);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, MobileButtonsSteer,
    ::testing::Values(SteerCase{"TouchButtonsUseRightMinusLeft", MobileControlScheme::TouchButtons, 1.0f},
                      SteerCase{"WheelUsesTheWheel", MobileControlScheme::SteeringWheel, 90.0f / 270.0f},
                      SteerCase{"JoystickUsesTheStick", MobileControlScheme::Joystick, -0.5f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MobileButtons, TiltSteersByTheSmoothedAccelerometer) {
    ControlsRig rig;
    rig.afterStartUp();
    rig.settings.tiltSensitivity = 2.0f;
    rig.ctx.runtime().device().setAccelerometer({0.25f, -1.0f, 0.0f});
    // Set directly and not through scheme(), which would step a frame before the loop and leave
    // expected one smoothing step behind.
    rig.settings.mobileScheme = MobileControlScheme::Tilt;
    float expected = 0.0f;
    for (int i = 0; i < 5; ++i) {
        rig.ctx.stepFrame();
        // The target is 0.25 tilt times sensitivity 2, so 0.5. Each 10 ms frame closes 5 * 0.01 =
        // 5% of the gap: 0.025 after the first frame, 0.04875 after the second. The min keeps a
        // long frame from overshooting the target.
        expected += (0.5f - expected) * std::min(5.0f * rig.ctx.time().deltaTime, 1.0f);
        EXPECT_FLOAT_EQ(rig.mb->gyroInput, expected);
        EXPECT_FLOAT_EQ(rig.mb->inputs.steer, expected);
    }
    // Leaving the tilt scheme clears the smoothed value at once, so no old tilt is left over for
    // the next time it is chosen.
    rig.scheme(MobileControlScheme::TouchButtons);
    EXPECT_EQ(rig.mb->gyroInput, 0.0f);
}

TEST(MobileButtons, RecordTakesBrakeHandbrakeAndTheClampedBoost) {
    ControlsRig rig;
    rig.vehicle().setHasBoost(true);
    rig.afterStartUp();
    // Values set by the test, so that an overwrite by the component would show in the checks
    // below.
    rig.vehicle().input().gear = 3;
    rig.vehicle().input().clutch = 0.5f;
    rig.brake->setHeld(true);
    rig.handbrake->setHeld(true);
    rig.nos->setHeld(true);
    rig.wheelNos->setHeld(true);
    rig.ctx.stepFrame();
    drivetest::stepPhysics(rig.ctx);
    EXPECT_EQ(rig.mb->inputs.brake, 1.0f);
    EXPECT_EQ(rig.mb->inputs.handbrake, 1.0f);
    EXPECT_EQ(rig.mb->inputs.boost, 1.0f) << "two boost buttons still make 1";
    EXPECT_EQ(rig.vehicle().input().gear, 3) << "gear and clutch are not written";
    EXPECT_EQ(rig.vehicle().input().clutch, 0.5f);
}

TEST(MobileButtons, OutsideMobileModeAndWithoutAPlayerVehicleNothingChanges) {
    ControlsRig rig;
    rig.afterStartUp();
    // Outside mobile mode the component neither lays out the new scheme nor reads the held gas
    // button.
    rig.settings.inputMode = rc::InputMode::KeyboardGamepad;
    rig.settings.mobileScheme = MobileControlScheme::SteeringWheel;
    rig.gas->setHeld(true);
    rig.ctx.stepFrames(3);
    EXPECT_FALSE(rig.wheel->object().activeSelf()) << "no layout";
    EXPECT_EQ(rig.mb->inputs.throttle, 0.0f);

    rig.settings.inputMode = rc::InputMode::Mobile;
    rig.ctx.stepFrame();
    ASSERT_EQ(rig.mb->inputs.throttle, 2.0f);
    // With a player vehicle, three frames after release would have brought the throttle to 1 -
    // 0.03 = 0.97. It stays at 2 because the record is no longer written.
    rig.vehicle().setIsPlayer(false);
    rig.gas->setHeld(false);
    rig.ctx.stepFrames(3);
    EXPECT_EQ(rig.mb->inputs.throttle, 2.0f) << "the record keeps last frame's values";
}

TEST(MobileButtons, DisableAndEnableHideAndShowEveryDrivingControl) {
    ControlsRig rig;
    // Called before the car is found, so neither call depends on it. No frame is stepped before
    // the checks, because the layout would then hide the wheel or the stick again: no scheme shows
    // both.
    rig.mb->DisableButtons();
    for (rc::Component* c :
         std::initializer_list<rc::Component*>{rig.gas, rig.gradualGas, rig.brake, rig.left, rig.right,
                                               rig.handbrake, rig.nos, rig.wheelNos, rig.wheel, rig.stick})
        EXPECT_FALSE(c->object().activeSelf()) << c->object().name();
    EXPECT_FALSE(rig.gear.activeSelf());
    rig.mb->EnableButtons();
    for (rc::Component* c : std::initializer_list<rc::Component*>{rig.gas, rig.brake, rig.wheel, rig.stick})
        EXPECT_TRUE(c->object().activeSelf()) << c->object().name();
    EXPECT_TRUE(rig.gear.activeSelf());
}

} // namespace

TEST(MobileButtons, ThePlayersTiltDeadZoneAndSteeringSensitivityShapeTheSteering) {
    struct Case {
        const char* what;
        float tiltX, deadZoneDegrees, sensitivity, steer; // steer after the tilt has settled
    };
    // The accelerometer's x is the sine of the tilt angle, so a dead zone in degrees is compared
    // as a sine: 10 degrees is about 0.174, and a tilt of 0.15 falls inside it.
    const float dead10 = std::sin(10.0f * 3.14159265f / 180.0f);
    // Past the dead zone the rest is stretched back to the full range, so steering starts from 0
    // at its edge and still reaches 1. For -0.5 that is -(0.5 - 0.174) / (1 - 0.174), about
    // -0.395. Sensitivity multiplies and the result is clamped: 0.8 * 2 = 1.6 becomes 1.
    const Case cases[] = {
        {"no dead zone, as tilted", 0.25f, 0.0f, 1.0f, 0.25f},
        {"a tilt within the dead zone steers nothing", 0.15f, 10.0f, 1.0f, 0.0f},
        {"past the dead zone, rescaled", -0.5f, 10.0f, 1.0f, -(0.5f - dead10) / (1.0f - dead10)},
        {"full tilt still gives full steering", 1.0f, 10.0f, 1.0f, 1.0f},
        {"sensitivity scales", 0.25f, 0.0f, 2.0f, 0.5f},
        {"and is kept within full lock", 0.8f, 0.0f, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        ControlsRig rig;
        rig.afterStartUp();
        rig.settings.tiltDeadZoneDegrees = c.deadZoneDegrees;
        rig.settings.steerSensitivity = c.sensitivity;
        rig.ctx.runtime().device().setAccelerometer({c.tiltX, -1.0f, 0.0f});
        rig.scheme(MobileControlScheme::Tilt);
        // 300 frames that each close 5% of the gap leave less than a millionth of it, far within
        // the tolerance of 1e-4.
        rig.ctx.simulate(3.0);
        EXPECT_NEAR(rig.mb->inputs.steer, c.steer, 1e-4f) << c.what;
    }
}

TEST(MobileButtons, WithoutATiltSensorTheTiltSchemeKeepsTheSteeringButtons) {
    ControlsRig rig;
    // Undoes the constructor's setting before the tilt scheme is chosen.
    rig.ctx.runtime().device().setHasAccelerometer(false); // a desktop
    rig.afterStartUp();
    rig.scheme(MobileControlScheme::Tilt);
    EXPECT_TRUE(rig.left->object().activeSelf());
    EXPECT_TRUE(rig.right->object().activeSelf());
    // The buttons must also steer under this scheme, not merely stay visible; otherwise a device
    // without the sensor could not be steered at all.
    rig.right->setHeld(true);
    rig.ctx.stepFrame();
    EXPECT_FLOAT_EQ(rig.mb->inputs.steer, 1.0f);
}
