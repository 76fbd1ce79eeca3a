/*
 * Checks where the follow camera stands and looks, in runtimes stepped at fixed frame times. Tests
 * of the plain chase use Rig, whose target is a bare object, so the expected places can be worked
 * out by hand; others use real vehicles to see how the camera picks its own target. Later tests
 * add walls, the work and cab views, a held look, and the framing of a machine's box. The camera
 * eases towards its goal, so tests simulate some time before they measure.
 */
#include "platform/vehicle/FollowCamera.h"

#include "platform/vehicle/VehicleController.h"

#include "VehicleTestScene.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

/// A camera following a plain object, in a runtime with the given frame time.
struct Rig {
    RuntimeTestContext ctx;
    Object* target;
    FollowCamera* camera;
    // The frame time goes to the context, so two rigs can cover the same time in different numbers
    // of frames.
    explicit Rig(double frameSeconds) : ctx({}, frameSeconds) {
        target = &ctx.scene().createObject("Target");
        Object& cam = ctx.scene().createObject("Camera");
        camera = cam.addComponent<FollowCamera>();
        camera->target = target->handle();
        camera->distance = 6.0f;
        camera->height = 2.0f;
        camera->positionDamping = 2.0f;
        // Runs one frame with the target still at the origin, before a test moves anything.
        ctx.stepFrame();
    }
    glm::vec3 position() const { return camera->object().transform().position(); }
};

} // namespace

TEST(FollowCamera, SitsBehindAndAboveThePlayerVehicleLookingAtIt) {
    RuntimeTestContext ctx;
    makeFlatGround(ctx.scene());
    VehicleController& v = makeMachine(ctx.scene(), "Machine", {5.0f, 1.0f, 3.0f});
    v.transform().setEulerAngles({0.0f, 90.0f, 0.0f}); // facing +X
    Object& cam = ctx.scene().createObject("Camera");
    // No target is set, so the camera has to find the player vehicle by itself.
    auto* follow = cam.addComponent<FollowCamera>();
    follow->distance = 7.0f;
    follow->height = 3.0f;
    ctx.simulate(1.0);

    EXPECT_EQ(follow->currentTarget(), &v.object());
    const glm::vec3 target = v.transform().position();
    // The machine faces +X, so 7 behind it is -7 on x, and the height adds 3 on y.
    const glm::vec3 expected = target + glm::vec3(-7.0f, 3.0f, 0.0f);
    EXPECT_LT(glm::distance(cam.transform().position(), expected), 0.05f);
    const glm::vec3 toTarget =
        glm::normalize(target + glm::vec3(0.0f, follow->lookAtHeight, 0.0f) - expected);
    // A dot product over 0.999 allows the view to be off by about 2.5 degrees.
    EXPECT_GT(glm::dot(cam.transform().forward(), toTarget), 0.999f);
    EXPECT_GT(cam.transform().up().y, 0.9f) << "upright";
}

TEST(FollowCamera, FollowsSmoothlyAndTheSameAtAnyFrameRate) {
    // Half a second is 15 frames here and 60 in the other rig. Moving a fixed share of the way
    // each frame would carry the fast rig much further, so the damping has to take the frame time
    // into account.
    Rig slow(1.0 / 30.0);
    Rig fast(1.0 / 120.0);
    for (Rig* r : {&slow, &fast})
        r->target->transform().setPosition({0.0f, 0.0f, 10.0f});
    slow.ctx.simulate(0.5);
    fast.ctx.simulate(0.5);
    // The target is at z 10 and faces +Z: 6 behind it is z 4, at height 2.
    const glm::vec3 goal(0.0f, 2.0f, 4.0f);
    EXPECT_GT(glm::distance(slow.position(), goal), 1.0f) << "still on its way";
    EXPECT_LT(glm::distance(slow.position(), fast.position()), 0.05f);

    slow.ctx.simulate(4.5);
    fast.ctx.simulate(4.5);
    EXPECT_LT(glm::distance(slow.position(), goal), 0.01f);
    EXPECT_LT(glm::distance(fast.position(), goal), 0.01f);
}

TEST(FollowCamera, TurnsBehindATargetThatTurns) {
    Rig rig(1.0 / 60.0);
    rig.target->transform().setEulerAngles({0.0f, 180.0f, 0.0f});
    rig.ctx.simulate(6.0);
    // Turned by 180 degrees the target faces -Z, so behind it is now z +6.
    EXPECT_LT(glm::distance(rig.position(), glm::vec3(0.0f, 2.0f, 6.0f)), 0.05f);
}

