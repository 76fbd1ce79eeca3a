/*
 * Drives the on-screen touch controls with pointer presses, drags, key holds and frame steps, and
 * checks the values they report. makeControl places each control on a known rectangle, so pointer
 * positions can be written as offsets from kCentre. A change that depends on time, such as a
 * button's ramp or the wheel's return, moves on only with stepFrame, while presses, releases and
 * hiding show at once. The axis buttons are read through the runtime's shared InputAxes, and the
 * last test builds the controls from scene text.
 */
#include "platform/ui/TouchControls.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace rc;
using namespace rc::test;

namespace {

/// A control of type T on a 200×200 rectangle centred at (300, 300) of a 1280×720 canvas.
template <class T> T& makeControl(RuntimeTestContext& ctx, const std::string& name = "Control") {
    // A second control in the same test shares the canvas made for the first.
    Object* canvas = ctx.scene().findObject("Canvas");
    if (!canvas) {
        canvas = &ctx.scene().createObject("Canvas");
        canvas->addComponent<Canvas>();
    }
    Object& o = ctx.scene().createObject(name, canvas);
    auto* rect = o.addComponent<RectTransform>();
    // With both anchors on the canvas corner, anchoredPosition is a plain canvas point, and the
    // rectangle covers 200 to 400 on both axes.
    rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
    rect->anchoredPosition = {300.0f, 300.0f};
    rect->sizeDelta = {200.0f, 200.0f};
    return *o.addComponent<T>();
}

const glm::vec2 kCentre{300.0f, 300.0f};

} // namespace

// --- TouchButton

TEST(TouchButton, ReadsOneWhileAnyPointerHoldsItAndZeroAfterTheLast) {
    RuntimeTestContext ctx;
    auto& b = makeControl<TouchButton>(ctx);
    b.pointerDown(1, kCentre);
    EXPECT_EQ(b.amount(), 1.0f);
    b.pointerDown(2, kCentre);
    // Pointer 2 still holds the button, so lifting pointer 1 changes nothing.
    b.pointerUp(1);
    ctx.stepFrame();
    EXPECT_TRUE(b.held());
    EXPECT_EQ(b.amount(), 1.0f);
    // Holds go by pointer id. A bare count of presses would drop to zero here and let go of the
    // button under pointer 2.
    b.pointerUp(7); // never went down here
    EXPECT_TRUE(b.held());
    b.pointerUp(2);
    EXPECT_FALSE(b.held());
    EXPECT_EQ(b.amount(), 0.0f);
}

TEST(TouchButton, KeyCodeAndPointerHoldIndependently) {
    RuntimeTestContext ctx;
    auto& b = makeControl<TouchButton>(ctx);
    // The key and setHeld are two separate holds, and the button reads 1 until both are gone.
    b.onKeyHeld(true);
    b.setHeld(true);
    b.onKeyHeld(false);
    EXPECT_EQ(b.amount(), 1.0f);
    b.setHeld(false);
    EXPECT_EQ(b.amount(), 0.0f);
}

TEST(TouchButton, RampsOverItsPressAndReleaseTimes) {
    // Frames last 0.1 s, so a press of 0.5 s climbs by 0.2 a frame and a release of 1 s falls by
    // 0.1 a frame.
    RuntimeTestContext ctx(RuntimeSettings{}, 0.1);
    auto& b = makeControl<TouchButton>(ctx);
    b.pressSeconds = 0.5f;
    b.releaseSeconds = 1.0f;
    b.setHeld(true);
    // No frame has passed since the press, so the ramp has not begun.
    EXPECT_EQ(b.amount(), 0.0f);
    // Five frames reach 1; the sixth shows that the ramp stops there.
    const float rising[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float expected : rising) {
        ctx.stepFrame();
        EXPECT_NEAR(b.amount(), expected, 1e-5f);
    }
    b.setHeld(false);
    // Three frames take 3 × 0.1 off the full amount, which leaves 0.7.
    ctx.stepFrames(3);
    EXPECT_NEAR(b.amount(), 0.7f, 1e-5f);
    // Seven frames would be enough for the rest. The eighth shows that the amount stops at zero
    // and does not go negative.
    ctx.stepFrames(8);
    EXPECT_EQ(b.amount(), 0.0f);
}

