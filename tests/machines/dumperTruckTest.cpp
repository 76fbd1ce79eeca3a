/*
 * Runs a dumperTruck inside a small simulated scene and checks, often to the millisecond, when and
 * in what order it changes that scene. Each test builds a DumperRig, which wires the truck, plays
 * its first frame and notes that moment as `start`; the test then presses DumperUp or DumperDown,
 * or sets the throttle, moves game time on and reads back joint angles, active flags and rigid
 * bodies. Times are counted from `start` for the level's set-up and from a noted `press` for
 * tipping. Two parameterised suites cover the set-up by level and the stop zone by name and tag.
 */
#include "machines/dumperTruck.h"

#include "DrivenMachine.h"
#include "TaskStage.h"
#include "platform/core/AnimationPlayer.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>
#include <vector>

using drivetest::runUntilGameTime;
using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

constexpr float kTrailerAngle = 300.0f; // tipped 60° backwards, read back in [0, 360)
constexpr float kDoorAngle = 80.0f;

/// A dumper truck on the ground at the origin with its tipping body, door,
/// cameras, dump buttons and the level-5 and level-6 set pieces; `level` is the
/// level being played. The truck first runs in the constructor's frame, at
/// game time `start`. Frames of 1 ms, so that moments are seen to the millisecond.
struct DumperRig {
    RuntimeTestContext ctx{rc::RuntimeSettings{}, 0.001};
    machinetest::TaskStage stage{ctx};
    rc::Scene& scene = ctx.scene();
    Object& ground = drivetest::makeGround(scene);
    rc::FollowCamera& follow = drivetest::makeFollowCamera(scene);
    Object& unloadCam = makeObject(scene, "UnloadCamera", nullptr, false);
    rc::AnimationPlayer* camMove = unloadCam.addComponent<rc::AnimationPlayer>();
    Object& controls = makeObject(scene, "DumperControls", nullptr, false);
    Object& l4 = makeObject(scene, "FracturedL4", nullptr, false);
    Object& l6 = makeObject(scene, "FracturedL6", nullptr, false);
    Object& boxOn = makeObject(scene, "BoxColliderOn", nullptr, false);
    // A reference, so the constructor has to bind it, and makeTruck runs at this place in the
    // member order. It must stay above the exhaust and the trailer, which take `&truck` as their
    // parent while they are being initialised.
    Object& truck;
    Object& exhaust = makeObject(scene, "Exhaust", &truck, false);
    Object& trailer = makeObject(scene, "Trailer", &truck);
    Object& door = makeObject(scene, "Door", &trailer);
    std::vector<Object*> pieces;
    dumperTruck* dt = nullptr;
    double start = 0.0;

    explicit DumperRig(int level, int pieceCount = 4) : truck(makeTruck(scene, level)) {
        // Off from the start, so a later enabled() can only mean that the truck switched the
        // camera move on.
        camMove->setEnabled(false);
        dt = truck.addComponent<dumperTruck>();
        dt->followCamera = follow.object().handle();
        dt->Distance = 11.0f;
        dt->Height = 4.5f;
        dt->unloadCamera = unloadCam.handle();
        dt->player = truck.handle();
        dt->dumperControls = controls.handle();
        dt->exhaust = exhaust.handle();
        dt->dumperTrailer = trailer.handle();
        dt->dumperDoor = door.handle();
        dt->trailerAngle = kTrailerAngle;
        dt->trailerDoorAngle = kDoorAngle;
        dt->fracturedObjectL4 = l4.handle();
        dt->fracturedObjectL6 = l6.handle();
        dt->boxColliderOn = boxOn.handle();
        for (int i = 0; i < pieceCount; ++i) {
            Object& p = scene.createObject("Piece" + std::to_string(i));
            // Pieces stand in a row at x = 10, 12, 14 and so on, clear of the truck and of each
            // other. They get a collider but no Rigidbody, so hasBody is false until the truck
            // adds one.
            p.transform().setPosition({10.0f + 2.0f * float(i), 3.0f, 0.0f});
            p.addComponent<rc::BoxCollider>()->setSize(glm::vec3(0.5f));
            pieces.push_back(&p);
            dt->ObjectL6.push_back(p.handle());
        }
        // Every field has to be set before this and the frame that follows, because that frame is
        // the truck's first run and `start` is read right after it.
        truck.setActive(true);
        ctx.stepFrame();
        start = ctx.time().time;
    }

    static Object& makeTruck(rc::Scene& s, int level) {
        drivetest::makeLevelManager(s, level);
        return drivetest::makeMachine(s, "DumperTruck", {0.0f, 0.4f, 0.0f});
    }

