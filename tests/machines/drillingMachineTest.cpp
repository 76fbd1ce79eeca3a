/*
 * Checks the drilling machine from set-up through its stop to the start of drilling. DrillRig
 * places a zone 10 m ahead, wires the component and activates the machine; driveToTheStop() holds
 * the throttle and returns the stop time, from which the later stages are measured. The stop
 * freezes the body, and a timed sequence then moves it to the working pose and offers the drill
 * button. Calling drilling() releases the body, and as the throttle is still held the machine
 * drives on.
 */
#include "machines/drillingMachine.h"

#include "DrivenMachine.h"
#include "TaskStage.h"
#include "platform/core/Runtime.h"
#include "platform/core/TweenAnimation.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using drivetest::runUntilGameTime;
using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A drilling machine of level 1 on the ground at the origin, facing the stop
/// zone 10 m ahead; the working pose marker lies off to the side, turned.
struct DrillRig {
    RuntimeTestContext ctx;
    machinetest::TaskStage stage{ctx};
    rc::Scene& scene = ctx.scene();
    LevelManager& lm = drivetest::makeLevelManager(scene, 1);
    Object& ground = drivetest::makeGround(scene);
    Object& taskComplete = makeObject(scene, "TaskComplete", nullptr, false);
    rc::FollowCamera& follow = drivetest::makeFollowCamera(scene);
    Object& playerControls = makeObject(scene, "PlayerControls", nullptr, false);
    Object& drillButton = makeObject(scene, "DrillButton", nullptr, false);
    Object& road = makeObject(scene, "Road");
    rc::MeshRenderer* roadMesh = road.addComponent<rc::MeshRenderer>();
    Object& pose = makeObject(scene, "StayPosition");
    // Bound in the constructor's initializer list, as its name and tag are arguments; it has to be
    // declared after `scene`.
    Object& zone;
    Object& arrows = makeObject(scene, "Arrows");
    Object& healthBar = makeObject(scene, "DrillBar", nullptr, false);
    std::vector<Object*> section;
    Object& machine = drivetest::makeMachine(scene, "DrillingMachine", {0.0f, 0.4f, 0.0f});
    Object& drill = makeObject(scene, "Drill", &machine);
    rc::TweenAnimation* drillMove = drill.addComponent<rc::TweenAnimation>();
    Object& exhausts = makeObject(scene, "Exhausts", &machine, false);
    Object& siren = makeObject(scene, "Siren", &machine, false);
    drillingMachine* dm = nullptr;

    // The defaults describe the zone that stops the machine, so a test names only what it wants to
    // differ.
    explicit DrillRig(const char* zoneName = "StayArea", const char* zoneTag = "StayAreaL1",
                      int sectionCount = 3)
        : zone(machinetest::makeBoxAt(scene, zoneName, zoneTag, {0.0f, 1.0f, 10.0f}, {6.0f, 2.0f, 2.0f},
                                      true)) {
        stage.gm->taskComplete = taskComplete.handle();
        // The pose is beside the driving line, beyond the zone and turned by 30 degrees, so a
        // machine that merely stopped in the zone cannot be mistaken for one that was moved there.
        pose.transform().setPosition({1.5f, 0.45f, 12.0f});
        pose.transform().setEulerAngles({0.0f, 30.0f, 0.0f});
        rc::TweenAnimationStep down;
        down.to = {0.0f, -1.0f, 0.0f};
        // Relative to the drill's current local position: the animation lowers it by one unit from
        // wherever it is.
        down.relative = true;
        drillMove->steps = {down};
        drillMove->autoplay = false;
        dm = machine.addComponent<drillingMachine>();
        dm->followCamera = follow.object().handle();
        dm->Distance = 7.0f;
        dm->Height = 2.5f;
        dm->body = drill.handle();
        dm->playerControls = playerControls.handle();
        dm->Exhausts = exhausts.handle();
        dm->sirenLights = siren.handle();
        dm->drillingBtn = drillButton.handle();
        for (int i = 0; i < sectionCount; ++i) {
            section.push_back(&makeObject(scene, "Section" + std::to_string(i)));
            dm->roadObjects.push_back(section.back()->handle());
        }
        dm->road = road.handle();
        dm->stayPossition = pose.handle();
        dm->stayArea = zone.handle();
        dm->arrows = arrows.handle();
        dm->healthBar = healthBar.handle();
        machine.setActive(true);
        ctx.stepFrame();
    }