TEST(FollowCamera, PicksUpTheNextPlayerVehicleWhenTheFollowedOneGoesAway) {
    RuntimeTestContext ctx;
    makeFlatGround(ctx.scene());
    VehicleController& first = makeMachine(ctx.scene(), "First", {0.0f, 1.0f, 0.0f});
    VehicleController& second = makeMachine(ctx.scene(), "Second", {30.0f, 1.0f, 0.0f});
    auto* follow = ctx.scene().createObject("Camera").addComponent<FollowCamera>();
    ctx.stepFrames(2);
    // Both machines are player vehicles, and the first one made is taken.
    EXPECT_EQ(follow->currentTarget(), &first.object());
    first.object().setActive(false);
    ctx.stepFrames(2);
    EXPECT_EQ(follow->currentTarget(), &second.object());
}

TEST(FollowCamera, StaysInFrontOfAWallOrTheGroundBetweenItAndTheTarget) {
    struct Case {
        const char* what;
        glm::vec3 wallAt, wallSize;
    };
    // Without obstacles the camera would stand at (0, 2, -6). The wall covers z -3.25 to -2.75 and
    // cuts across the line to the target. The raised ground covers z -8 to -4 with its top at y 2,
    // right at the camera's own place.
    for (const Case& c : {Case{"wall behind the target", {0.0f, 1.0f, -3.0f}, {10.0f, 10.0f, 0.5f}},
                          Case{"ground raised under the camera", {0.0f, 0.0f, -6.0f}, {10.0f, 4.0f, 4.0f}}}) {
        Rig rig(1.0 / 60.0);
        Object& wall = rig.ctx.scene().createObject("Wall");
        wall.transform().setPosition(c.wallAt);
        wall.addComponent<BoxCollider>()->setSize(c.wallSize);
        // Puts the camera in place with the wall already there, so the result does not depend on
        // easing from its earlier spot.
        rig.camera->snap();
        rig.ctx.simulate(0.5);
        const glm::vec3 p = rig.position();
        const glm::vec3 lo = c.wallAt - c.wallSize * 0.5f, hi = c.wallAt + c.wallSize * 0.5f;
        // Inside means strictly within the box on all three axes at once.
        const bool inside = glm::all(glm::greaterThan(p, lo)) && glm::all(glm::lessThan(p, hi));
        EXPECT_FALSE(inside) << c.what;
        // hi.z is the face towards the target, -2.75 for the wall and -4 for the ground; 1 cm of
        // slack is allowed.
        EXPECT_GT(p.z, hi.z - 0.01f) << c.what << ": on the target's side";
    }
}

TEST(FollowCamera, ViewsFollowTheChoiceAndTheWorkPhase) {
    Rig rig(1.0 / 60.0);
    Object& tool = rig.ctx.scene().createObject("Tool", rig.target);
    // Ahead of the target and part of it, so the work view has something definite to look at.
    tool.transform().setLocalPosition({0.0f, 0.5f, 3.0f});
    struct Step {
        const char* what;
        int choose; // -1: no choice
        int work;   // -1: unchanged, 0 end, 1 begin
        CameraView shown;
    };
    // The steps run in order on one camera, and each starts from the state the last one left. Work
    // covers the chosen view without replacing it: when work ends, the choice shows again. A view
    // chosen during work shows at once and stays after the work ends.
    const Step steps[] = {
        {"start", -1, -1, CameraView::Chase},
        {"work begins", -1, 1, CameraView::Work},
        {"cab chosen while working", int(CameraView::Cab), -1, CameraView::Cab},
        {"work ends", -1, 0, CameraView::Cab},
        {"chase chosen", int(CameraView::Chase), -1, CameraView::Chase},
        {"work again", -1, 1, CameraView::Work},
        {"work ends again", -1, 0, CameraView::Chase},
    };
    for (const Step& s : steps) {
        if (s.choose >= 0) rig.camera->setView(CameraView(s.choose));
        if (s.work >= 0) rig.camera->setWork(s.work == 1, tool.handle());
        // Leaves a second for the camera to move into the new view before its direction is
        // measured.
        rig.ctx.simulate(1.0);
        EXPECT_EQ(rig.camera->shownView(), s.shown) << s.what;
        const Transform& me = rig.camera->object().transform();
        const glm::vec3 toTool = glm::normalize(tool.transform().position() - me.position());
        if (s.shown == CameraView::Work) {
            // 0.95 allows about 18 degrees, so the tool need not be in the exact middle of the
            // picture.
            EXPECT_GT(glm::dot(me.forward(), toTool), 0.95f) << s.what;
        }
        if (s.shown == CameraView::Cab) {
            EXPECT_GT(glm::dot(me.forward(), rig.target->transform().forward()), 0.95f) << s.what;
        }
    }
}

TEST(FollowCamera, ALookHeldEveryFrameStaysAndEasesBackOnceLetGo) {
    Rig rig(1.0 / 60.0);
    for (int i = 0; i < 240; ++i) { // 4 s, past the ease-back delay
        // The look is renewed before each frame, which keeps the ease-back from starting. Yaw 120
        // is kept as given, while pitch -80 is cut to the limit.
        rig.camera->holdLook(120.0f, -80.0f);
        rig.ctx.stepFrame();
    }
    EXPECT_NEAR(rig.camera->lookOffset().x, 120.0f, 0.01f);
    EXPECT_NEAR(rig.camera->lookOffset().y, -FollowCamera::kMaxLookPitch, 0.01f) << "pitch kept in range";
    // Long enough for the delay to run out and for the look to ease back.
    rig.ctx.simulate(4.0);
    EXPECT_LT(std::abs(rig.camera->lookOffset().x), 1.0f) << "let go: back behind the machine";
}

