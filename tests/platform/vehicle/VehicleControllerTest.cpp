/*
 * Drives machines over flat ground in simulated time and checks how they move and what they
 * report. A test typically lets a machine settle, writes its input record, steps the simulation,
 * then compares position, heading or speed with a bound. Input holds until it is overwritten, so
 * tests clear the throttle before they brake. Machines that share a scene get different x
 * positions, because a simulation step advances all of them together.
 */
#include "platform/vehicle/VehicleController.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/ControlSettings.h"

#include "VehicleTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rc;
using namespace rc::test;

namespace {

struct VehicleTest : ::testing::Test {
    RuntimeTestContext ctx;
    Scene& scene() { return ctx.scene(); }
    // The context member is built before this body runs, so the ground is in place before a test
    // adds its first machine.
    VehicleTest() { makeFlatGround(scene()); }

    /// A machine that has settled on its wheels.
    VehicleController& settled(glm::vec3 at = {0.0f, 1.0f, 0.0f}, bool tracked = false,
                               float headingDegrees = 0.0f) {
        VehicleController& v = makeMachine(scene(), "Machine", at, tracked);
        // Turned after activation but before the first step, so the machine comes down already
        // facing its heading. The two seconds that follow also advance machines made earlier.
        v.transform().setEulerAngles({0.0f, headingDegrees, 0.0f});
        ctx.simulate(2.0);
        return v;
    }
    // Measured from +z towards +x: a forward of (1, 0, 0) gives atan2(1, 0), which is 90. The
    // result wraps at 180, so a longer right turn would read as negative.
    static float headingDegrees(const VehicleController& v) {
        const glm::vec3 f = v.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    // Drops the height, so movement on the suspension does not count as distance. The y of the
    // result is the world z.
    static glm::vec2 ground(glm::vec3 p) { return {p.x, p.z}; }
};

} // namespace

TEST_F(VehicleTest, StandsOnItsWheelsAndStaysPut) {
    VehicleController& v = settled();
    ctx.simulate(1.0);
    EXPECT_EQ(v.wheelsOnGround(), 4);
    EXPECT_LT(v.speedKmh(), 0.05f);
    EXPECT_GT(v.transform().position().y, 0.5f);
    // Taken after three seconds in all, so the next five measure drift and not the end of
    // settling.
    const glm::vec3 rest = v.transform().position();
    ctx.simulate(5.0);
    EXPECT_LT(glm::distance(v.transform().position(), rest), 0.001f);
    EXPECT_FLOAT_EQ(v.throttleInput(), 0.0f);
}

TEST_F(VehicleTest, FrozenMachineDoesNotMoveUnderFullThrottleAndMovesOnceReleased) {
    VehicleController& v = settled();
    const glm::vec3 start = v.transform().position();
    v.rigidbody()->freezeAll();
    v.input().throttle = 1.0f;
    ctx.simulate(2.0);
    EXPECT_LT(glm::distance(v.transform().position(), start), 0.001f);
    EXPECT_FLOAT_EQ(v.throttleInput(), 1.0f) << "the throttle still reads as pressed";

    // The throttle is still 1 from before, so the release alone has to set the machine moving.
    v.rigidbody()->releaseAll();
    ctx.simulate(2.0);
    EXPECT_GT(v.transform().position().z - start.z, 5.0f);
}

struct Heading {
    float degrees;
    glm::vec2 direction; ///< on the ground (x, z)
};

class FullThrottleTest : public VehicleTest, public ::testing::WithParamInterface<Heading> {};

TEST_P(FullThrottleTest, FiveSecondsMoveItForwardAlongItsHeading) {
    VehicleController& v = settled({0.0f, 1.0f, 0.0f}, false, GetParam().degrees);
    const glm::vec2 start = ground(v.transform().position());
    v.input().throttle = 1.0f;
    ctx.simulate(5.0);
    const glm::vec2 moved = ground(v.transform().position()) - start;
    const glm::vec2 along = GetParam().direction;
    // The dot product is the distance in metres along the heading. Thirty metres in five seconds
    // is an average of 6 m/s, or 21.6 km/h.
    EXPECT_GT(glm::dot(moved, along), 30.0f);
    // The cross product with a unit direction is the sideways distance. For heading 90, along is
    // (1, 0) and the expression reduces to the size of moved.y, the drift in z.
    EXPECT_LT(std::abs(moved.x * along.y - moved.y * along.x), 0.5f) << "drives straight";
    EXPECT_GT(v.forwardSpeedKmh(), 0.0f);
}

// Each direction is the sine and cosine of its angle. It must have length 1, or the two products
// in the test would no longer be metres.
INSTANTIATE_TEST_SUITE_P(Headings, FullThrottleTest,
                         ::testing::Values(Heading{0.0f, {0.0f, 1.0f}}, Heading{90.0f, {1.0f, 0.0f}},
                                           Heading{225.0f, {-0.70710678f, -0.70710678f}}));

TEST_F(VehicleTest, HoldsItsTopSpeedAndTheReadingAgreesWithItsMotion) {
    VehicleController& v = settled();
    v.setTopSpeedKmh(25.0f);
    v.input().throttle = 1.0f;
    ctx.simulate(6.0);
    EXPECT_LE(v.speedKmh(), 25.01f);
    EXPECT_GE(v.speedKmh(), 24.5f);

    const glm::vec2 before = ground(v.transform().position());
    // The speed is worked out from the fixed time that really passed, so rounding to whole steps
    // cannot skew it. At 25 km/h the machine covers about 13.9 m in two seconds.
    const double t0 = ctx.time().fixedTime;
    ctx.simulate(2.0);
    const float metres = glm::distance(ground(v.transform().position()), before);
    const float measuredKmh = metres / float(ctx.time().fixedTime - t0) * 3.6f;
    EXPECT_NEAR(measuredKmh, v.speedKmh(), 0.3f);
    EXPECT_GT(v.transform().position().y, 0.5f) << "still on top of the ground";
}

TEST_F(VehicleTest, TopSpeedChangedAtRunTimeIsAHardLimit) {
    VehicleController& v = settled();
    v.setTopSpeedKmh(40.0f);
    v.input().throttle = 1.0f;
    ctx.simulate(4.0);
    ASSERT_GT(v.speedKmh(), 39.0f);
    v.setTopSpeedKmh(15.0f);
    // Two frames are too few for coasting down from 40 to 15, so the new limit has to cut the
    // speed itself.
    ctx.stepFrames(2);
    EXPECT_LE(v.speedKmh(), 15.01f);
    // The throttle stays at full, so the peak over 120 frames would show a speed that creeps back
    // over the limit between readings.
    float highest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        ctx.stepFrame();
        highest = std::max(highest, v.speedKmh());
    }
    EXPECT_LE(highest, 15.01f);
}

