/*
 * Checks how the per-runtime ControlSettings decide where a player vehicle's input comes from. In
 * mobile mode the vehicle copies what the registered source gives it; in keyboard mode its input
 * is made from the runtime's axes. FixedSource stands in for the touch controls and counts how
 * often it is asked. Input reaches a vehicle only as frames run, so the tests set up a mode or
 * source, step a few frames and then read the vehicle's record.
 */
#include "platform/vehicle/ControlSettings.h"

#include "platform/vehicle/KeyboardDriving.h"
#include "platform/vehicle/VehicleController.h"

#include "VehicleTestScene.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

/// A source that always asks for the same input.
struct FixedSource : VehicleInputSource {
    // A test may change this after registering the source, as each read copies it afresh.
    VehicleInput value;
    int reads = 0;
    bool readVehicleInput(const VehicleController&, VehicleInput& input) override {
        ++reads;
        input = value;
        return true;
    }
};

struct ControlSettingsTest : ::testing::Test {
    RuntimeTestContext ctx;
    ControlSettings& controls() { return ControlSettings::of(ctx.runtime()); }
};

} // namespace

TEST_F(ControlSettingsTest, StoredSchemeNumbersMapToSchemes) {
    // Numbers outside 0 to 3, on either side, fall back to the touch buttons.
    const std::pair<int, MobileControlScheme> cases[] = {
        {0, MobileControlScheme::TouchButtons}, {1, MobileControlScheme::SteeringWheel},
        {2, MobileControlScheme::Tilt},         {3, MobileControlScheme::Joystick},
        {4, MobileControlScheme::TouchButtons}, {-1, MobileControlScheme::TouchButtons}};
    for (auto [number, scheme] : cases)
        EXPECT_EQ(ControlSettings::schemeFromNumber(number), scheme) << number;
}

TEST_F(ControlSettingsTest, OneInstancePerRuntimeThatLastsAcrossSceneContent) {
    controls().mobileScheme = MobileControlScheme::Tilt;
    controls().tiltSensitivity = 2.5f;
    ctx.scene().createObject("Level");
    ctx.stepFrame();
    EXPECT_EQ(&ControlSettings::of(ctx.runtime()), &controls());
    EXPECT_EQ(controls().mobileScheme, MobileControlScheme::Tilt);
    EXPECT_FLOAT_EQ(controls().tiltSensitivity, 2.5f);
}

TEST_F(ControlSettingsTest, PlayerVehicleReadsTheSourceOfTheCurrentMode) {
    makeFlatGround(ctx.scene());
    VehicleController& v = makeMachine(ctx.scene(), "Machine", {0.0f, 1.0f, 0.0f});
    auto touch = std::make_shared<FixedSource>();
    touch->value.throttle = 2.0f; // gas and held gas together
    touch->value.steer = -0.25f;
    // No input mode is set first, so this part relies on a fresh runtime starting in mobile mode.
    controls().setInputSource(InputMode::Mobile, touch);
    ctx.stepFrames(3);
    // The record keeps the raw sum of 2; only throttleInput() limits it to 1.
    EXPECT_FLOAT_EQ(v.input().throttle, 2.0f);
    EXPECT_FLOAT_EQ(v.input().steer, -0.25f);
    EXPECT_FLOAT_EQ(v.throttleInput(), 1.0f) << "the pedal is full at 1";

    controls().inputMode = InputMode::KeyboardGamepad;
    // A negative vertical axis becomes brake with its sign dropped: -0.5 gives brake 0.5 and
    // throttle 0.
    ctx.runtime().input().set(KeyboardDriving::kVertical, -0.5f);
    ctx.runtime().input().set(KeyboardDriving::kHorizontal, 1.0f);
    ctx.runtime().input().set(KeyboardDriving::kHandbrake, 1.0f);
    // The mobile frames have already raised the count, so the check compares with this reading and
    // not with zero.
    const int touchReads = touch->reads;
    ctx.stepFrames(3);
    EXPECT_EQ(touch->reads, touchReads) << "the touch source is not asked in keyboard mode";
    EXPECT_FLOAT_EQ(v.input().throttle, 0.0f);
    EXPECT_FLOAT_EQ(v.input().brake, 0.5f);
    EXPECT_FLOAT_EQ(v.input().steer, 1.0f);
    EXPECT_FLOAT_EQ(v.input().handbrake, 1.0f);
}

TEST_F(ControlSettingsTest, VehiclesKeepTheirRecordWithoutASourceAndNonPlayersIgnoreSources) {
    makeFlatGround(ctx.scene());
    VehicleController& player = makeMachine(ctx.scene(), "Player", {0.0f, 1.0f, 0.0f});
    VehicleController& other = makeMachine(ctx.scene(), "Other", {10.0f, 1.0f, 0.0f});
    other.setIsPlayer(false);
    // Written by hand into the record; it stays because sources serve only player vehicles.
    other.input().throttle = 0.3f;
    {
        // This block holds the only owning pointer. The settings do not keep the source alive, so
        // it is gone when the block ends.
        auto source = std::make_shared<FixedSource>();
        source->value.throttle = 1.0f;
        controls().setInputSource(InputMode::Mobile, source);
        ctx.stepFrames(3);
        EXPECT_FLOAT_EQ(player.input().throttle, 1.0f);
        EXPECT_FLOAT_EQ(other.input().throttle, 0.3f);
    }
    EXPECT_EQ(controls().activeInputSource(), nullptr) << "a destroyed source is gone";
    // With no source left, nothing writes the record, and a value set directly survives the
    // frames.
    player.input().throttle = 0.7f;
    ctx.stepFrames(3);
    EXPECT_FLOAT_EQ(player.input().throttle, 0.7f);
}