    rc::VehicleController& vehicle() { return drivetest::vehicleOf(machine); }
    rc::Rigidbody& body() { return drivetest::bodyOf(machine); }
    // True only if every piece is shown, and therefore also true for an empty section.
    bool sectionShown() const {
        for (Object* o : section)
            if (!o->activeSelf()) return false;
        return true;
    }
    /// Drives until the stop; returns its game time (or -1).
    double driveToTheStop() {
        vehicle().input().throttle = 1.0f;
        const bool stopped =
            ctx.runUntil([&] { return dm->drillingdrag || machine.transform().position().z > 10.0f; }, 8.0);
        return stopped && dm->drillingdrag ? ctx.time().time : -1.0;
    }
};

TEST(drillingMachine, SetUpShowsTheControlsAndInstructionsAndHidesTheRoadSection) {
    DrillRig rig;
    EXPECT_EQ(drillingMachine::instance.get(), rig.dm);
    EXPECT_EQ(rig.follow.distance, 7.0f);
    EXPECT_EQ(rig.follow.height, 2.5f);
    EXPECT_TRUE(rig.playerControls.activeSelf());
    EXPECT_TRUE(rig.lm.instructionPanel->activeSelf());
    for (Object* o : rig.section)
        EXPECT_FALSE(o->activeSelf()) << o->name();
    EXPECT_FALSE(rig.dm->drillingdrag);

    // An empty road section is allowed: set-up must log no problem for it.
    DrillRig empty("StayArea", "StayAreaL1", 0);
    EXPECT_EQ(empty.stage.problemsOf("drillingMachine"), 0);
}

// Follows one stop through its stages. At once the body freezes and the task panel appears; at 2 s
// the panel goes and the screen darkens; at 3 s the machine is placed and the road section shown;
// at 5 s the drill button appears. Each stage is checked shortly before and shortly after it is
// due.
TEST(drillingMachine, TheStopRunsTheTwoThreeFiveSecondSequenceAndSnapsToTheExactPose) {
    DrillRig rig;
    const double stop = rig.driveToTheStop();
    ASSERT_GE(stop, 0.0);
    EXPECT_TRUE(rig.taskComplete.activeSelf());
    EXPECT_TRUE(rig.zone.activeSelf()) << "the zone stays";
    EXPECT_FALSE(rig.zone.getComponent<rc::BoxCollider>()->enabled());
    EXPECT_TRUE(rig.body().isFrozen());
    EXPECT_FALSE(rig.arrows.activeSelf());
    const glm::vec3 held = rig.machine.transform().position();

    // Throttle stays held: exhaust and siren follow it, the frozen body does not move.
    runUntilGameTime(rig.ctx, stop, 1.95);
    EXPECT_TRUE(rig.exhausts.activeSelf());
    EXPECT_TRUE(rig.siren.activeSelf());
    EXPECT_NEAR(glm::length(rig.machine.transform().position() - held), 0.0f, 0.01f);
    EXPECT_TRUE(rig.taskComplete.activeSelf());
    runUntilGameTime(rig.ctx, stop, 2.0 + rig.ctx.frameSeconds());
    EXPECT_FALSE(rig.taskComplete.activeSelf());
    EXPECT_TRUE(rig.stage.gm->BlackScreen->object().activeSelf()) << "fading to black";

    runUntilGameTime(rig.ctx, stop, 2.95);
    EXPECT_FALSE(rig.sectionShown());
    // Waits for the very frame in which the section appears, so the pose is compared before later
    // steps could shift the machine. That is why the position below can be tested for equality.
    ASSERT_TRUE(rig.ctx.runUntil([&] { return rig.sectionShown(); }, 0.2));
    EXPECT_NEAR(rig.ctx.time().time - stop, 3.0, 2 * rig.ctx.frameSeconds());
    EXPECT_EQ(rig.machine.transform().position(), rig.pose.transform().position());
    // Compared component by component, so the sign of the quaternion must match as well as the
    // rotation.
    const glm::quat got = rig.machine.transform().rotation(), want = rig.pose.transform().rotation();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << "rotation component " << i;
    EXPECT_FALSE(rig.zone.activeSelf());
    EXPECT_FALSE(rig.pose.activeSelf());
    // The road object stays active and only its renderer is switched off.
    EXPECT_TRUE(rig.road.activeSelf());
    EXPECT_FALSE(rig.roadMesh->enabled());
    const glm::vec3 snapped = rig.machine.transform().position();

    runUntilGameTime(rig.ctx, stop, 4.95);
    EXPECT_FALSE(rig.drillButton.activeSelf());
    // The placed machine must not drift although the throttle is still held.
    EXPECT_NEAR(glm::length(rig.machine.transform().position() - snapped), 0.0f, 0.01f) << "still held";
    runUntilGameTime(rig.ctx, stop, 5.0 + rig.ctx.frameSeconds());
    EXPECT_TRUE(rig.drillButton.activeSelf());
    EXPECT_TRUE(rig.dm->drillingdrag);
    EXPECT_FALSE(rig.stage.completed()) << "the drilling machine never completes the level";
}