    float trailerX() const { return trailer.transform().localEulerAngles().x; }
    float doorX() const { return door.transform().localEulerAngles().x; }
    bool hasBody(int i) const { return pieces[size_t(i)]->getComponent<rc::Rigidbody>() != nullptr; }
    /// Game seconds after `from` at which each piece got its body (-1: never), watched until `until`.
    std::vector<double> bodyTimes(double from, double until) {
        // Only the first frame in which a body is seen is kept, because a filled entry is no
        // longer negative. The value is the time read after that frame, so it can lie up to one
        // frame after the real moment.
        std::vector<double> at(pieces.size(), -1.0);
        while (ctx.time().time < from + until) {
            ctx.stepFrame();
            for (size_t i = 0; i < pieces.size(); ++i)
                if (at[i] < 0.0 && hasBody(int(i))) at[i] = ctx.time().time - from;
        }
        return at;
    }
};

struct LevelSetUp {
    int level;
    bool l4Shown, level6Shown, followCameraOffAfter110ms;
};

std::ostream& operator<<(std::ostream& os, const LevelSetUp& c) {
    return os << "level " << c.level;
}

class dumperTruckStart : public ::testing::TestWithParam<LevelSetUp> {};

TEST_P(dumperTruckStart, PreparesItsLevelAfterTenMillisecondsAndTheUnloadingAHundredLater) {
    const LevelSetUp& c = GetParam();
    DumperRig rig(c.level);
    EXPECT_EQ(rig.follow.distance, 11.0f);
    EXPECT_EQ(rig.follow.height, 4.5f);
    EXPECT_FALSE(rig.l4.activeSelf()) << "nothing before 0.01 s";
    EXPECT_FALSE(rig.unloadCam.activeSelf());

    runUntilGameTime(rig.ctx, rig.start, 0.01);
    EXPECT_EQ(rig.l4.activeSelf(), c.l4Shown);
    for (Object* o : {&rig.boxOn, &rig.l6, &rig.controls, &rig.unloadCam})
        EXPECT_EQ(o->activeSelf(), c.level6Shown) << o->name();
    EXPECT_TRUE(rig.follow.object().activeSelf());
    EXPECT_FALSE(rig.dt->unloadingCam);

    // The second step comes 0.1 s after the first, so at 0.01 + 0.1 = 0.11 s; 0.105 s falls
    // between the two and must still show the follow camera.
    runUntilGameTime(rig.ctx, rig.start, 0.105);
    EXPECT_TRUE(rig.follow.object().activeSelf()) << "still on just before 0.11 s";
    runUntilGameTime(rig.ctx, rig.start, 0.11);
    EXPECT_EQ(!rig.follow.object().activeSelf(), c.followCameraOffAfter110ms);
    EXPECT_EQ(rig.dt->unloadingCam, c.followCameraOffAfter110ms);
    EXPECT_FALSE(rig.camMove->enabled()) << "the camera move waits for a raise";
}

INSTANTIATE_TEST_SUITE_P(Levels, dumperTruckStart,
                         ::testing::Values(LevelSetUp{5, true, false, false},
                                           LevelSetUp{6, false, true, true},
                                           LevelSetUp{4, false, false, false},
                                           LevelSetUp{3, false, false, false}),
                         [](const auto& p) { return "Level" + std::to_string(p.param.level); });

TEST(dumperTruck, RaiseInUnloadingModeTipsTheBodyOpensTheDoorAndReleasesThePiecesInTurn) {
    DumperRig rig(6);
    // Past 0.11 s, so unloading mode is on before the press; without it the raise would move no
    // camera and release no piece.
    runUntilGameTime(rig.ctx, rig.start, 0.2);
    ASSERT_TRUE(rig.dt->unloadingCam);
    const double press = rig.ctx.time().time;
    rig.dt->DumperUp();

    runUntilGameTime(rig.ctx, press, 0.09);
    EXPECT_FALSE(rig.camMove->enabled());
    runUntilGameTime(rig.ctx, press, 0.1);
    EXPECT_TRUE(rig.camMove->enabled()) << "camera move at 0.1 s";

    // The body takes the first 2 s and the door the third, so at 2 s one is finished and the other
    // has not begun.
    runUntilGameTime(rig.ctx, press, 2.0);
    EXPECT_NEAR(rig.trailerX(), kTrailerAngle, 0.01f) << "body raised at 2 s";
    EXPECT_NEAR(rig.doorX(), 0.0f, 0.01f) << "door waits for the body";
    runUntilGameTime(rig.ctx, press, 2.9);
    EXPECT_LT(rig.doorX(), kDoorAngle - 0.01f) << "door still opening";
    runUntilGameTime(rig.ctx, press, 3.002);
    EXPECT_NEAR(rig.doorX(), kDoorAngle, 0.01f) << "door open at 3 s";

    const std::vector<double> at = rig.bodyTimes(press, 5.6);
    const double frame = rig.ctx.frameSeconds();
    for (size_t i = 0; i < at.size(); ++i) {
        // A piece must get its body in the first frame at or after its moment: piece 2 is due at
        // 5.3 s and may be seen from 5.3 to just over 5.301 s. The 1e-6 absorbs rounding, and an
        // entry of -1 fails here.
        EXPECT_GE(at[i], 5.1 + 0.1 * double(i) - 1e-6) << "piece " << i;
        EXPECT_LT(at[i], 5.1 + 0.1 * double(i) + frame + 1e-6) << "piece " << i;
        EXPECT_EQ(rig.pieces[i]->getComponent<rc::Rigidbody>()->mass(), dumperTruck::kPieceMass);
    }
    const float y0 = rig.pieces[0]->transform().position().y;
    rig.ctx.simulate(0.3);
    EXPECT_LT(rig.pieces[0]->transform().position().y, y0 - 0.1f) << "a released piece falls";
}

