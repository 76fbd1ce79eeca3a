/*
 * Loads scene JSON into a test runtime and checks that the values reach the render components, or
 * that the error names the offending field. The load helper registers the component types, reads
 * the text under a new inactive holder object and hands that holder back, so tests can find the
 * loaded objects by name. The MeshRenderer tests skip the loader and set up components directly,
 * to check texture offsets, the mesh matrix and the bounding radius.
 */
#include "platform/render/RenderTypes.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/KeyHint.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SkyFog.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

// Types are registered before the loader is given the registry, as it needs them to read the
// components. The holder is set even when loading fails. A test may call this twice on one
// context, so registering again has to be harmless; the second call points holder at a new object.
Status load(RuntimeTestContext& ctx, const std::string& text, Object*& holder) {
    registerRenderTypes(ctx.runtime().types());
    holder = &ctx.scene().createInactiveObject("holder");
    SceneLoader loader(ctx.runtime().types(), "");
    return loader.loadText(text, "test.json", ctx.scene(), *holder);
}

} // namespace

TEST(RenderTypes, SceneFilesSetEveryRenderComponent) {
    RuntimeTestContext ctx;
    Object* holder = nullptr;
    // The values come in several forms on purpose: colours as hex text or as arrays of three or
    // four numbers, and enums by name. "enabled" stands beside "fields", not inside it.
    const Status s = load(ctx, R"({"objects": [
        {"name": "Chain", "components": [{"type": "MeshRenderer", "enabled": false, "fields": {
            "mesh": "Box", "size": [0.8, 1, 5], "center": [0, 0.5, 0], "color": "#404040",
            "texture": "Stripes", "textureColor": [0.1, 0.1, 0.1], "textureScale": [10, 1],
            "textureOffset": [0.25, 180], "shininess": 0.1, "emission": 0, "castShadows": false}}]},
        {"name": "UnloadCamera", "components": [{"type": "Camera", "fields": {
            "fieldOfView": 50, "nearClip": 0.1, "farClip": 500, "depth": 3, "clearMode": "SolidColor",
            "clearColor": [0, 0, 0]}}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "fields": {
            "intensity": 1.2, "shadows": false}}]},
        {"name": "Sky", "components": [{"type": "SkyFog", "fields": {"zenithColor": "#3080ff", "fogEnd": 200}}]},
        {"name": "Smoke", "components": [{"type": "ParticleEmitter", "fields": {
            "preset": "WaterSpray", "rate": 12, "startColor": [1, 0, 0, 1], "shape": "Confetti", "emitting": false}}]},
        {"name": "Gas", "components": [{"type": "KeyHint", "fields": {"keyBinding": "Gas"}}]}
    ]})",
                          holder);
    // Stops here on failure, as the lookups below dereference what they find without a null check.
    ASSERT_TRUE(s) << s.error;
    auto* chain = holder->find("Chain")->getComponent<MeshRenderer>();
    EXPECT_FALSE(chain->enabled());
    EXPECT_EQ(chain->size, glm::vec3(0.8f, 1.0f, 5.0f));
    EXPECT_EQ(chain->texture, TextureKind::Stripes);
    EXPECT_EQ(chain->textureScale, glm::vec2(10.0f, 1.0f));
    EXPECT_EQ(chain->mainTextureOffset(), glm::vec2(0.25f, 180.0f));
    // Hex 40 is 64, so the channel is 64 / 255, about 0.251.
    EXPECT_NEAR(chain->color.r, 0x40 / 255.0f, 1e-4f);
    EXPECT_FALSE(chain->castShadows);
    auto* cam = holder->find("UnloadCamera")->getComponent<Camera>();
    EXPECT_EQ(cam->depth, 3);
    EXPECT_EQ(cam->clearMode, CameraClear::SolidColor);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 50.0f);
    auto* sun = holder->find("Sun")->getComponent<Light>();
    EXPECT_FALSE(sun->shadows);
    // A pitch of 50 degrees points the light down by sin 50, so y is about -0.77.
    EXPECT_LT(sun->direction().y, -0.7f);
    EXPECT_FLOAT_EQ(holder->find("Sky")->getComponent<SkyFog>()->settings.fogEnd, 200.0f);
    // The preset fills what the file leaves out; what it sets stays.
    Object& smokeObject = *holder->find("Smoke");
    // Takes the emitter out from under the inactive holder, which would otherwise keep it
    // inactive, before its values are read.
    smokeObject.setParent(nullptr, false);
    auto* smoke = smokeObject.getComponent<ParticleEmitter>();
    EXPECT_FLOAT_EQ(smoke->rate, 12.0f);
    EXPECT_EQ(smoke->startColor, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(smoke->shape, ParticleShape::Confetti);
    // The JSON gives neither gravity nor speed, so both numbers come from WaterSpray.
    EXPECT_FLOAT_EQ(smoke->gravity, 9.81f);
    EXPECT_FLOAT_EQ(smoke->speed, 5.0f);
    EXPECT_FALSE(smoke->isEmitting());
    EXPECT_EQ(holder->find("Gas")->getComponent<KeyHint>()->keyBinding, "Gas");
}