// Projects the corners of the machine's box and the tool into the camera's view and checks that
// each lies within the picture, for machines of several lengths and screens of several shapes.
TEST(FollowCamera, TheWorkViewFramesTheWholeMachineAndItsToolByTheMachinesSize) {
    struct Case {
        const char* what;
        glm::vec3 min, max; ///< the machine's box in its frame
        glm::vec3 tool;     ///< in the machine's frame
        // Screen width divided by height.
        float aspect;
    };
    const Case cases[] = {
        {"a short loader, blade ahead",
         {-1.2f, 0.0f, -2.0f},
         {1.2f, 2.5f, 2.5f},
         {0.0f, 0.3f, 3.0f},
         16.0f / 9.0f},
        {"a truck with its trailer and drag",
         {-1.3f, -0.8f, -9.0f},
         {1.3f, 3.0f, 3.4f},
         {0.0f, -0.7f, -8.4f},
         2340.0f / 1080.0f},
        {"the same truck on a 4:3 screen",
         {-1.3f, -0.8f, -9.0f},
         {1.3f, 3.0f, 3.4f},
         {0.0f, -0.7f, -8.4f},
         4.0f / 3.0f},
        {"a water tank, spray at the back",
         {-1.3f, 0.0f, -3.2f},
         {1.3f, 2.7f, 3.0f},
         {0.0f, 0.7f, -3.1f},
         1280.0f / 800.0f},
    };
    // Distance of the first case, used as the measure for the others; 0 means not yet taken. The
    // short loader must stay first in the list, because each later machine has to be seen from at
    // least 3 units further away.
    float shortAway = 0.0f;
    for (const Case& c : cases) {
        Rig rig(1.0 / 60.0);
        // The machine is turned, so a camera that mixed up world axes and the machine's axes would
        // miss the box.
        rig.target->transform().setEulerAngles({0.0f, 30.0f, 0.0f});
        Object& tool = rig.ctx.scene().createObject("Tool", rig.target);
        tool.transform().setLocalPosition(c.tool);
        // Bounds and lens are set before work begins, so the work view has both from its first
        // frame.
        rig.camera->setMachineBounds(c.min, c.max);
        rig.camera->setLens(60.0f, c.aspect);
        rig.camera->setWork(true, tool.handle());
        rig.ctx.simulate(2.0);
        ASSERT_EQ(rig.camera->shownView(), CameraView::Work) << c.what;

        const Transform& me = rig.camera->object().transform();
        const Transform& machine = rig.target->transform();
        // Half of the 60 degree vertical lens. At depth 1 the picture reaches tan 30°, about 0.58,
        // up and down, and that times the aspect to each side: about 1.03 at 16:9.
        const float tanV = std::tan(glm::radians(30.0f));
        // Undoing the machine's rotation puts the camera in the machine's frame, where c.min and
        // c.max can be compared with it directly.
        const glm::vec3 local = glm::inverse(machine.rotation()) * (me.position() - machine.position());
        EXPECT_FALSE(glm::all(glm::greaterThan(local, c.min)) && glm::all(glm::lessThan(local, c.max)))
            << c.what << ": not inside the machine";
        for (int k = 0; k < 9; ++k) { // the box's corners and the tool
            // The bits of k choose a corner: 1 takes the larger x, 2 the larger y, 4 the larger z.
            // For k = 5 that is max x, min y, max z.
            const glm::vec3 corner = k == 8 ? c.tool
                                            : glm::vec3(k & 1 ? c.max.x : c.min.x, k & 2 ? c.max.y : c.min.y,
                                                        k & 4 ? c.max.z : c.min.z);
            const glm::vec3 q = machine.position() + machine.rotation() * corner - me.position();
            const float depth = glm::dot(q, me.forward());
            // This has to hold before the divisions below, since a point at or behind the camera
            // has no place in the picture.
            ASSERT_GT(depth, 1.0f) << c.what << ": corner " << k << " in front of the camera";
            EXPECT_LE(std::abs(glm::dot(q, me.up())) / depth, tanV)
                << c.what << ": corner " << k << " in height";
            EXPECT_LE(std::abs(glm::dot(q, me.right())) / depth, tanV * c.aspect)
                << c.what << ": corner " << k << " in width";
        }
        const float away = glm::distance(me.position(), machine.position());
        if (shortAway == 0.0f) {
            shortAway = away;
        } else {
            EXPECT_GT(away, shortAway + 3.0f) << c.what << ": a longer machine from further off";
        }
    }
}
