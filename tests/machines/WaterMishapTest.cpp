/*
 * Drives a machine into a pond and follows the mishap through time: the splash starts at entry,
 * the machine sinks, and the failure panel opens about a second later. The stage's GameManager and
 * WaterMishap share one panel, whose message must end up naming the water. Splash and panel start
 * inactive, so finding them active shows that the mishap switched them on.
 */
#include "machines/WaterMishap.h"

#include "DrivenMachine.h"
#include "TaskStage.h"
#include "machines/waterMoving.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

TEST(WaterMishap, TheMachineThatDrivesInSplashesAndSinksBeforeTheFailurePanel) {
    RuntimeTestContext ctx;
    machinetest::TaskStage stage{ctx};
    rc::Scene& scene = ctx.scene();
    drivetest::makeGround(scene);
    Object& pond =
        machinetest::makeBoxAt(scene, "Pond", "Water", {0.0f, 0.2f, 12.0f}, {10.0f, 1.0f, 6.0f}, true);
    pond.addComponent<rc::MeshRenderer>();
    pond.addComponent<waterMoving>();
    Object& panel = makeObject(scene, "GameOver", nullptr, false);
    rc::Text* message = makeObject(scene, "Message", &panel).addComponent<rc::Text>();
    // A different text to begin with, so the last check on the message proves it was replaced.
    message->text = "The machine is stuck. Try again!";
    stage.gm->gameOverPan = panel.handle();
    Object& splashObject = makeObject(scene, "WaterSplash", nullptr, false);
    auto* splash = splashObject.addComponent<rc::ParticleEmitter>();
    splash->emitting = false;
    auto* mishap = makeObject(scene, "Main Camera").addComponent<WaterMishap>();
    mishap->splash = splash->handleAs<rc::ParticleEmitter>();
    mishap->gameOverPanel = panel.handle();
    mishap->waterText = "drove into the water";
    Object& machine = drivetest::makeMachine(scene, "Roller", {0.0f, 0.4f, 0.0f});
    machine.setActive(true);
    ctx.stepFrame();

    // The pond's near edge is at z 9, so at a steady 8 m/s the machine's origin would need about
    // 1.1 s to get there, well inside the 3 s limit below.
    drivetest::bodyOf(machine).setVelocity({0.0f, 0.0f, 8.0f}); // rolls into the pond
    ASSERT_TRUE(ctx.runUntil([&] { return mishap->happened(); }, 3.0));
    // The expected splash height is the pond object's own y, 0.2, and not the top of its trigger
    // box, which reaches 0.7.
    const float surfaceY = pond.transform().position().y;
    // Read as soon as the mishap is reported, as the base from which both sinking depths are
    // measured.
    const float atEntry = machine.transform().position().y;
    EXPECT_TRUE(splashObject.activeSelf());
    EXPECT_TRUE(splash->emitting);
    EXPECT_NEAR(splashObject.transform().position().y, surfaceY, 1e-4f) << "at the water surface";
    EXPECT_NEAR(splashObject.transform().position().z, machine.transform().position().z, 0.5f)
        << "where it went in";
    EXPECT_FALSE(panel.activeSelf()) << "the panel waits a second";

    ctx.simulate(0.5);
    EXPECT_LT(machine.transform().position().y, atEntry - 0.8f) << "sinking";
    // Together with the 0.5 s above this makes 1.1 s since entry, just past the panel's one second
    // wait.
    ctx.simulate(0.6);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_NEAR(machine.transform().position().y, atEntry - mishap->sinkMetres, 0.05f) << "sunk by then";
    EXPECT_EQ(message->text, "drove into the water") << "the failure names the cause";
    EXPECT_FALSE(splash->emitting) << "the splash is over";
}