TEST(RenderTypes, BadValuesNameTheField) {
    RuntimeTestContext ctx;
    Object* holder = nullptr;
    const Status s = load(ctx, R"({"objects": [{"name": "Rock", "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "Pyramid"}}]}]})",
                          holder);
    ASSERT_FALSE(s);
    // A bad mesh must be reported with component and field together; for the shape below, the
    // field name is enough.
    EXPECT_NE(s.error.find("MeshRenderer.mesh"), std::string::npos) << s.error;
    const Status t = load(ctx, R"({"objects": [{"name": "Fx", "components": [
        {"type": "ParticleEmitter", "fields": {"shape": "Star"}}]}]})",
                          holder);
    ASSERT_FALSE(t);
    EXPECT_NE(t.error.find("shape"), std::string::npos) << t.error;
}

TEST(MeshRenderer, TextureOffsetsAreKeptPerProperty) {
    RuntimeTestContext ctx;
    auto* r = ctx.scene().createObject("Water").addComponent<MeshRenderer>();
    // A property that was never set reads as zero.
    EXPECT_EQ(r->textureOffset("_MainTex"), glm::vec2(0.0f));
    r->setTextureOffset("_MainTex", {0.0f, 12.5f});
    r->setTextureOffset("_BumpMap", {1.0f, 1.0f});
    // Replaces the first value rather than adding to it, and leaves the _BumpMap entry written in
    // between alone.
    r->setTextureOffset("_MainTex", {-3.0f, 180.0f});
    EXPECT_EQ(r->textureOffset("_MainTex"), glm::vec2(-3.0f, 180.0f));
    EXPECT_EQ(r->mainTextureOffset(), glm::vec2(-3.0f, 180.0f));
    EXPECT_EQ(r->textureOffset("_BumpMap"), glm::vec2(1.0f, 1.0f));
}

TEST(MeshRenderer, MeshMatrixAndBoundsFollowSizeCentreAndObject) {
    RuntimeTestContext ctx;
    Object& parent = ctx.scene().createObject("Arm");
    parent.transform().setLocalPosition({0, 1, 0});
    parent.transform().setLocalScale({2, 2, 2});
    Object& o = ctx.scene().createObject("Bucket", &parent);
    o.transform().setLocalPosition({1, 0, 0});
    auto* r = o.addComponent<MeshRenderer>();
    r->size = {1, 2, 4};
    r->center = {0, 0, 1};
    const glm::mat4 m = r->meshMatrix();
    // The mesh origin moves to center (0, 0, 1), then by the local position to (1, 0, 1). The
    // parent doubles that to (2, 0, 2) and lifts it to (2, 1, 2).
    const glm::vec3 centre = glm::vec3(m * glm::vec4(0, 0, 0, 1));
    EXPECT_NEAR(glm::length(centre - glm::vec3(2, 1, 2)), 0.0f, 1e-5f);
    // Half the size plus center is (0.5, 1, 3); the local position makes it (1.5, 1, 3), and the
    // parent's scale and offset give (3, 3, 6).
    const glm::vec3 corner = glm::vec3(m * glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_NEAR(glm::length(corner - glm::vec3(3, 3, 6)), 0.0f, 1e-5f);
    // Half the diagonal of the world size (2, 4, 8), about 4.58; center shifts the box without
    // changing its radius.
    EXPECT_NEAR(r->boundingRadius(), std::sqrt(4.0f + 16.0f + 64.0f) * 0.5f, 1e-4f);
}
