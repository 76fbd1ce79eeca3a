/*
 * Checks how input axes turn the four joints of an excavator and how the throttle switches its
 * exhaust and lights. ExcavatorRig builds the nested joints, gives them wide limits and runs one
 * frame; a test then sets axes, advances physics steps and reads the joint rotations back. An axis
 * value is rounded to a state, and a state of 1 or -1 moves its joint by a fixed step if the angle
 * read before the step is still inside the limit. `angle` is shared by the joints and holds the
 * last one examined.
 */
#include "machines/craneControls.h"

#include "TaskStage.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>

using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// An excavator: the slewing body and the chain lBow → arm → hand (the hand on a
/// mount that can be folded away), the exhaust, the lights and two control groups.
struct ExcavatorRig {
    RuntimeTestContext ctx;
    rc::Scene& scene = ctx.scene();
    Object& machine = makeObject(scene, "Excavator");
    Object& body = makeObject(scene, "Body", &machine);
    Object& lBow = makeObject(scene, "LBow", &body);
    Object& arm = makeObject(scene, "Arm", &lBow);
    Object& mount = makeObject(scene, "HandMount", &arm);
    Object& hand = makeObject(scene, "Hand", &mount);
    Object& exhausts = makeObject(scene, "Exhausts", &machine, false);
    Object& lights = makeObject(scene, "SirenLights", &machine, false);
    // Both control groups start hidden, so seeing them active proves that the component showed
    // them.
    Object& sticks = makeObject(scene, "Sticks", nullptr, false);
    Object& slew = makeObject(scene, "Slew", nullptr, false);
    rc::VehicleController& vehicle = machinetest::makeVehicle(machine);
    craneControls* crane = machine.addComponent<craneControls>();

    ExcavatorRig() {
        crane->body = body.handle();
        crane->lBow = lBow.handle();
        crane->arm = arm.handle();
        crane->hand = hand.handle();
        crane->Exhausts = exhausts.handle();
        crane->sirenLights = lights.handle();
        crane->playerControls = {sticks.handle(), slew.handle()};
        // Limits of 90 degrees either way keep the joints free in tests that are not about limits;
        // the others narrow or widen them after construction.
        for (float* limit : {&crane->minBody, &crane->minLBow, &crane->minArm, &crane->minHand})
            *limit = -90.0f;
        for (float* limit : {&crane->maxBody, &crane->maxLBow, &crane->maxArm, &crane->maxHand})
            *limit = 90.0f;
        ctx.stepFrame();
    }
    // The value stays set until it is changed, so one call drives a joint through several steps.
    void axis(const char* name, float value) { ctx.runtime().input().set(name, value); }
    void stepPhysics(int steps = 1) { machinetest::stepPhysics(ctx, steps); }
    // The body's turn is returned as the transform gives it, so 181 stays 181; pitch() converts to
    // a signed angle, where 357 becomes -3.
    static float yaw(const Object& o) { return o.transform().localEulerAngles().y; }
    static float pitch(const Object& o) {
        return craneControls::signedAngle(o.transform().localEulerAngles().x);
    }
};

} // namespace

TEST(craneControls, FirstRunShowsTheControlGroups) {
    ExcavatorRig rig;
    EXPECT_TRUE(rig.sticks.activeSelf());
    EXPECT_TRUE(rig.slew.activeSelf());
}

