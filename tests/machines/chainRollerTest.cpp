/*
 * Checks the chain roller component inside a simulated runtime. RollerRig builds the scene, wires
 * every reference into the component, and only then activates the machine and runs one frame, so
 * the tests start after set-up. Tests of chains, rollers, siren and pivots use a floating body
 * whose speed they write directly, while the stop zone tests drive a machine over ground with the
 * throttle held. Timed behaviour is judged against game time noted just before the action, with a
 * few frames of slack.
 */
#include "machines/chainRoller.h"

#include "DrivenMachine.h"
#include "TaskStage.h"
#include "platform/core/Runtime.h"
#include "platform/core/TweenAnimation.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using drivetest::runUntilGameTime;
using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

// Four different values, so a read angle tells both which pivot it belongs to and which pose it is
// in.
constexpr float kArmRest = 10.0f, kArmDown = 40.0f, kBladeRest = 5.0f, kBladeDown = 30.0f;
// Chain texture units per second: at game time 4 s the expected offset in x is -(4 * 0.5) = -2.
constexpr float kMoveSpeed = 0.5f;

/// A chain roller of level 2 with chains, rollers (endless turns), arm and
/// blade pivots, siren, blade buttons, arrow and camera. `floating`: no ground
/// and no gravity, so a test sets the speed through the body's velocity.
struct RollerRig {
    RuntimeTestContext ctx;
    machinetest::TaskStage stage{ctx};
    rc::Scene& scene = ctx.scene();
    LevelManager& lm = drivetest::makeLevelManager(scene, 2);
    Object& taskComplete = makeObject(scene, "TaskComplete", nullptr, false);
    rc::FollowCamera& follow = drivetest::makeFollowCamera(scene);
    // A reference that the constructor's initializer list binds. Members initialize in declaration
    // order, so it must stay below `scene` and above the chains, rollers, arm and siren, which
    // take it as their parent.
    Object& machine;
    rc::MeshRenderer* leftChain = makeObject(scene, "LeftChain", &machine).addComponent<rc::MeshRenderer>();
    rc::MeshRenderer* rightChain = makeObject(scene, "RightChain", &machine).addComponent<rc::MeshRenderer>();
    rc::TweenAnimation* leftRoller = makeRoller("LeftRoller");
    rc::TweenAnimation* rightRoller = makeRoller("RightRoller");
    Object& arm = makeObject(scene, "RollerArm", &machine);
    Object& blade = makeObject(scene, "Blade", &arm);
    Object& siren = makeObject(scene, "Siren", &machine, false);
    Object& buttons = makeObject(scene, "BladeButtons", nullptr, false);
    Object& arrow = makeObject(scene, "Arrow");
    chainRoller* cr = nullptr;

    // `floating` is passed on to makeMachineOn, which runs in the middle of member initialization;
    // the body of the constructor then only wires handles.
    explicit RollerRig(bool floating = false) : machine(makeMachineOn(scene, floating)) {
        stage.gm->taskComplete = taskComplete.handle();
        cr = machine.addComponent<chainRoller>();
        cr->followCamera = follow.object().handle();
        cr->Distance = 9.0f;
        cr->Height = 3.0f;
        cr->player = machine.handle();
        cr->leftChain = leftChain->handleAs<rc::MeshRenderer>();
        cr->rightChain = rightChain->handleAs<rc::MeshRenderer>();
        cr->moveSpeed = kMoveSpeed;
        cr->leftRoller = leftRoller->handleAs<rc::TweenAnimation>();
        cr->rightRoller = rightRoller->handleAs<rc::TweenAnimation>();
        cr->rollerArm = arm.handle();
        cr->blade = blade.handle();
        cr->sirenLights = siren.handle();
        cr->controlBtns = buttons.handle();
        cr->rollerArmAngle = kArmRest;
        cr->bladeAngle = kBladeRest;
        cr->rollerArmDownAngle = kArmDown;
        cr->bladeDownAngle = kBladeDown;
        cr->arrow = arrow.handle();
        // Activation follows the wiring, so start-up code run by it or by the frame after it finds
        // the references and angles in place.
        machine.setActive(true);
        ctx.stepFrame();
    }

