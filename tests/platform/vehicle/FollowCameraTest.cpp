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
    explicit Rig(double frameSeconds) : ctx({}, frameSeconds) {
        target = &ctx.scene().createObject("Target");
        Object& cam = ctx.scene().createObject("Camera");
        camera = cam.addComponent<FollowCamera>();
        camera->target = target->handle();
        camera->distance = 6.0f;
        camera->height = 2.0f;
        camera->positionDamping = 2.0f;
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
    auto* follow = cam.addComponent<FollowCamera>();
    follow->distance = 7.0f;
    follow->height = 3.0f;
    ctx.simulate(1.0);

    EXPECT_EQ(follow->currentTarget(), &v.object());
    const glm::vec3 target = v.transform().position();
    const glm::vec3 expected = target + glm::vec3(-7.0f, 3.0f, 0.0f);
    EXPECT_LT(glm::distance(cam.transform().position(), expected), 0.05f);
    const glm::vec3 toTarget =
        glm::normalize(target + glm::vec3(0.0f, follow->lookAtHeight, 0.0f) - expected);
    EXPECT_GT(glm::dot(cam.transform().forward(), toTarget), 0.999f);
    EXPECT_GT(cam.transform().up().y, 0.9f) << "upright";
}

TEST(FollowCamera, FollowsSmoothlyAndTheSameAtAnyFrameRate) {
    Rig slow(1.0 / 30.0);
    Rig fast(1.0 / 120.0);
    for (Rig* r : {&slow, &fast})
        r->target->transform().setPosition({0.0f, 0.0f, 10.0f});
    slow.ctx.simulate(0.5);
    fast.ctx.simulate(0.5);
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
    EXPECT_LT(glm::distance(rig.position(), glm::vec3(0.0f, 2.0f, 6.0f)), 0.05f);
}

TEST(FollowCamera, PicksUpTheNextPlayerVehicleWhenTheFollowedOneGoesAway) {
    RuntimeTestContext ctx;
    makeFlatGround(ctx.scene());
    VehicleController& first = makeMachine(ctx.scene(), "First", {0.0f, 1.0f, 0.0f});
    VehicleController& second = makeMachine(ctx.scene(), "Second", {30.0f, 1.0f, 0.0f});
    auto* follow = ctx.scene().createObject("Camera").addComponent<FollowCamera>();
    ctx.stepFrames(2);
    EXPECT_EQ(follow->currentTarget(), &first.object());
    first.object().setActive(false);
    ctx.stepFrames(2);
    EXPECT_EQ(follow->currentTarget(), &second.object());
}