TEST(TouchButton, HidingOrLockingItLetsGoAndRefusesPresses) {
    RuntimeTestContext ctx;
    auto& b = makeControl<TouchButton>(ctx);
    b.pointerDown(1, kCentre);
    // Hiding lets go inside setActive itself; no frame is needed.
    b.object().setActive(false);
    EXPECT_FALSE(b.held());
    EXPECT_EQ(b.amount(), 0.0f);
    b.pointerDown(2, kCentre);
    EXPECT_FALSE(b.held());
    b.object().setActive(true);
    // The button is visible again here, so interactable alone has to refuse the next press.
    b.interactable = false;
    EXPECT_FALSE(b.acceptsPointers());
    b.pointerDown(3, kCentre);
    EXPECT_EQ(b.amount(), 0.0f);
}

TEST(TouchButton, PointerTargetEventsWorkLikeThePointerApi) {
    RuntimeTestContext ctx;
    auto& b = makeControl<TouchButton>(ctx);
    // The calls go through the PointerTarget interface, with the id and the position packed in the
    // event.
    PointerTarget& target = b;
    PointerEvent e;
    e.pointerId = 4;
    e.position = kCentre;
    target.onPointerDown(e);
    e.position = {900.0f, 600.0f}; // dragged off the button: still held
    target.onPointerDrag(e);
    EXPECT_EQ(b.amount(), 1.0f);
    target.onPointerUp(e);
    EXPECT_EQ(b.amount(), 0.0f);
}

// --- SteeringWheel

struct WheelDrag {
    const char* name;
    std::vector<glm::vec2> path; ///< offsets from the centre; the first goes down
    float angle;                 ///< degrees, clockwise positive
};

// GoogleTest prints the parameter through this operator, so a failure shows the drag's name and
// not its raw bytes.
std::ostream& operator<<(std::ostream& os, const WheelDrag& c) {
    return os << c.name;
}

class SteeringWheelDrag : public ::testing::TestWithParam<WheelDrag> {};

// The press only sets the direction to measure from, and each drag point then adds the turn since
// the point before it. A path must therefore go around in steps of less than half a turn, or its
// direction would be ambiguous.
TEST_P(SteeringWheelDrag, TurnsByTheAngleDraggedAroundItsCentre) {
    RuntimeTestContext ctx;
    auto& w = makeControl<SteeringWheel>(ctx);
    const WheelDrag& d = GetParam();
    w.pointerDown(1, kCentre + d.path.front());
    for (size_t i = 1; i < d.path.size(); ++i)
        w.pointerDrag(1, kCentre + d.path[i]);
    EXPECT_NEAR(w.angle(), d.angle, 1e-3f);
    // The value is the angle as a share of the full lock, so it runs from -1 to 1.
    EXPECT_NEAR(w.value(), d.angle / w.maximumSteeringAngle, 1e-5f);
}

