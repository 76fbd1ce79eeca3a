/*
 * Checks the camera's matrices and the choice of the active camera. World points are projected to
 * normalised device coordinates, where (0, 0) is the centre of the picture and 1 or -1 an edge, so
 * directions and angles can be read from signs and distances. The choice is checked by changing
 * depth, activity and lifetime step by step in one scene.
 */
#include "platform/render/Camera.h"
#include "platform/core/Object.h"
#include "platform/render/RenderWorld.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

glm::vec2 toNdc(const Camera& c, const glm::vec3& world) {
    const glm::vec4 clip = c.projectionMatrix(16.0f / 9.0f) * c.viewMatrix() * glm::vec4(world, 1.0f);
    return glm::vec2(clip) / clip.w;
}

Camera& addCamera(RuntimeTestContext& ctx, const std::string& name, int depth) {
    auto* c = ctx.scene().createObject(name).addComponent<Camera>();
    c->depth = depth;
    return *c;
}

} // namespace

TEST(Camera, LooksAlongItsForwardWithRightOnTheRight) {
    RuntimeTestContext ctx;
    Camera& c = addCamera(ctx, "Main", 0);
    c.transform().setLocalPosition({0, 2, -10});
    EXPECT_NEAR(glm::length(toNdc(c, {0, 2, 0})), 0.0f, 1e-5f);
    EXPECT_GT(toNdc(c, {1, 2, 0}).x, 0.05f); // +X is on the right
    EXPECT_GT(toNdc(c, {0, 3, 0}).y, 0.05f); // +Y is up
    // Turned 90° about Y it looks along +X, and +Z is on its left.
    c.transform().setLocalEulerAngles({0, 90, 0});
    EXPECT_NEAR(glm::length(toNdc(c, {10, 2, -10})), 0.0f, 1e-4f);
    EXPECT_LT(toNdc(c, {10, 2, -9}).x, -0.05f);
    // Pitched down 30°, a point below the horizon line comes to the centre.
    c.transform().setLocalEulerAngles({30, 0, 0});
    // Ten units ahead, a 30° pitch drops the view axis by 10 * tan 30° = 5.77, so the point tested
    // is at y = 2 - 5.77 = -3.77.
    const float drop = 10.0f * std::tan(glm::radians(30.0f));
    EXPECT_NEAR(glm::length(toNdc(c, {0, 2 - drop, 0})), 0.0f, 1e-4f);
}

TEST(Camera, FieldOfViewIsVertical) {
    RuntimeTestContext ctx;
    Camera& c = addCamera(ctx, "Main", 0);
    // Half of 60° is 30°, hence the angle used below; were the field of view horizontal, the point
    // would land at y = 16 / 9 instead of 1.
    c.fieldOfView = 60.0f;
    // A point 30° above the view axis lands on the top edge.
    EXPECT_NEAR(toNdc(c, {0, std::tan(glm::radians(30.0f)) * 5.0f, 5.0f}).y, 1.0f, 1e-4f);
}

TEST(Camera, ActiveCameraIsTheHighestDepthEnabledOnAnActiveObject) {
    RuntimeTestContext ctx;
    EXPECT_EQ(Camera::active(ctx.runtime()), nullptr);
    Camera& follow = addCamera(ctx, "Follow", 0);
    Camera& other = addCamera(ctx, "Other", 0);
    EXPECT_EQ(Camera::active(ctx.runtime()), &follow) << "the first made wins a tie";
    Object& unloadObject = ctx.scene().createInactiveObject("Unload");
    auto* unload = unloadObject.addComponent<Camera>();
    unload->depth = 2;
    EXPECT_EQ(Camera::active(ctx.runtime()), &follow) << "an inactive camera does not draw";
    unloadObject.setActive(true);
    EXPECT_EQ(Camera::active(ctx.runtime()), unload);
    unload->setEnabled(false);
    EXPECT_EQ(Camera::active(ctx.runtime()), &follow);
    follow.object().setActive(false);
    EXPECT_EQ(Camera::active(ctx.runtime()), &other);
    ctx.scene().destroy(other.object());
    ctx.stepFrame();
    EXPECT_EQ(Camera::active(ctx.runtime()), nullptr);
    // The inactive and the disabled camera stay registered and only the destroyed one is gone, so
    // being listed does not make a camera eligible.
    EXPECT_EQ(RenderWorld::of(ctx.runtime()).cameras().size(), 2u);
}