TEST_F(VehicleTest, TrackedMachineTurnsOnTheSpotWhereAWheeledOneCannot) {
    VehicleController& tracked = settled({0.0f, 1.0f, 0.0f}, true);
    VehicleController& wheeled = makeMachine(scene(), "Wheeled", {20.0f, 1.0f, 0.0f});
    ctx.simulate(2.0);
    const glm::vec3 trackedStart = tracked.transform().position();
    tracked.input().steer = 1.0f;
    wheeled.input().steer = 1.0f;
    // At 50 degrees per second, three seconds give 150 degrees, which stays short of the 180 where
    // headingDegrees wraps.
    ctx.simulate(3.0);
    // 50 degrees per second at full steer, to the right.
    EXPECT_NEAR(headingDegrees(tracked), 150.0f, 10.0f);
    EXPECT_LT(glm::distance(ground(tracked.transform().position()), ground(trackedStart)), 0.3f);
    EXPECT_NEAR(headingDegrees(wheeled), 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(tracked.throttleInput(), 0.0f);
}

TEST_F(VehicleTest, BrakeSlowsAMovingMachineThenDrivesItBackwards) {
    VehicleController& v = settled();
    v.input().throttle = 1.0f;
    ctx.simulate(2.0);
    const float cruising = v.speedKmh();
    v.input().throttle = 0.0f;
    v.input().brake = 1.0f;
    // Short enough that the machine still rolls forwards: the same pedal reads as 0 while it slows
    // the machine and as -1 once it drives it back.
    ctx.simulate(0.5);
    EXPECT_LT(v.speedKmh(), cruising - 10.0f);
    EXPECT_FLOAT_EQ(v.throttleInput(), 0.0f) << "braking is not throttle";
    ctx.simulate(3.0);
    EXPECT_LT(v.forwardSpeedKmh(), -5.0f);
    EXPECT_FLOAT_EQ(v.throttleInput(), -1.0f);
    // Reverse has its own limit, a fraction of the top speed, with 0.5 km/h of slack.
    EXPECT_LE(v.speedKmh(), v.topSpeedKmh() * v.settings().reverseSpeedScale + 0.5f);
}

struct Backwards {
    float throttle;
    float brake;
    float drive; ///< the expected throttle reading
};

class BackwardsTest : public VehicleTest, public ::testing::WithParamInterface<Backwards> {};

// The touch gas leaves its boost a frame below 0 when it runs down: the brake must still reverse.
TEST_P(BackwardsTest, FromAStandstillTheStrongerOfBrakeAndBackwardThrottleDrivesItBack) {
    VehicleController& v = settled();
    v.input().throttle = GetParam().throttle;
    v.input().brake = GetParam().brake;
    ctx.simulate(3.0);
    EXPECT_FLOAT_EQ(v.throttleInput(), GetParam().drive);
    // The bound grows with the drive: -1 must pass 4 km/h backwards, -0.5 must pass 2 km/h.
    if (GetParam().drive < 0.0f)
        EXPECT_LT(v.forwardSpeedKmh(), GetParam().drive * 4.0f);
    else
        EXPECT_NEAR(v.forwardSpeedKmh(), 0.0f, 0.05f) << "a sliver of throttle creeps it";
}

// A throttle of -0.049 alone counts as none. With throttle -0.5 and brake 0.25 the stronger one
// wins and gives -0.5, not the sum of -0.75.
INSTANTIATE_TEST_SUITE_P(Inputs, BackwardsTest,
                         ::testing::Values(Backwards{-1.0f / 60.0f, 1.0f, -1.0f},
                                           Backwards{-0.049f, 0.0f, 0.0f}, Backwards{-0.5f, 0.25f, -0.5f},
                                           Backwards{-0.5f, 0.0f, -0.5f}, Backwards{0.0f, 0.5f, -0.5f}));

TEST_F(VehicleTest, HandbrakeStopsItSoonerThanRolling) {
    // Returns the ground covered in four seconds after the throttle is let go, whether or not the
    // machine has halted by then. The first machine stays in the scene, so the second starts 20 m
    // to its side.
    auto stoppingDistance = [&](float handbrake) {
        VehicleController& v = settled({handbrake > 0 ? 10.0f : -10.0f, 1.0f, 0.0f});
        v.input().throttle = 1.0f;
        ctx.simulate(2.0);
        const glm::vec2 from = ground(v.transform().position());
        v.input().throttle = 0.0f;
        v.input().handbrake = handbrake;
        ctx.simulate(4.0);
        return glm::distance(ground(v.transform().position()), from);
    };
    const float rolling = stoppingDistance(0.0f);
    const float held = stoppingDistance(1.0f);
    EXPECT_LT(held, rolling * 0.5f);
}

TEST_F(VehicleTest, BoostAddsPullOnlyOnMachinesThatHaveIt) {
    // Machines from earlier calls keep their throttle and drive on, each in its own lane along z.
    auto distance = [&](bool hasBoost, float boost, float x) {
        VehicleController& v = settled({x, 1.0f, 0.0f});
        v.setHasBoost(hasBoost);
        v.input().throttle = 0.5f;
        v.input().boost = boost;
        const float z0 = v.transform().position().z;
        ctx.simulate(1.5);
        return v.transform().position().z - z0;
    };
    const float plain = distance(true, 0.0f, -20.0f);
    const float boosted = distance(true, 1.0f, 0.0f);
    const float noBoost = distance(false, 1.0f, 20.0f);
    EXPECT_GT(boosted, plain * 1.3f);
    EXPECT_NEAR(noBoost, plain, 0.05f);
}

TEST_F(VehicleTest, WheelVisualsFollowTheWheels) {
    // Kept inactive until the collider, the child and the settings are all in place, as
    // makeMachine does.
    Object& o = scene().createInactiveObject("Machine");
    o.transform().setPosition({0.0f, 1.0f, 0.0f});
    o.addComponent<BoxCollider>()->setSize({2.0f, 1.0f, 4.0f});
    Object& tyre = scene().createObject("FrontLeft", &o);
    auto* v = o.addComponent<VehicleController>();
    VehicleSettings s;
    s.wheels = defaultWheels();
    s.wheels[0].visual = "FrontLeft";
    v->setSettings(s);
    o.setActive(true);
    v->input().steer = 1.0f;
    ctx.simulate(2.0);
    EXPECT_LT(glm::distance(tyre.transform().position(), v->wheelPosition(0)), 1e-4f);
    EXPECT_NEAR(v->steerAngleDegrees(), s.maxSteerDegrees, 1e-3f);
    // The ground box is centred at y -1 and is 2 high, so its top is at 0 and a resting wheel's
    // centre is one radius up.
    EXPECT_NEAR(tyre.transform().position().y, s.wheels[0].radius, 0.1f) << "on the ground";
}

TEST_F(VehicleTest, LookupsFindTheActiveVehicleAndTheActivePlayer) {
    VehicleController& parked = makeMachine(scene(), "Parked", {0.0f, 1.0f, 0.0f});
    VehicleController& player = makeMachine(scene(), "Player", {10.0f, 1.0f, 0.0f});
    VehicleController& later = makeMachine(scene(), "Later", {20.0f, 1.0f, 0.0f});
    parked.setIsPlayer(false);
    EXPECT_EQ(VehicleController::firstActive(scene()), &parked);
    EXPECT_EQ(VehicleController::activePlayer(scene()), &player);

    // Covers two ways to drop out of the lookups: an inactive object and a disabled component on
    // an active object.
    parked.object().setActive(false);
    player.setEnabled(false);
    EXPECT_EQ(VehicleController::firstActive(scene()), &later);
    EXPECT_EQ(VehicleController::activePlayer(scene()), &later);
    later.object().setActive(false);
    EXPECT_EQ(VehicleController::activePlayer(scene()), nullptr);

    // A destroyed vehicle is gone from the lookups; one made later is found.
    player.setEnabled(true);
    // The player was enabled again first, so only its destruction can explain the empty lookup
    // after the next frame.
    scene().destroy(player.object());
    ctx.stepFrame();
    EXPECT_EQ(VehicleController::activePlayer(scene()), nullptr);
    VehicleController& replacement = makeMachine(scene(), "Replacement", {30.0f, 1.0f, 0.0f});
    EXPECT_EQ(VehicleController::activePlayer(scene()), &replacement);
}

TEST_F(VehicleTest, OnlyAMachineFasterThanAWheelRadiusPerStepAsksForSubSteps) {
    VehicleController& v = settled();
    PhysicsWorld& world = PhysicsWorld::of(ctx.runtime());
    const float radius = defaultWheels().front().radius;
    // As an example, a radius of 0.5 m and a step of 0.02 s would give 25 m/s, or 90 km/h.
    const float oneStepKmh = radius / ctx.time().fixedDeltaTime * 3.6f; // a wheel radius per step
    v.setTopSpeedKmh(oneStepKmh * 0.8f);
    v.input().throttle = 1.0f;
    ASSERT_TRUE(ctx.runUntil([&] { return v.speedKmh() > oneStepKmh * 0.79f; }, 20.0));
    EXPECT_EQ(world.lastSubsteps(), 1);
    v.setTopSpeedKmh(oneStepKmh * 1.5f);
    ASSERT_TRUE(ctx.runUntil([&] { return v.speedKmh() > oneStepKmh * 1.2f; }, 20.0));
    // One more frame, so the count comes from a step that began above the threshold. Between 1.2
    // and 1.5 radii per step, two sub-steps keep each part below one radius.
    ctx.stepFrame();
    EXPECT_EQ(world.lastSubsteps(), 2);
    v.input().throttle = 0.0f;
    v.input().brake = 1.0f;
    ASSERT_TRUE(ctx.runUntil([&] { return v.speedKmh() < oneStepKmh * 0.5f; }, 20.0));
    ctx.stepFrame();
    EXPECT_EQ(world.lastSubsteps(), 1) << "back to one step once it is slower";
}

TEST_F(VehicleTest, BrakingDistanceDoesNotDependOnTheSubSteps) {
    auto brakingDistance = [&](int substeps, float x) {
        PhysicsWorld::of(ctx.runtime()).setSubsteps(substeps);
        VehicleController& v = settled({x, 1.0f, 0.0f});
        v.setTopSpeedKmh(30.0f);
        v.input().throttle = 1.0f;
        ctx.simulate(4.0);
        const glm::vec2 from = ground(v.transform().position());
        v.input().throttle = 0.0f;
        v.input().brake = 1.0f;
        // Stops at 1 km/h and does not wait for standstill, because a brake that is still held
        // would then drive the machine backwards and spoil the distance.
        ctx.runUntil([&] { return v.forwardSpeedKmh() < 1.0f; }, 10.0);
        const float metres = glm::distance(ground(v.transform().position()), from);
        // Removed with its brake still pressed, so it is gone before the next run changes the
        // sub-steps for the whole world.
        scene().destroy(v.object());
        ctx.stepFrame();
        return metres;
    };
    const float one = brakingDistance(1, -20.0f);
    const float four = brakingDistance(4, 20.0f);
    // Guards the comparison below, which two machines that never moved would also pass.
    EXPECT_GT(one, 1.0f);
    EXPECT_NEAR(four, one, one * 0.1f);
}