// The full-lock path makes five clockwise quarter turns, 450° in all, and is held at 270°. The
// seam path turns by twice atan(10/80), about 14.25° counter-clockwise; taking the plain
// difference of the two atan2 angles would give nearly a full turn the other way. The last path
// ends 5 units from the centre, where a tiny move would swing the direction widely, so it adds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Drags, SteeringWheelDrag,
    ::testing::Values(
        WheelDrag{"QuarterClockwise", {{0, 80}, {80, 0}}, 90.0f},
        WheelDrag{"QuarterCounterClockwise", {{0, 80}, {-80, 0}}, -90.0f},
        // across the ±180° seam of atan2: left side, from above to below
        WheelDrag{"AcrossTheSeam", {{-80, 10}, {-80, -10}}, -2.0f * glm::degrees(std::atan(10.0f / 80.0f))},
        WheelDrag{"ClampedAtFullLock", {{0, 80}, {80, 0}, {0, -80}, {-80, 0}, {0, 80}, {80, 0}}, 270.0f},
        WheelDrag{"NearTheCentreIsIgnored", {{0, 80}, {5, 0}}, 0.0f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SteeringWheel, ReturnsToZeroAtItsSpeedWhenReleased) {
    RuntimeTestContext ctx(RuntimeSettings{}, 0.1);
    auto& w = makeControl<SteeringWheel>(ctx);
    // At 450° a second and 0.1 s a frame the wheel comes back by 45° a frame: 90, 45, 0.
    w.returnSpeed = 450.0f;
    w.pointerDown(1, kCentre + glm::vec2(0, 80));
    w.pointerDrag(1, kCentre + glm::vec2(80, 0));
    ctx.stepFrames(3);
    EXPECT_NEAR(w.angle(), 90.0f, 1e-3f) << "held: stays";
    w.pointerUp(1);
    ctx.stepFrame();
    EXPECT_NEAR(w.angle(), 45.0f, 1e-3f);
    ctx.stepFrame();
    // The return ends on exactly zero, and the frame after it shows that the wheel does not swing
    // past.
    EXPECT_EQ(w.angle(), 0.0f);
    ctx.stepFrame();
    EXPECT_EQ(w.angle(), 0.0f);
}

TEST(SteeringWheel, OnlyTheFirstPointerTurnsItAndHidingCentresIt) {
    RuntimeTestContext ctx;
    auto& w = makeControl<SteeringWheel>(ctx);
    w.pointerDown(1, kCentre + glm::vec2(0, 80));
    // Pointer 1 owns the wheel until it lifts. The drag and release of pointer 2 neither turn the
    // wheel nor free it.
    w.pointerDown(2, kCentre + glm::vec2(80, 0));
    w.pointerDrag(2, kCentre + glm::vec2(0, -80));
    EXPECT_EQ(w.angle(), 0.0f);
    w.pointerUp(2);
    EXPECT_TRUE(w.held());
    w.pointerDrag(1, kCentre + glm::vec2(80, 0));
    EXPECT_NEAR(w.angle(), 90.0f, 1e-3f);
    // Hiding centres the wheel at once, without the gradual return of a normal release.
    w.object().setActive(false);
    EXPECT_FALSE(w.held());
    EXPECT_EQ(w.value(), 0.0f);
}

// --- Joystick

struct StickCase {
    // The name also becomes the last part of the generated test's name, so it has to be unique and
    // made of letters, digits or underscores.
    const char* name;
    // Offset from the centre in canvas units, y up.
    glm::vec2 offset;
    // Expected horizontal and vertical amounts, each from -1 to 1.
    glm::vec2 amount;
};

std::ostream& operator<<(std::ostream& os, const StickCase& c) {
    return os << c.name;
}

class JoystickDrag : public ::testing::TestWithParam<StickCase> {};

TEST_P(JoystickDrag, ReportsTheDragOverItsRange) {
    RuntimeTestContext ctx;
    auto& j = makeControl<Joystick>(ctx); // range 0: half of 200
    j.pointerDown(1, kCentre);
    j.pointerDrag(1, kCentre + GetParam().offset);
    EXPECT_NEAR(j.horizontal(), GetParam().amount.x, 1e-5f);
    EXPECT_NEAR(j.vertical(), GetParam().amount.y, 1e-5f);
}

// With a range of 100, a drag of 50 reads 0.5. The drag to (300, 400) is 500 long and is cut to
// length 1 with its direction kept, giving (0.6, 0.8); clamping each axis alone would give (1, 1).
// The drag to (6, 6) is about 8.5 long, under a tenth of the range, and reads as zero.
INSTANTIATE_TEST_SUITE_P(Drags, JoystickDrag,
                         ::testing::Values(StickCase{"HalfRight", {50, 0}, {0.5f, 0}},
                                           StickCase{"FullLeft", {-100, 0}, {-1, 0}},
                                           StickCase{"BeyondTheRimIsClamped", {300, 400}, {0.6f, 0.8f}},
                                           StickCase{"InsideTheDeadZone", {6, 6}, {0, 0}},
                                           StickCase{"Up", {0, 25}, {0, 0.25f}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Joystick, ReleaseAndHidingCentreIt) {
    RuntimeTestContext ctx;
    auto& j = makeControl<Joystick>(ctx);
    j.range = 40.0f;
    // A press away from the centre counts without a drag: 20 of a range of 40 is 0.5.
    j.pointerDown(1, kCentre + glm::vec2(20, 0));
    EXPECT_NEAR(j.horizontal(), 0.5f, 1e-5f);
    j.pointerDrag(2, kCentre + glm::vec2(-40, 0)); // another pointer: ignored
    EXPECT_NEAR(j.horizontal(), 0.5f, 1e-5f);
    j.pointerUp(1);
    EXPECT_EQ(j.horizontal(), 0.0f);
    EXPECT_EQ(j.knobOffset(), glm::vec2(0.0f));
    // Pressed again, so that hiding has a held stick to let go of.
    j.pointerDown(1, kCentre + glm::vec2(40, 0));
    j.object().setActive(false);
    EXPECT_EQ(j.horizontal(), 0.0f);
    EXPECT_FALSE(j.held());
}

// --- AxisButton

TEST(AxisButton, WritesItsAxisWhileHeldAndHandsOverToAnotherHeldButton) {
    RuntimeTestContext ctx;
    auto& up = makeControl<AxisButton>(ctx, "ArmUp");
    auto& down = makeControl<AxisButton>(ctx, "ArmDown");
    // Both buttons write the same axis. up keeps its default value, which the checks below show to
    // be 1.
    up.axis = down.axis = "execArm";
    down.value = -1.0f;
    InputAxes& input = ctx.runtime().input();

    up.pointerDown(1, kCentre);
    EXPECT_EQ(input.get("execArm"), 1.0f) << "from the press on";
    input.set("execArm", 0.0f); // something else wrote the axis earlier in the frame
    ctx.stepFrame();
    EXPECT_EQ(input.get("execArm"), 1.0f) << "rewritten every frame while held";
    down.pointerDown(2, kCentre);
    // The axis passes straight to the button still held: it reads -1, with no zero in between.
    up.pointerUp(1);
    EXPECT_EQ(input.get("execArm"), -1.0f);
    // No button holds the axis now, so it goes to zero and the frame after leaves it there.
    down.pointerUp(2);
    EXPECT_EQ(input.get("execArm"), 0.0f);
    ctx.stepFrame();
    EXPECT_EQ(input.get("execArm"), 0.0f);
}

TEST(AxisButton, HidingAHeldButtonZeroesTheAxis) {
    RuntimeTestContext ctx;
    auto& b = makeControl<AxisButton>(ctx);
    b.axis = "execBody";
    b.value = -1.0f;
    // Held by key this time, so hiding has to end a key hold as well as a pointer's.
    b.onKeyHeld(true);
    EXPECT_EQ(ctx.runtime().input().get("execBody"), -1.0f);
    b.object().setActive(false);
    EXPECT_EQ(ctx.runtime().input().get("execBody"), 0.0f);
    // Destroying the hidden button must not bring its old value back to the axis.
    ctx.scene().destroy(b.object());
    ctx.stepFrame();
    EXPECT_EQ(ctx.runtime().input().get("execBody"), 0.0f);
}

// --- scene files

TEST(TouchControlTypes, LoadFromASceneFile) {
    RuntimeTestContext ctx;
    // The loader finds component types by name in this registry, so both registrations come before
    // the load.
    registerUiTypes(ctx.runtime().types());
    registerTouchControlTypes(ctx.runtime().types());
    SceneLoader loader(ctx.runtime().types(), {});
    // The loaded objects hang under an inactive holder, as only their field values matter here.
    Object& holder = ctx.scene().createInactiveObject("Holder");
    const char* text = R"({"objects": [
        {"name": "Gas", "components": [{"type": "TouchButton", "fields": {"pressSeconds": 0.25}}]},
        {"name": "Wheel", "components": [{"type": "SteeringWheel", "fields": {"maximumSteeringAngle": 180}}]},
        {"name": "Stick", "components": [{"type": "Joystick", "fields": {"range": 64, "deadZone": 0}}]},
        {"name": "Arm", "components": [{"type": "AxisButton", "fields": {"axis": "execArm", "value": -1}}]}]})";
    Status s = loader.loadText(text, "controls.json", ctx.scene(), holder);
    // The checks below dereference what find() returns, so a failed load has to stop the test
    // here.
    ASSERT_TRUE(s) << s.error;
    EXPECT_EQ(holder.find("Gas")->getComponent<TouchButton>()->pressSeconds, 0.25f);
    EXPECT_EQ(holder.find("Wheel")->getComponent<SteeringWheel>()->maximumSteeringAngle, 180.0f);
    EXPECT_EQ(holder.find("Stick")->getComponent<Joystick>()->range, 64.0f);
    EXPECT_EQ(holder.find("Arm")->getComponent<AxisButton>()->axis, "execArm");
}