TEST(dumperTruck, ASecondRaiseGivesNoPieceASecondBodyAndAnExistingBodyIsKept) {
    DumperRig rig(6, 2);
    auto* own = rig.pieces[1]->addComponent<rc::Rigidbody>();
    // The mass of 3 marks this body as the piece's own, so an overwritten mass would show below.
    own->setMass(3.0f);
    own->setUseGravity(false);
    runUntilGameTime(rig.ctx, rig.start, 0.2);
    rig.dt->DumperUp();
    rig.ctx.simulate(1.0);
    // The second press falls in the middle of the first raise. Should both run to their end, the
    // releases come at 5.1 and 5.2 s and again at 6.1 and 6.2 s, all within the 7 s simulated.
    rig.dt->DumperUp();
    rig.ctx.simulate(6.0);
    for (Object* p : rig.pieces)
        EXPECT_EQ(p->getComponents<rc::Rigidbody>().size(), 1u) << p->name();
    EXPECT_EQ(rig.pieces[1]->getComponent<rc::Rigidbody>()->mass(), 3.0f);
    EXPECT_TRUE(rig.camMove->enabled());
}

TEST(dumperTruck, ARaiseBeforeUnloadingModeOnlyRunsTheTweens) {
    // Level 5 never enters the mode. Level 6 enters it at 0.11 s, after the press but long before
    // the releases would be due at 5.1 s, and still nothing is released: a mode that arrives late
    // does not catch up on an earlier press.
    for (int level : {6, 5}) {
        DumperRig rig(level);
        rig.dt->DumperUp(); // level 6: within the first 0.11 s
        rig.ctx.simulate(6.0);
        EXPECT_NEAR(rig.trailerX(), kTrailerAngle, 0.01f) << level;
        EXPECT_NEAR(rig.doorX(), kDoorAngle, 0.01f) << level;
        EXPECT_FALSE(rig.camMove->enabled()) << level;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(rig.hasBody(i)) << level;
    }
}

TEST(dumperTruck, LoweringClosesTheDoorFirstThenTheBody) {
    DumperRig rig(5);
    rig.dt->DumperUp();
    rig.ctx.simulate(3.1);
    const double press = rig.ctx.time().time;
    rig.dt->DumperDown();
    runUntilGameTime(rig.ctx, press, 1.001);
    EXPECT_NEAR(rig.doorX(), 0.0f, 0.01f);
    EXPECT_NEAR(rig.trailerX(), kTrailerAngle, 0.01f);
    runUntilGameTime(rig.ctx, press, 3.002);
    // A lowered body may read as 359.995 instead of -0.005, so the angle is brought into [-180,
    // 180) first: 359.995 + 180 = 539.995, modulo 360 is 179.995, minus 180 is -0.005.
    EXPECT_NEAR(std::fmod(rig.trailerX() + 180.0f, 360.0f) - 180.0f, 0.0f, 0.01f);
}

TEST(dumperTruck, AnUnsetPieceIsSkippedWithAnErrorAndAnEmptyListReleasesNothing) {
    DumperRig rig(6, 3);
    // Entry 1 is the middle of three, so the entry after it shows whether a skipped piece still
    // uses up its 0.1 s.
    rig.dt->ObjectL6[1].reset();
    runUntilGameTime(rig.ctx, rig.start, 0.2);
    const double press = rig.ctx.time().time;
    rig.dt->DumperUp();
    const std::vector<double> at = rig.bodyTimes(press, 5.5);
    EXPECT_NEAR(at[0], 5.1, rig.ctx.frameSeconds() + 1e-6);
    EXPECT_LT(at[1], 0.0);
    EXPECT_NEAR(at[2], 5.3, rig.ctx.frameSeconds() + 1e-6) << "later pieces keep their moments";
    EXPECT_TRUE(rig.ctx.logged("\"ObjectL6\" entry 1 is not set"));

    DumperRig empty(6, 0);
    runUntilGameTime(empty.ctx, empty.start, 0.2);
    empty.dt->DumperUp();
    empty.ctx.simulate(5.5);
    EXPECT_TRUE(empty.camMove->enabled());
    EXPECT_EQ(empty.stage.problemsOf("dumperTruck"), 0);
}