    // Static because it runs while the rig is still being constructed and may not touch members
    // declared later. A floating machine starts at a height of 5, a driven one at 0.4 above ground
    // that is made first.
    static Object& makeMachineOn(rc::Scene& s, bool floating) {
        if (!floating) drivetest::makeGround(s);
        return drivetest::makeMachine(s, "ChainRoller", {0.0f, floating ? 5.0f : 0.4f, 0.0f}, floating, true);
    }
    // Called from the default initializers of leftRoller and rightRoller, so it may use only
    // `scene` and `machine`, which are initialized before them.
    rc::TweenAnimation* makeRoller(const char* name) {
        auto* anim = makeObject(scene, name, &machine).addComponent<rc::TweenAnimation>();
        rc::TweenAnimationStep turn;
        turn.property = rc::TweenProperty::LocalRotation;
        turn.to = {360.0f, 0.0f, 0.0f};
        // A relative turn starts from the current rotation, so each loop adds another 360 degrees;
        // linear easing keeps the speed even where one loop meets the next.
        turn.relative = true;
        turn.ease = rc::Ease::Linear;
        anim->steps = {turn};
        anim->loops = -1;
        // Without autoplay a roller turns only after a play() call, so isPlaying() shows what the
        // test or the component did.
        anim->autoplay = false;
        return anim;
    }
    rc::VehicleController& vehicle() { return drivetest::vehicleOf(machine); }
    rc::Rigidbody& body() { return drivetest::bodyOf(machine); }
    /// One frame at `kmh` along the machine's forward axis with `throttle`.
    void frameAt(float kmh, float throttle) {
        // Converts km/h to m/s, so 1.5 km/h becomes about 0.417. The velocity is written again
        // before every step, which keeps throttle or damping from carrying the speed away from the
        // value under test.
        body().setVelocity({0.0f, 0.0f, kmh / 3.6f});
        vehicle().input().throttle = throttle;
        drivetest::stepPhysics(ctx);
    }
    // Not the opposite of rollersPaused(): with one roller turning and the other paused both
    // return false, so a test that checks the two also catches rollers out of step.
    bool rollersPlaying() const { return leftRoller->isPlaying() && rightRoller->isPlaying(); }
    bool rollersPaused() const { return !leftRoller->isPlaying() && !rightRoller->isPlaying(); }
};

TEST(chainRoller, SetUpRegistersItFramesTheCameraAndShowsTheInstructions) {
    RollerRig rig(true);
    EXPECT_EQ(chainRoller::instance.get(), rig.cr);
    EXPECT_EQ(rig.follow.distance, 9.0f);
    EXPECT_EQ(rig.follow.height, 3.0f);
    EXPECT_TRUE(rig.lm.instructionPanel->activeSelf());
    EXPECT_FALSE(rig.cr->ChainRollerSpeed);
}

// One reading of speed and throttle with the expected result. `rollersPlayingBefore` matters
// because between the two speed thresholds the rollers keep whatever state they had.
struct MotionCase {
    const char* name;
    float kmh;
    float throttle;
    bool rollersPlayingBefore;
    bool chainsScroll;
    bool rollersPlayingAfter;
};

// Lets the test framework print a failing case by its name.
std::ostream& operator<<(std::ostream& os, const MotionCase& c) {
    return os << c.name;
}

class chainRollerMotion : public ::testing::TestWithParam<MotionCase> {};

// Holds one reading for three steps and then compares the chains, the rollers and the siren with
// the table. The siren has no column of its own, as it depends on the throttle alone.
TEST_P(chainRollerMotion, ChainsRollersAndSirenFollowSpeedAndThrottle) {
    const MotionCase& c = GetParam();
    RollerRig rig(true);
    if (c.rollersPlayingBefore) {
        rig.leftRoller->play();
        rig.rightRoller->play();
    }
    for (int i = 0; i < 3; ++i)
        rig.frameAt(c.kmh, c.throttle);
    // Read after the last step, because the chain offset comes from the clock at that step and not
    // from a sum over the three steps.
    const float t = static_cast<float>(rig.ctx.time().time);
    const glm::vec2 still{0.0f};
    // Compared exactly, so the product must be formed in float just as here. The y part is a
    // constant 180 while the chains scroll; chains that have not moved yet still have a zero
    // offset.
    const glm::vec2 expected = c.chainsScroll ? glm::vec2(-(t * kMoveSpeed), 180.0f) : still;
    EXPECT_EQ(rig.leftChain->mainTextureOffset(), expected);
    EXPECT_EQ(rig.rightChain->mainTextureOffset(), expected);
    EXPECT_EQ(rig.rollersPlaying(), c.rollersPlayingAfter);
    EXPECT_EQ(rig.rollersPaused(), !c.rollersPlayingAfter);
    EXPECT_EQ(rig.siren.activeSelf(), c.throttle != 0.0f);
}

