/*
 * A water tank machine is checked for its two independent effects: the exhaust, which follows the
 * throttle at each physics step, and the water, which follows the two spray operations. The rig
 * connects the references before it activates the machine and runs the first frame, after which
 * the spray controls must be visible.
 */
#include "machines/waterTank.h"

#include "DrivenMachine.h"
#include "TaskStage.h"

#include <gtest/gtest.h>

using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

struct TankRig {
    RuntimeTestContext ctx;
    rc::Scene& scene = ctx.scene();
    Object& ground = drivetest::makeGround(scene);
    Object& controls = makeObject(scene, "SprayControls", nullptr, false);
    Object& machine = drivetest::makeMachine(scene, "WaterTank", {0.0f, 0.4f, 0.0f});
    Object& exhaust = makeObject(scene, "Exhaust", &machine, false);
    Object& water = makeObject(scene, "Water", &machine, false);
    waterTank* wt = machine.addComponent<waterTank>();

    TankRig() {
        wt->player = machine.handle();
        wt->waterTankControls = controls.handle();
        wt->exhaust = exhaust.handle();
        wt->water = water.handle();
        machine.setActive(true);
        ctx.stepFrame();
    }
};

TEST(waterTank, ShowsItsControlsAndTheExhaustFollowsTheThrottle) {
    TankRig rig;
    EXPECT_TRUE(rig.controls.activeSelf());
    // The small value 0.2 shows that there is no threshold to cross: a throttle other than zero
    // turns the exhaust on.
    for (float throttle : {1.0f, 0.0f, 0.2f, 0.0f}) {
        drivetest::vehicleOf(rig.machine).input().throttle = throttle;
        drivetest::stepPhysics(rig.ctx);
        EXPECT_EQ(rig.exhaust.activeSelf(), throttle != 0.0f) << throttle;
    }
}

TEST(waterTank, SprayButtonsSwitchTheWaterWhateverCameBefore) {
    TankRig rig;
    struct Step {
        void (waterTank::*op)();
        bool shown;
    };
    // The first step stops water that is already hidden, and both operations are repeated later. A
    // version that toggled would fail on the repeated start, since each operation has to set a
    // fixed state.
    const Step steps[] = {{&waterTank::waterFlowStop, false},
                          {&waterTank::waterFlowStart, true},
                          {&waterTank::waterFlowStart, true},
                          {&waterTank::waterFlowStop, false},
                          {&waterTank::waterFlowStop, false}};
    for (const Step& s : steps) {
        (rig.wt->*s.op)();
        EXPECT_EQ(rig.water.activeSelf(), s.shown);
    }
}

} // namespace