// A zone's name and tag, and whether the pair must stop the machine.
struct ZoneCase {
    const char* name;
    const char* tag;
    bool stops;
};

std::ostream& operator<<(std::ostream& os, const ZoneCase& c) {
    return os << c.name << "/" << c.tag;
}

class drillingMachineZone : public ::testing::TestWithParam<ZoneCase> {};

// Here both name and tag have to match. For the other pairs the machine runs on with its body free
// and the zone's collider still enabled.
TEST_P(drillingMachineZone, OnlyTheRightNameAndTagStopTheMachine) {
    const ZoneCase& c = GetParam();
    DrillRig rig(c.name, c.tag);
    // The returned time is ignored, because -1 is the expected result for the zones that do not
    // stop the machine.
    rig.driveToTheStop();
    EXPECT_EQ(rig.dm->drillingdrag, c.stops);
    EXPECT_EQ(rig.body().isFrozen(), c.stops);
    EXPECT_EQ(rig.taskComplete.activeSelf(), c.stops);
    EXPECT_EQ(rig.zone.getComponent<rc::BoxCollider>()->enabled(), !c.stops);
}

INSTANTIATE_TEST_SUITE_P(Zones, drillingMachineZone,
                         ::testing::Values(ZoneCase{"StayArea", "StayAreaL1", true},
                                           ZoneCase{"StayArea", "StayAreaL2", false},
                                           ZoneCase{"Marker", "StayAreaL1", false}),
                         [](const auto& p) { return std::string(p.param.name) + p.param.tag; });

TEST(drillingMachine, DrillingPlaysTheAnimationShowsTheBarAndFreesTheMachine) {
    DrillRig rig;
    ASSERT_GE(rig.driveToTheStop(), 0.0);
    // A little over five seconds, so the last stage has run and the button is there before
    // drilling starts.
    rig.ctx.simulate(5.1);
    ASSERT_TRUE(rig.drillButton.activeSelf());
    EXPECT_FALSE(rig.drillMove->isPlaying());
    // Read in local space, so that the machine's own movement does not enter the comparison below.
    const float drillY = rig.drill.transform().localPosition().y;
    rig.dm->drilling();
    EXPECT_TRUE(rig.drillMove->isPlaying());
    EXPECT_TRUE(rig.healthBar.activeSelf());
    EXPECT_FALSE(rig.body().isFrozen());
    rig.ctx.simulate(1.1);
    EXPECT_NEAR(rig.drill.transform().localPosition().y, drillY - 1.0f, 1e-4f);
    const glm::vec3 before = rig.machine.transform().position();
    // The throttle from the drive is still set, so movement here proves that drilling() freed the
    // body.
    rig.ctx.simulate(1.0);
    EXPECT_GT(glm::length(rig.machine.transform().position() - before), 0.2f) << "drives again";
}

// Reverse counts as throttle too. Returning to zero after each direction shows that both objects
// are switched off again within one physics step.
TEST(drillingMachine, ExhaustAndSirenFollowTheThrottleEveryPhysicsStep) {
    DrillRig rig;
    for (float throttle : {1.0f, 0.0f, -1.0f, 0.0f}) {
        rig.vehicle().input().throttle = throttle;
        drivetest::stepPhysics(rig.ctx);
        EXPECT_EQ(rig.exhausts.activeSelf(), throttle != 0.0f) << throttle;
        EXPECT_EQ(rig.siren.activeSelf(), throttle != 0.0f) << throttle;
    }
}

} // namespace
