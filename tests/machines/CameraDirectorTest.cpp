/*
 * Checks how the camera view changes when a water tank truck sprays, when the player picks a view,
 * when a level draws with its own camera, and when the player drags across the screen. A rig
 * builds a small scene with truck, follow camera, director and label; the tests then start and
 * stop the water or press for the next view. After letting frames run, they compare the view the
 * follow camera reports with the text in the label. Timing matters throughout, because the work
 * view outlasts the spraying for a while and the look offset fades with game time.
 */
#include "machines/CameraDirector.h"

#include "DrivenMachine.h"
#include "TaskStage.h"
#include "flow/Preferences.h"
#include "machines/waterTank.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/InputRouter.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/FollowCamera.h"

#include <gtest/gtest.h>

#include <filesystem>

using machinetest::makeObject;
using rc::CameraView;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A water tank truck on the ground, followed by the level camera, and the director.
struct DirectorRig {
    // Members are initialised in declaration order, so the context must stay first and the scene
    // reference before everything built from it.
    RuntimeTestContext ctx;
    rc::Scene& scene = ctx.scene();
    Object& ground = drivetest::makeGround(scene);
    Object& machine = drivetest::makeMachine(scene, "WaterTank", {0.0f, 0.4f, 0.0f});
    Object& spray = makeObject(scene, "Spray", &machine, false);
    Object& controls = makeObject(scene, "SprayControls", nullptr, false);
    waterTank* tank = machine.addComponent<waterTank>();
    Object& cameraObject = makeObject(scene, "FollowCamera");
    rc::FollowCamera* follow = cameraObject.addComponent<rc::FollowCamera>();
    CameraDirector* cd = makeObject(scene, "Main Camera").addComponent<CameraDirector>();
    rc::Text* label = makeObject(scene, "Label").addComponent<rc::Text>();

    explicit DirectorRig(rc::RuntimeSettings settings = {}) : ctx(std::move(settings)) {
        // The Camera component sits on the same object as the follow camera, so deactivating that
        // object later stops both at once.
        cameraObject.addComponent<rc::Camera>();
        spray.transform().setLocalPosition({0.0f, 1.0f, -3.0f}); // the spray bar at the back
        tank->player = machine.handle();
        tank->waterTankControls = controls.handle();
        tank->exhaust = controls.handle();
        tank->water = spray.handle();
        cd->viewLabel = label->handleAs<rc::Text>();
        cd->viewNames = {"CHASE", "WORK", "CAB"};
        // The truck was built inactive; it is activated after its handles are set, so its
        // components do not start with empty references.
        machine.setActive(true);
        ctx.stepFrame();
    }
    void axis(const char* name, float value) { ctx.runtime().input().set(name, value); }
    std::string shown() const { return label->text; }
};

} // namespace

TEST(CameraDirector, TheWorkViewComesWithTheWorkPhaseAndGoesAfterIt) {
    DirectorRig rig;
    rig.ctx.simulate(0.5);
    EXPECT_EQ(rig.follow->shownView(), CameraView::Chase);
    EXPECT_EQ(rig.shown(), "CHASE");

    rig.tank->waterFlowStart(); // the player sprays
    rig.ctx.simulate(0.5);
    EXPECT_TRUE(rig.cd->working());
    EXPECT_EQ(rig.follow->shownView(), CameraView::Work);
    EXPECT_EQ(rig.shown(), "WORK");
    rig.ctx.simulate(1.0); // blended in: the camera looks at the spray
    const rc::Transform& cam = rig.cameraObject.transform();
    const glm::vec3 toSpray = glm::normalize(rig.spray.transform().position() - cam.position());
    // A dot product of 0.9 allows about 26 degrees between the view direction and the line to the
    // spray.
    EXPECT_GT(glm::dot(cam.forward(), toSpray), 0.9f);
    EXPECT_LT(cam.position().z, rig.spray.transform().position().z)
        << "behind the spray bar, looking over it the way the machine drives";
    EXPECT_GT(cam.forward().z, 0.5f) << "the way the machine drives";

    rig.tank->waterFlowStop();
    rig.ctx.simulate(1.0); // within the hold: a short pause in the work keeps the view
    EXPECT_EQ(rig.follow->shownView(), CameraView::Work);
    // Two seconds have now passed since the water stopped. The hold must therefore last longer
    // than 1 s and end before 2 s; changing it beyond these bounds breaks one of the two checks.
    rig.ctx.simulate(1.0);
    EXPECT_FALSE(rig.cd->working());
    EXPECT_EQ(rig.follow->shownView(), CameraView::Chase);
    EXPECT_EQ(rig.shown(), "CHASE");
}

