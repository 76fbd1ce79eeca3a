/*
 * A truck with a trailer is driven along +z towards a stop zone, and the tests follow it through
 * the level: held at first, freed when the instructions are confirmed, and held again once the
 * zone completes the level. The rig builds the level manager, camera, zone and truck, activates
 * the truck last and runs one frame, so each test starts with the truck waiting. Freeing goes
 * through the level manager's Ok(), which must come before any driving that is meant to move the
 * truck.
 */
#include "machines/truckTrailer.h"

#include "DrivenMachine.h"
#include "TaskStage.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A truck (with a trailer hitched behind it) on the ground at the origin, in
/// level `level`; the stop zone lies 12 m ahead.
struct TruckRig {
    RuntimeTestContext ctx;
    machinetest::TaskStage stage{ctx};
    rc::Scene& scene = ctx.scene();
    LevelManager& lm;
    Object& ground = drivetest::makeGround(scene);
    rc::FollowCamera& follow = drivetest::makeFollowCamera(scene);
    Object& truck = drivetest::makeMachine(scene, "Truck", {0.0f, 0.4f, 0.0f});
    Object& trailer = makeObject(scene, "Trailer", &truck);
    truckTrailer* tt = nullptr;

    explicit TruckRig(int level, const char* zoneName = "StayArea", const char* zoneTag = "StayAreaL3")
        : lm(drivetest::makeLevelManager(scene, level)) {
        // The zone is 2 m deep around z = 12, so it reaches from z = 11 to z = 13 in the truck's
        // path.
        machinetest::makeBoxAt(scene, zoneName, zoneTag, {0.0f, 1.0f, 12.0f}, {6.0f, 2.0f, 2.0f}, true);
        trailer.transform().setLocalPosition({0.0f, 0.0f, -4.5f});
        auto* box = trailer.addComponent<rc::BoxCollider>();
        box->setSize({2.0f, 1.5f, 4.0f});
        box->setCenter({0.0f, 0.9f, 0.0f});
        tt = truck.addComponent<truckTrailer>();
        tt->player = truck.handle();
        tt->followCamera = follow.object().handle();
        // These two values are read back from the camera in the set-up test, which proves that
        // they were copied to it.
        tt->Distance = 14.0f;
        tt->Height = 6.0f;
        truck.setActive(true);
        ctx.stepFrame();
    }
    rc::Rigidbody& body() { return drivetest::bodyOf(truck); }
    // Returns the distance covered along z, not the final position. The throttle stays at full
    // afterwards.
    float driveFor(double seconds) {
        const float z0 = truck.transform().position().z;
        drivetest::vehicleOf(truck).input().throttle = 1.0f;
        ctx.simulate(seconds);
        return truck.transform().position().z - z0;
    }
};

TEST(truckTrailer, SetUpRegistersFramesShowsTheInstructionsAndHoldsTheTruck) {
    TruckRig rig(3);
    EXPECT_EQ(truckTrailer::instance.get(), rig.tt);
    EXPECT_EQ(rig.follow.distance, 14.0f);
    EXPECT_EQ(rig.follow.height, 6.0f);
    EXPECT_TRUE(rig.lm.instructionPanel->activeSelf());
    EXPECT_TRUE(rig.body().isFrozen());
    // The frozen flag alone would not show that the truck is really held, so a second of full
    // throttle must move it by less than 1 cm.
    EXPECT_NEAR(rig.driveFor(1.0), 0.0f, 0.01f) << "held under throttle";
}

struct OkCase {
    int level;
    bool freed;
};

std::ostream& operator<<(std::ostream& os, const OkCase& c) {
    return os << "level " << c.level;
}

class truckTrailerOk : public ::testing::TestWithParam<OkCase> {};

// Both the flag and the actual movement are checked: a freed truck must cover more than 0.5 m in
// one second, and a held one practically nothing.
TEST_P(truckTrailerOk, ConfirmingTheInstructionsFreesTheTruckInLevelThreeOnly) {
    TruckRig rig(GetParam().level);
    rig.lm.Ok();
    EXPECT_EQ(!rig.body().isFrozen(), GetParam().freed);
    if (GetParam().freed)
        EXPECT_GT(rig.driveFor(1.0), 0.5f);
    else
        EXPECT_NEAR(rig.driveFor(1.0), 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Levels, truckTrailerOk,
                         ::testing::Values(OkCase{3, true}, OkCase{1, false}, OkCase{2, false},
                                           OkCase{5, false}),
                         [](const auto& p) { return "Level" + std::to_string(p.param.level); });

// No rig is built here, so no truck has registered, and the static call has to cope with that by
// returning false.
TEST(truckTrailer, WithoutATruckTheReleaseReportsNothingToFree) {
    EXPECT_FALSE(truckTrailer::releaseRegistered());
}

struct ZoneCase {
    const char* name;
    const char* tag;
    bool completes;
};

std::ostream& operator<<(std::ostream& os, const ZoneCase& c) {
    return os << c.name << "/" << c.tag;
}

class truckTrailerZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(truckTrailerZone, TheStopZoneCompletesTheLevelByNameAndTag) {
    const ZoneCase& c = GetParam();
    TruckRig rig(3, c.name, c.tag);
    rig.lm.Ok();
    drivetest::vehicleOf(rig.truck).input().throttle = 1.0f;
    // The second condition ends the run for zones that must not react: z = 14 is one metre past
    // the zone's far side. If neither happens within 10 s the truck got stuck, and the assertion
    // below fails instead of passing a "not completed" case by accident.
    const bool ended = rig.ctx.runUntil(
        [&] { return rig.stage.completed() || rig.truck.transform().position().z > 14.0f; }, 10.0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(rig.stage.completed(), c.completes);
    EXPECT_EQ(rig.body().isFrozen(), c.completes);
    EXPECT_EQ(rig.scene.findObject(c.name)->activeSelf(), !c.completes);
}

// Each failing case changes one of the two, the tag or the name, so a match on just one of them is
// shown to be insufficient.
INSTANTIATE_TEST_SUITE_P(Zones, truckTrailerZone,
                         ::testing::Values(ZoneCase{"StayArea", "StayAreaL3", true},
                                           ZoneCase{"StayArea", "StayAreaL5", false},
                                           ZoneCase{"Marker", "StayAreaL3", false}),
                         [](const auto& p) { return std::string(p.param.name) + p.param.tag; });

} // namespace
