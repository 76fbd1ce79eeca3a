/*
 * A road roller on flat ground gets throttle values written straight into its vehicle input, and
 * the tests check that its siren lights and smoke objects follow. The rig connects the references
 * while setting up the machine, then activates it and runs one frame.
 */
#include "machines/roadRoller.h"

#include "DrivenMachine.h"
#include "TaskStage.h"

#include <gtest/gtest.h>

#include <vector>

using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

struct RoadRollerRig {
    RuntimeTestContext ctx;
    rc::Scene& scene = ctx.scene();
    Object& ground = drivetest::makeGround(scene);
    Object& machine = drivetest::makeMachine(scene, "RoadRoller", {0.0f, 0.4f, 0.0f});
    Object& siren = makeObject(scene, "Siren", &machine, false);
    std::vector<Object*> smoke;
    roadRoller* rr = nullptr;

    explicit RoadRollerRig(int smokeCount) {
        rr = machine.addComponent<roadRoller>();
        rr->player = machine.handle();
        rr->sirenLights = siren.handle();
        for (int i = 0; i < smokeCount; ++i) {
            smoke.push_back(&makeObject(scene, "Smoke" + std::to_string(i), &machine, false));
            rr->silencerParticles.push_back(smoke.back()->handle());
        }
        machine.setActive(true);
        ctx.stepFrame();
    }
};

TEST(roadRoller, ParticlesAndSirenSwitchTogetherInTheStepTheThrottleChanges) {
    // The run with no smoke objects shows that the siren does not depend on the particle list
    // having entries.
    for (int smokeCount : {2, 0}) {
        RoadRollerRig rig(smokeCount);
        // The repeated 1.0 checks that the effects stay on instead of toggling, and -0.5 that
        // reversing counts as throttle too.
        for (float throttle : {1.0f, 1.0f, 0.0f, -0.5f, 0.0f}) {
            drivetest::vehicleOf(rig.machine).input().throttle = throttle;
            drivetest::stepPhysics(rig.ctx);
            const bool on = throttle != 0.0f;
            EXPECT_EQ(rig.siren.activeSelf(), on) << smokeCount << " smoke, throttle " << throttle;
            for (Object* s : rig.smoke)
                EXPECT_EQ(s->activeSelf(), on) << s->name();
        }
    }
}

TEST(roadRoller, AMissingPlayerIsReportedOnceAndKeepsTheEffectsOff) {
    RoadRollerRig rig(1);
    // The reference is cleared after the first frame, so the loss is met while running. Half a
    // second spans many frames, yet one report is expected.
    rig.rr->player.reset();
    rig.ctx.simulate(0.5);
    EXPECT_EQ(rig.ctx.log().count("\"player\" is not set"), 1);
    EXPECT_FALSE(rig.siren.activeSelf());
}

} // namespace