// The sequence passes from reverse straight to full throttle as well as through zero, and
// switching back and forth must log no warnings.
TEST(craneControls, ExhaustAndLightsFollowAnyThrottleButZero) {
    ExcavatorRig rig;
    for (float throttle : {0.4f, 0.0f, -0.4f, 1.0f, 0.0f}) {
        SCOPED_TRACE(throttle);
        rig.vehicle.input().throttle = throttle;
        rig.stepPhysics();
        EXPECT_EQ(rig.exhausts.activeSelf(), throttle != 0.0f);
        EXPECT_EQ(rig.lights.activeSelf(), throttle != 0.0f);
    }
    EXPECT_EQ(rig.ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

// A half goes to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. A state of 2 is
// stored but moves nothing, since only 1 and -1 count as a step; an arm step is 0.4 degrees.
TEST(craneControls, AxisValuesRoundHalvesToEvenIntoOneStep) {
    const struct {
        float value;
        int state;
        float moved;
    } cases[] = {
        {0.5f, 0, 0.0f}, {-0.5f, 0, 0.0f},   {0.51f, 1, 0.4f}, {-0.51f, -1, -0.4f}, {0.49f, 0, 0.0f},
        {1.0f, 1, 0.4f}, {-1.0f, -1, -0.4f}, {1.5f, 2, 0.0f},  {-1.5f, -2, 0.0f},   {2.5f, 2, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A new rig for each case, so that every movement is measured from zero.
        ExcavatorRig rig;
        rig.axis("execArm", c.value);
        rig.stepPhysics();
        EXPECT_EQ(rig.crane->StateArm, c.state);
        EXPECT_NEAR(ExcavatorRig::pitch(rig.arm), c.moved, 1e-4f);
    }
}

TEST(craneControls, EachAxisDrivesItsJointByItsStepInOrder) {
    ExcavatorRig rig;
    rig.axis("execBody", 1.0f);
    rig.axis("execLBow", -1.0f);
    rig.axis("execArm", 1.0f);
    rig.axis("execHand", -1.0f);
    // Five steps of 0.8, 0.6, 0.4 and 2 degrees give 4, -3, 2 and -10, with the signs of the axes.
    rig.stepPhysics(5);
    EXPECT_NEAR(ExcavatorRig::yaw(rig.body), 4.0f, 1e-3f);
    EXPECT_NEAR(ExcavatorRig::pitch(rig.lBow), -3.0f, 1e-3f);
    EXPECT_NEAR(ExcavatorRig::pitch(rig.arm), 2.0f, 1e-3f);
    EXPECT_NEAR(ExcavatorRig::pitch(rig.hand), -10.0f, 1e-3f);
    EXPECT_NEAR(rig.crane->angle, -8.0f, 1e-3f); // the hand was examined last, before its fifth step
    EXPECT_EQ(rig.crane->StateBody, 1);
    EXPECT_EQ(rig.crane->StateHand, -1);
}

// A joint turns up while its signed angle is below the upper limit and down while it is above the
// lower one. With limits of 179.5 either way, 180 reads as +180 and cannot go up, but 181 reads as
// -179 and can.
TEST(craneControls, AngleIsReadSignedWith180AsPlus180) {
    const struct {
        float start;
        int direction;
        float end;
        float angle;
    } cases[] = {
        {180.0f, 1, 180.0f, 180.0f},   // +180 is not below the upper limit
        {180.0f, -1, 179.2f, 180.0f},  // but is above the lower one
        {181.0f, 1, 181.8f, -179.0f},  // 181 is -179: below the upper limit
        {181.0f, -1, 180.2f, -179.0f}, // and above the lower one
        {179.0f, 1, 179.8f, 179.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.direction);
        ExcavatorRig rig;
        rig.crane->minBody = -179.5f;
        rig.crane->maxBody = 179.5f;
        // Writing the transform directly also checks that the joint takes up a rotation set from
        // outside as its own angle.
        rig.body.transform().setLocalEulerAngles({0, c.start, 0});
        rig.axis("execBody", float(c.direction));
        rig.stepPhysics();
        EXPECT_NEAR(ExcavatorRig::yaw(rig.body), c.end, 1e-3f);
        EXPECT_NEAR(rig.crane->angle, c.angle, 1e-3f);
    }
}

// The limit is tested before the step and the result is not clamped. From 29.9 the body is still
// below 30, so it takes a whole 0.8 step to 30.7 and is blocked from then on.
TEST(craneControls, AJointAtItsLimitStopsButMovesAwayAtOnceAndMayOvershootByLessThanAStep) {
    ExcavatorRig rig;
    rig.crane->maxBody = 30.0f;
    rig.body.transform().setLocalEulerAngles({0, 30, 0});
    rig.axis("execBody", 1.0f);
    rig.stepPhysics(3);
    EXPECT_NEAR(ExcavatorRig::yaw(rig.body), 30.0f, 1e-3f);
    rig.axis("execBody", -1.0f);
    rig.stepPhysics();
    EXPECT_NEAR(ExcavatorRig::yaw(rig.body), 29.2f, 1e-3f);

    rig.body.transform().setLocalEulerAngles({0, 29.9f, 0});
    rig.axis("execBody", 1.0f);
    rig.stepPhysics(3);
    EXPECT_NEAR(ExcavatorRig::yaw(rig.body), 30.7f, 1e-3f);

    rig.crane->minArm = -2.0f;
    rig.axis("execArm", -1.0f);
    rig.stepPhysics(10);
    EXPECT_NEAR(ExcavatorRig::pitch(rig.arm), -2.0f, 1e-3f); // 0.4 steps land on the limit and stop there
}

// Hiding the hand or a parent has the same effect: its state still follows the axis, but the joint
// stays put and is not examined. Once shown again it moves 2 degrees in the next step, with the
// axis still held.
TEST(craneControls, TheHandMovesOnlyWhileActiveWithItsParents) {
    for (bool foldMount : {false, true}) {
        SCOPED_TRACE(foldMount ? "mount folded away" : "hand hidden");
        ExcavatorRig rig;
        (foldMount ? rig.mount : rig.hand).setActive(false);
        rig.arm.transform().setLocalEulerAngles({5, 0, 0});
        rig.axis("execArm", 1.0f);
        rig.axis("execHand", 1.0f);
        rig.stepPhysics();
        EXPECT_NEAR(ExcavatorRig::pitch(rig.hand), 0.0f, 1e-4f);
        EXPECT_EQ(rig.crane->StateHand, 1);
        EXPECT_NEAR(rig.crane->angle, 5.0f, 1e-4f); // still the arm's, read before its step
        (foldMount ? rig.mount : rig.hand).setActive(true);
        rig.stepPhysics();
        EXPECT_NEAR(ExcavatorRig::pitch(rig.hand), 2.0f, 1e-4f);
    }
}

// Past ±90° about X the transform reads back flipped ((-90.4, 0, 0) reads (270.4, 180, 180)); the
// joints keep their own angles, so the stick and the bucket reach limits beyond -90° and come back.
TEST(craneControls, TiltingJointsPassNinetyDegreesAndReachTheirLimits) {
    const struct {
        const char* axis;
        float step;
        float limit;
    } cases[] = {
        {"execLBow", craneControls::kLBowStep, -135.0f},
        {"execArm", craneControls::kArmStep, -120.0f},
        {"execHand", craneControls::kHandStep, -100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        ExcavatorRig rig;
        rig.crane->minLBow = rig.crane->minArm = rig.crane->minHand = c.limit;
        Object& joint = std::string(c.axis) == "execLBow"  ? rig.lBow
                        : std::string(c.axis) == "execArm" ? rig.arm
                                                           : rig.hand;
        rig.axis(c.axis, -1.0f);
        // Enough steps to reach the limit plus 20 to spare: the hand needs 100 / 2 = 50 and gets
        // 70. The surplus shows that the joint stays at the limit once there.
        rig.stepPhysics(int(-c.limit / c.step) + 20);
        EXPECT_NEAR(rig.crane->angle, c.limit, c.step) << "stopped short of the limit";
        const glm::quat kept = rc::quatFromEuler({rig.crane->angle, 0.0f, 0.0f});
        // A quaternion and its negative are the same rotation, hence the absolute value. A dot
        // product above 0.99999 means that the two differ by about half a degree at most.
        EXPECT_GT(std::abs(glm::dot(joint.transform().localRotation(), kept)), 0.99999f)
            << "the joint is where its kept angle says";
        // And back up past -90° to an upper limit of 60°.
        rig.crane->maxLBow = rig.crane->maxArm = rig.crane->maxHand = 60.0f;
        rig.axis(c.axis, 1.0f);
        rig.stepPhysics(int((60.0f - c.limit) / c.step) + 20);
        // At 60 degrees the Euler reading is unambiguous again, so the joint can be checked
        // through pitch().
        EXPECT_NEAR(ExcavatorRig::pitch(joint), 60.0f, c.step);
    }
}