TEST(dumperTruck, ExhaustFollowsTheThrottleInTheSamePhysicsStep) {
    DumperRig rig(5);
    rc::VehicleController& vehicle = drivetest::vehicleOf(rig.truck);
    // Rest, full, held, partial, rest, reverse and rest again: a negative throttle has to smoke
    // too. Each value gets a single physics step, so a reaction one step late would fail.
    const float inputs[] = {0.0f, 1.0f, 1.0f, 0.3f, 0.0f, -1.0f, 0.0f};
    for (float throttle : inputs) {
        vehicle.input().throttle = throttle;
        drivetest::stepPhysics(rig.ctx);
        EXPECT_EQ(rig.exhaust.activeSelf(), throttle != 0.0f) << throttle;
    }
}

struct ZoneCase {
    const char* name;
    const char* tag;
    bool completes;
};

std::ostream& operator<<(std::ostream& os, const ZoneCase& c) {
    return os << c.name << "/" << c.tag;
}

class dumperTruckZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(dumperTruckZone, DrivingIntoTheStopZoneCompletesOnlyByNameAndTag) {
    const ZoneCase& c = GetParam();
    DumperRig rig(5);
    Object& zone =
        machinetest::makeBoxAt(rig.scene, c.name, c.tag, {0.0f, 1.0f, 12.0f}, {6.0f, 2.0f, 2.0f}, true);
    drivetest::vehicleOf(rig.truck).input().throttle = 1.0f;
    // Stops either at completion or once the truck is past the zone's centre. The ASSERT below is
    // needed because the cases that must not complete would also pass with a truck that never got
    // there.
    const bool reached = rig.ctx.runUntil(
        [&] { return rig.truck.transform().position().z > 12.0f || rig.stage.completed(); }, 8.0);
    ASSERT_TRUE(reached) << "the truck drove through the zone's place";
    EXPECT_EQ(rig.stage.completed(), c.completes);
    EXPECT_EQ(zone.activeSelf(), !c.completes);
    EXPECT_EQ(drivetest::bodyOf(rig.truck).isFrozen(), c.completes);
    if (c.completes) {
        const glm::vec3 at = rig.truck.transform().position();
        // The test does not release the throttle, so the truck staying put for a second shows that
        // the freeze holds against the drive input.
        rig.ctx.simulate(1.0);
        EXPECT_NEAR(glm::length(rig.truck.transform().position() - at), 0.0f, 0.01f) << "held by the freeze";
    }
}

// With tipping events set, reaching the spot starts them (the load pouring out,
// which completes the level when it has landed) instead of completing at once.
TEST(dumperTruck, ReachingTheSpotWithTippingEventsRunsThemOnceAndHoldsTheTruck) {
    DumperRig rig(5);
    Object& zone = machinetest::makeBoxAt(rig.scene, "StayArea", dumperTruck::kStayAreaTag,
                                          {0.0f, 1.0f, 12.0f}, {6.0f, 2.0f, 2.0f}, true);
    int tipped = 0;
    rig.dt->onTipped.addListener([&](float) { ++tipped; });
    drivetest::vehicleOf(rig.truck).input().throttle = 1.0f;
    ASSERT_TRUE(
        rig.ctx.runUntil([&] { return tipped > 0 || rig.truck.transform().position().z > 12.0f; }, 8.0));
    // Another second at the spot gives a trigger that fired again the time to raise the count
    // above 1.
    rig.ctx.simulate(1.0);
    EXPECT_EQ(tipped, 1);
    EXPECT_FALSE(rig.stage.completed()) << "the events complete the level, not the zone";
    EXPECT_FALSE(zone.activeSelf());
    EXPECT_TRUE(drivetest::bodyOf(rig.truck).isFrozen());
}

INSTANTIATE_TEST_SUITE_P(Zones, dumperTruckZone,
                         ::testing::Values(ZoneCase{"StayArea", "StayAreaL5", true},
                                           ZoneCase{"StayArea", "StayAreaL3", false},
                                           ZoneCase{"Marker", "StayAreaL5", false}),
                         [](const auto& p) { return std::string(p.param.name) + p.param.tag; });

} // namespace