// Without throttle, 0.5 km/h pauses the rollers, 0.8 leaves them as they were and 1.5 scrolls the
// chains. The pausing threshold therefore lies between 0.5 and 0.8 and the scrolling one between
// 0.8 and 1.5. Throttle starts the rollers even at 0 km/h, but the chains need real speed.
INSTANTIATE_TEST_SUITE_P(
    Readings, chainRollerMotion,
    ::testing::Values(MotionCase{"StandingStillPauses", 0.0f, 0.0f, true, false, false},
                      MotionCase{"ThrottleAtAStandstillPlaysWithoutChains", 0.0f, 1.0f, false, false, true},
                      MotionCase{"BetweenThresholdsKeepsPlaying", 0.8f, 0.0f, true, false, true},
                      MotionCase{"BetweenThresholdsKeepsPaused", 0.8f, 0.0f, false, false, false},
                      MotionCase{"SlowRollPauses", 0.5f, 0.0f, true, false, false},
                      MotionCase{"RollingScrollsAndKeepsPlaying", 1.5f, 0.0f, true, true, true},
                      MotionCase{"DrivingScrollsAndPlays", 3.0f, 1.0f, false, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(chainRoller, ReleasingTheThrottleHidesTheSirenInTheSameFrame) {
    RollerRig rig(true);
    rig.frameAt(0.0f, 1.0f);
    EXPECT_TRUE(rig.siren.activeSelf());
    rig.frameAt(0.0f, 0.0f);
    EXPECT_FALSE(rig.siren.activeSelf());
}

TEST(chainRoller, ChainsJumpToTheClockWhenTheyMoveAgain) {
    RollerRig rig(true);
    rig.frameAt(2.0f, 0.0f);
    const glm::vec2 first = rig.leftChain->mainTextureOffset();
    for (int i = 0; i < 30; ++i)
        rig.frameAt(0.0f, 0.0f);
    EXPECT_EQ(rig.leftChain->mainTextureOffset(), first) << "standing chains keep their offset";
    rig.frameAt(2.0f, 0.0f);
    EXPECT_FLOAT_EQ(rig.leftChain->mainTextureOffset().x,
                    -static_cast<float>(rig.ctx.time().time) * kMoveSpeed);
}

// Each command moves one pivot after the other, one second apiece: down is arm then blade, normal
// is blade then arm. The checks at one second prove the order, those at two seconds the end pose.
TEST(chainRoller, BladeDownTurnsTheArmThenTheBladeAndNormalReverses) {
    RollerRig rig(true);
    RuntimeTestContext* ctx = &rig.ctx;
    const double t0 = ctx->time().time;
    rig.cr->bladeDown();
    // The limit is counted from t0; two extra frames allow for the tween starting and ending on
    // frame boundaries.
    runUntilGameTime(*ctx, t0, 1.0 + 2 * ctx->frameSeconds());
    EXPECT_NEAR(rig.arm.transform().localEulerAngles().x, kArmDown, 0.01f);
    // The blade starts at 5 and may have begun to turn in the slack frames, so the test asks only
    // that it is still below 29.
    EXPECT_LT(rig.blade.transform().localEulerAngles().x, kBladeDown - 1.0f);
    // One more frame of slack than before, since the second tween can start only on a frame after
    // the first has ended.
    runUntilGameTime(*ctx, t0, 2.0 + 3 * ctx->frameSeconds());
    EXPECT_NEAR(rig.blade.transform().localEulerAngles().x, kBladeDown, 0.01f);

    const double t1 = ctx->time().time;
    rig.cr->bladeNormal();
    runUntilGameTime(*ctx, t1, 1.0 + 2 * ctx->frameSeconds());
    EXPECT_NEAR(rig.blade.transform().localEulerAngles().x, kBladeRest, 0.01f);
    EXPECT_NEAR(rig.arm.transform().localEulerAngles().x, kArmDown, 0.01f);
    runUntilGameTime(*ctx, t1, 2.0 + 3 * ctx->frameSeconds());
    EXPECT_NEAR(rig.arm.transform().localEulerAngles().x, kArmRest, 0.01f);
}

// With the second command at 0.5 s, the blade rises from 0.5 s until the first command's blade
// tween takes over at about 1 s and brings it to 30. The arm's return starts at about 1.5 s, after
// its downward tween, and ends at 10. The pose left behind is a mix: arm up, blade down.
TEST(chainRoller, TheLastTweenStartedOnAPivotDecidesItsAngle) {
    RollerRig rig(true);
    rig.cr->bladeDown();
    rig.ctx.simulate(0.5);
    rig.cr->bladeNormal(); // blade up at once; the arm keeps going down, then the blade follows it
    rig.ctx.simulate(3.0);
    EXPECT_NEAR(rig.arm.transform().localEulerAngles().x, kArmRest, 0.01f);
    EXPECT_NEAR(rig.blade.transform().localEulerAngles().x, kBladeDown, 0.01f);
}

// A zone's name and tag, and whether entering it must stop the machine.
struct ZoneCase {
    const char* name;
    const char* tag;
    bool stops;
};

std::ostream& operator<<(std::ostream& os, const ZoneCase& c) {
    return os << c.name << "/" << c.tag;
}

class chainRollerZone : public ::testing::TestWithParam<ZoneCase> {};

// Drives into a zone and follows both outcomes. A wrong tag must leave the zone, the controls and
// the task panel untouched; the right one freezes the body for two seconds and then hands the
// machine back in work mode.
TEST_P(chainRollerZone, TheStopZoneIsKnownByItsTagAloneAndTheMachineIsFreeTwoSecondsLater) {
    const ZoneCase& c = GetParam();
    RollerRig rig;
    Object& zone =
        machinetest::makeBoxAt(rig.scene, c.name, c.tag, {0.0f, 1.0f, 10.0f}, {6.0f, 2.0f, 2.0f}, true);
    auto* box = zone.getComponent<rc::BoxCollider>();
    rig.vehicle().input().throttle = 1.0f;
    // Ends at the stop or once the machine has passed the zone's centre at z = 10, so a zone that
    // does not stop it ends the wait too. Eight seconds without either fails the assertion below.
    const bool ended = rig.ctx.runUntil(
        [&] { return rig.cr->ChainRollerSpeed || rig.machine.transform().position().z > 10.0f; }, 8.0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(rig.cr->ChainRollerSpeed, c.stops);
    if (!c.stops) {
        EXPECT_TRUE(zone.activeSelf());
        EXPECT_TRUE(rig.stage.controls.activeSelf());
        EXPECT_FALSE(rig.taskComplete.activeSelf());
        return;
    }
    const double stop = rig.ctx.time().time;
    EXPECT_FALSE(zone.activeSelf());
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(rig.stage.controls.activeSelf());
    EXPECT_TRUE(rig.taskComplete.activeSelf());
    EXPECT_TRUE(rig.body().isFrozen());
    const glm::vec3 held = rig.machine.transform().position();

    // Just short of two seconds, to prove that the hold lasts; the next wait goes one frame
    // beyond, to prove that it ends.
    runUntilGameTime(rig.ctx, stop, 1.95);
    EXPECT_TRUE(rig.body().isFrozen());
    EXPECT_NEAR(glm::length(rig.machine.transform().position() - held), 0.0f, 0.01f);
    EXPECT_FALSE(rig.buttons.activeSelf());
    runUntilGameTime(rig.ctx, stop, 2.0 + rig.ctx.frameSeconds());
    EXPECT_FALSE(rig.taskComplete.activeSelf());
    EXPECT_TRUE(rig.buttons.activeSelf());
    EXPECT_FALSE(rig.arrow.activeSelf());
    EXPECT_FALSE(rig.body().isFrozen());
    EXPECT_TRUE(rig.stage.healthBar.activeSelf());
    EXPECT_TRUE(rig.stage.controls.activeSelf());
    EXPECT_FALSE(rig.stage.completed()) << "the stop does not complete the level";
    // The throttle set before the drive was not released by the test, so the freed body has to
    // move on without new input.
    rig.ctx.simulate(1.0);
    EXPECT_GT(rig.machine.transform().position().z, held.z + 0.2f) << "drives on in work mode";
}

// The second row changes only the name and still stops; the third keeps the name but changes the
// tag and does not.
INSTANTIATE_TEST_SUITE_P(Zones, chainRollerZone,
                         ::testing::Values(ZoneCase{"StayArea", "StayAreaL2", true},
                                           ZoneCase{"AnyName", "StayAreaL2", true},
                                           ZoneCase{"StayArea", "StayAreaL1", false}),
                         [](const auto& p) { return std::string(p.param.name) + p.param.tag; });

// The stop freezes the machine's own body, but the routine releases the body of `player`. Pointing
// `player` at another object separates the two: the machine stays frozen and the other body is
// freed. In normal use `player` must therefore be the machine itself, as RollerRig sets it.
TEST(chainRoller, TheRoutineFreesThePlayerNotTheFrozenBody) {
    RollerRig rig;
    Object& other = makeObject(rig.scene, "OtherVehicle");
    auto* otherBody = other.addComponent<rc::Rigidbody>();
    // Frozen beforehand, so that its release can be observed.
    otherBody->freezeAll();
    rig.cr->player = other.handle();
    machinetest::makeBoxAt(rig.scene, "Zone", "StayAreaL2", {0.0f, 1.0f, 10.0f}, {6.0f, 2.0f, 2.0f}, true);
    rig.vehicle().input().throttle = 1.0f;
    ASSERT_TRUE(rig.ctx.runUntil([&] { return rig.cr->ChainRollerSpeed; }, 8.0));
    rig.ctx.simulate(2.1);
    EXPECT_TRUE(rig.body().isFrozen());
    EXPECT_FALSE(otherBody->isFrozen());
}

} // namespace
