/*
 * Checks how named input axes become a vehicle's input record. The table-driven test calls the
 * reader directly on a bare component. The last test instead sets the input mode and lets the
 * simulation carry the axis value to a machine standing on the ground.
 */
#include "platform/vehicle/KeyboardDriving.h"

#include "platform/vehicle/ControlSettings.h"
#include "platform/vehicle/VehicleController.h"

#include "VehicleTestScene.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

struct AxisCase {
    float vertical, horizontal, boost;
    float throttle, brake, steer, boostOut;
};

class KeyboardDrivingTest : public ::testing::TestWithParam<AxisCase> {
  protected:
    RuntimeTestContext ctx;
};

TEST_P(KeyboardDrivingTest, MapsTheNamedAxesOntoTheRecord) {
    const AxisCase& c = GetParam();
    InputAxes& axes = ctx.runtime().input();
    axes.set("Vertical", c.vertical);
    axes.set("Horizontal", c.horizontal);
    axes.set("Boost", c.boost);
    Object& o = ctx.scene().createObject("Machine");
    auto* v = o.addComponent<VehicleController>();
    VehicleInput in;
    // Set beforehand to show that the reader fills the given record in place and has no say over
    // the gear.
    in.gear = 3;
    EXPECT_TRUE(KeyboardDriving::install(ctx.runtime()).readVehicleInput(*v, in));
    EXPECT_FLOAT_EQ(in.throttle, c.throttle);
    EXPECT_FLOAT_EQ(in.brake, c.brake);
    EXPECT_FLOAT_EQ(in.steer, c.steer);
    EXPECT_FLOAT_EQ(in.boost, c.boostOut);
    EXPECT_EQ(in.gear, 3) << "gear is left alone";
}

// The second row splits vertical -0.5 into throttle 0 and brake 0.5. The third holds 3 and 2 to 1,
// and boost -1 to 0.
INSTANTIATE_TEST_SUITE_P(Axes, KeyboardDrivingTest,
                         ::testing::Values(AxisCase{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
                                           AxisCase{-0.5f, -1.0f, 1.0f, 0.0f, 0.5f, -1.0f, 1.0f},
                                           AxisCase{3.0f, 2.0f, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                                           AxisCase{0.0f, 0.3f, 0.5f, 0.0f, 0.0f, 0.3f, 0.5f}));

TEST(KeyboardDriving, KeyboardModeDrivesThePlayerFromTheAxesWithoutSetUp) {
    RuntimeTestContext ctx;
    makeFlatGround(ctx.scene());
    VehicleController& v = makeMachine(ctx.scene(), "Machine", {0.0f, 1.0f, 0.0f});
    ControlSettings::of(ctx.runtime()).inputMode = InputMode::KeyboardGamepad;
    // Lets the machine drop onto its wheels before the axis is pressed.
    ctx.simulate(1.0);
    ctx.runtime().input().set("Vertical", 1.0f);
    ctx.simulate(2.0);
    EXPECT_FLOAT_EQ(v.throttleInput(), 1.0f);
    EXPECT_GT(v.transform().position().z, 3.0f);
}
