/*
 * Checks the driving readouts, the gear toggle and the recovery of an overturned machine. The rig
 * joins a machine on flat ground, the touch controls' feed and the HUD with its texts and fade
 * image. Tests set the machine's velocity or pose directly, run physics steps or game time, and
 * then read the label texts, the feed's throttle or the machine's transform. The gear is shared
 * state: the HUD toggles it, and the feed holds the flag and applies it to the throttle.
 */
#include "machines/DrivingHud.h"

#include "DrivenMachine.h"
#include "TaskStage.h"
#include "machines/MobileButtons.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A machine on the ground (at x 3, z 5), the touch controls' feed and the HUD with its readouts.
struct HudRig {
    RuntimeTestContext ctx;
    rc::Scene& scene = ctx.scene();
    Object& ground = drivetest::makeGround(scene);
    Object& machine = drivetest::makeMachine(scene, "Machine", {3.0f, 0.4f, 5.0f});
    MobileButtons* feed = makeObject(scene, "Feed").addComponent<MobileButtons>();
    DrivingHud* hud = makeObject(scene, "Hud").addComponent<DrivingHud>();
    rc::Text* speed = makeObject(scene, "Speed").addComponent<rc::Text>();
    rc::Text* gear = makeObject(scene, "Gear").addComponent<rc::Text>();
    // Starts inactive, so an active fade later shows that a recovery is under way.
    rc::Image* fade = makeObject(scene, "Fade", nullptr, false).addComponent<rc::Image>();

    HudRig() {
        hud->speedText = speed->handleAs<rc::Text>();
        hud->gearLabel = gear->handleAs<rc::Text>();
        hud->fade = fade->handleAs<rc::Image>();
        // The machine comes alive after the HUD has its handles, and one frame then runs before
        // the test body begins.
        machine.setActive(true);
        ctx.stepFrame();
    }
    rc::Rigidbody& body() { return drivetest::bodyOf(machine); }
};

} // namespace

TEST(DrivingHud, TheGearButtonShowsTheDirectionAndTheReverseGear) {
    struct Case {
        const char* what;
        bool reverseGear;
        float velocityZ; // m/s along the machine's forward axis
        const char* shown;
    };
    // Expected speeds follow from the velocity without its sign: 4 m/s × 3.6 = 14.4 shows 14, and
    // -3 m/s gives 10.8, which shows 11.
    for (const Case& c : {Case{"standing", false, 0.0f, "D"}, Case{"rolling forward", false, 4.0f, "D"},
                          Case{"rolling backwards (brake)", false, -3.0f, "R"},
                          Case{"reverse gear in, standing", true, 0.0f, "R"},
                          Case{"reverse gear in, rolling back", true, -3.0f, "R"}}) {
        // A new rig for each case keeps gear and speed from carrying over into the next one.
        HudRig rig;
        rig.ctx.simulate(0.5); // settled on its wheels
        if (c.reverseGear) rig.hud->ToggleGear();
        rig.body().setVelocity({0.0f, 0.0f, c.velocityZ});
        // The velocity goes through a physics step first; the extra frame then gives the HUD a
        // chance to show the result.
        drivetest::stepPhysics(rig.ctx);
        rig.ctx.stepFrame();
        EXPECT_EQ(rig.gear->text, c.shown) << c.what;
        EXPECT_EQ(rig.speed->text, std::to_string(int(std::lround(std::abs(c.velocityZ) * 3.6f))))
            << c.what << ": the speedometer in km/h";
    }
}

TEST(DrivingHud, TheGearToggleTurnsTheThrottleBackwards) {
    HudRig rig;
    rig.feed->addThrottle = 1.0f; // the held boost of a released gas button, as after a tap
    rig.hud->ToggleGear();
    EXPECT_TRUE(rig.feed->reverseGear);
    // Called directly, without running a frame, so the throttle's sign depends on the gear flag
    // and the boost set above.
    rig.feed->FeedVehicle();
    EXPECT_LT(rig.feed->inputs.throttle, 0.0f);
    rig.hud->ToggleGear();
    rig.feed->FeedVehicle();
    EXPECT_GT(rig.feed->inputs.throttle, 0.0f);
}

TEST(DrivingHud, RecoverPutsAFlippedMachineUprightOnTheGroundNearWhereItWas) {
    struct Case {
        const char* what;
        glm::vec3 euler;
    };
    for (const Case& c : {Case{"on its roof", {0.0f, 30.0f, 180.0f}},
                          Case{"on its roof, heading the other way", {0.0f, -120.0f, 180.0f}},
                          Case{"on its roof, flipped end over end", {180.0f, 75.0f, 0.0f}}}) {
        HudRig rig;
        rig.machine.transform().setEulerAngles(c.euler);
        rig.machine.transform().setPosition({3.0f, 2.0f, 5.0f});
        rig.ctx.simulate(1.5); // it falls and lies there
        // Guards the test itself: if the machine had landed on its wheels, the upright check below
        // would prove nothing.
        ASSERT_LT(rig.machine.transform().up().y, 0.5f) << c.what;
        const glm::vec3 before = rig.machine.transform().position();

        rig.hud->Recover();
        rig.hud->Recover(); // a second press during the recovery does nothing
        rig.ctx.simulate(0.2);
        EXPECT_TRUE(rig.fade->object().activeSelf()) << c.what << ": fading";
        // With the 0.2 s above, the recovery including its fade has to finish within 2.2 s.
        rig.ctx.simulate(2.0);

        const rc::Transform& t = rig.machine.transform();
        EXPECT_GT(t.up().y, 0.98f) << c.what;
        // Measures horizontal distance only, since the recovery is expected to change the height.
        // The machine stands almost 6 m from the origin, so a reset to the origin would fail here.
        EXPECT_LT(glm::length(glm::vec2(t.position().x - before.x, t.position().z - before.z)), 1.0f)
            << c.what;
        EXPECT_NEAR(t.position().y, 0.4f, 0.6f) << c.what << ": on the ground";
        EXPECT_EQ(rig.hud->recoveries, 1) << c.what;
        EXPECT_FALSE(rig.hud->recovering()) << c.what;
        EXPECT_FALSE(rig.fade->object().activeSelf()) << c.what << ": the fade has cleared";
    }
}