TEST(CameraDirector, APlayerChoiceDuringTheWorkPhaseHoldsUntilItEnds) {
    DirectorRig rig;
    rig.tank->waterFlowStart();
    rig.ctx.simulate(0.3);
    ASSERT_EQ(rig.follow->shownView(), CameraView::Work);
    rig.cd->NextView(); // work → cab
    rig.ctx.stepFrame();
    EXPECT_EQ(rig.follow->shownView(), CameraView::Cab);
    rig.ctx.simulate(1.0);
    EXPECT_EQ(rig.follow->shownView(), CameraView::Cab) << "the work phase does not take the view back";
    rig.tank->waterFlowStop();
    rig.ctx.simulate(2.0);
    EXPECT_EQ(rig.follow->shownView(), CameraView::Cab) << "the chosen view stays after the work";
}

// The two inner scopes matter: the first rig is destroyed before the second opens the same
// directory, as in a real restart.
TEST(CameraDirector, TheChosenViewIsKeptAcrossARestart) {
    const auto dir = RuntimeTestContext::makeTempDir("camera-view");
    {
        DirectorRig rig(rc::RuntimeSettings{dir, {}});
        // Two presses go from chase over work to cab. The view is then read without running a
        // frame, so the choice has to take effect within the call.
        rig.cd->NextView();
        rig.cd->NextView();
        EXPECT_EQ(rig.follow->view(), CameraView::Cab);
    }
    {
        DirectorRig rig(rc::RuntimeSettings{dir, {}});
        rig.ctx.stepFrame();
        EXPECT_EQ(rig.follow->view(), CameraView::Cab);
        EXPECT_EQ(rig.shown(), "CAB");
    }
    // A fresh store reads the directory after both rigs are gone, so the value comes from what was
    // saved. 2 is the index of CAB in the rig's name list, counted from 0.
    EXPECT_EQ(rc::PreferenceStore(dir).getInt(PrefKeys::kCameraView), 2);
    std::filesystem::remove_all(dir);
}

TEST(CameraDirector, WhileALevelsOwnCameraDrawsTheButtonNamesItAndDoesNotCycle) {
    DirectorRig rig;
    rig.cd->ownViewName = "SITE";
    Object& own = makeObject(rig.scene, "BedCamera");
    own.addComponent<rc::Camera>();
    rig.cameraObject.setActive(false); // the level switches the rig off for its own camera
    rig.ctx.stepFrame();
    EXPECT_EQ(rig.shown(), "SITE");
    rig.cd->NextView();
    rig.ctx.stepFrame();
    EXPECT_EQ(rig.shown(), "SITE");
    EXPECT_EQ(rig.follow->view(), CameraView::Chase) << "no view chosen while the rig is off";
    rig.cameraObject.setActive(true);
    rig.ctx.stepFrame();
    EXPECT_EQ(rig.shown(), "CHASE");
}

TEST(CameraDirector, DragOnEmptyScreenLooksAroundAndTheViewEasesBack) {
    DirectorRig rig;
    rig.axis(rc::InputRouter::kLookDragX, 200.0f); // one frame's drag, pixels
    rig.ctx.stepFrame();
    // Back to 0 after one frame, so that the following frames see no further drag.
    rig.axis(rc::InputRouter::kLookDragX, 0.0f);
    EXPECT_NEAR(rig.follow->lookOffset().x, 200.0f * rig.cd->dragDegreesPerPixel, 0.01f);
    rig.ctx.simulate(1.0);
    // After a drag of 200 pixels, 40 degrees remain only if the rate is at least 0.2 degrees per
    // pixel; a lower setting would break this bound.
    EXPECT_GT(rig.follow->lookOffset().x, 40.0f) << "held for a moment";
    rig.ctx.simulate(4.0);
    EXPECT_LT(rig.follow->lookOffset().x, 1.0f) << "eased back behind the machine";
}
