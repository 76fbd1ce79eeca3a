/*
 * Loads scenes from JSON text and checks that the fields reach the vehicle and camera components,
 * that the machine then drives, and that a bad wheel is reported by its place in the list. Loaded
 * objects go under an inactive holder, so a test can check the status first and activate them
 * afterwards.
 */
#include "platform/vehicle/VehicleTypes.h"

#include "platform/core/SceneLoader.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

struct VehicleTypesTest : ::testing::Test {
    RuntimeTestContext ctx;
    // Null until load() runs, and replaced by each call.
    Object* holder = nullptr;
    // Both sets must be registered before load(), which hands this registry to the loader to
    // resolve the component types named in the text.
    VehicleTypesTest() {
        registerPhysicsTypes(ctx.runtime().types());
        registerVehicleTypes(ctx.runtime().types());
    }
    Status load(const std::string& text) {
        holder = &ctx.scene().createInactiveObject("holder");
        SceneLoader loader(ctx.runtime().types(), RC_SOURCE_DIR);
        return loader.loadText(text, "machine.json", ctx.scene(), *holder);
    }
};

} // namespace

TEST_F(VehicleTypesTest, SceneFileBuildsADrivableMachineAndItsCamera) {
    // The camera finds its target by the id "roller", while the lookups below use the name
    // "Roller".
    Status s = load(R"({"objects": [
      {"name": "Ground", "position": [0, -1, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [400, 2, 400]}}]},
      {"name": "Roller", "id": "roller", "position": [0, 1, 0],
       "components": [
         {"type": "BoxCollider", "fields": {"size": [2, 1, 3], "center": [0, 0.4, 0]}},
         {"type": "VehicleController", "fields": {
            "topSpeed": 12, "tracked": true, "hasBoost": true, "mass": 4000, "engineForce": 30000,
            "trackTurnDegrees": 30,
            "wheels": [{"position": [-0.9, 0, 1], "radius": 0.35}, {"position": [0.9, 0, 1], "radius": 0.35},
                       {"position": [-0.9, 0, -1], "radius": 0.35, "handbrake": true},
                       {"position": [0.9, 0, -1], "radius": 0.35, "handbrake": true}]}}]},
      {"name": "Camera", "components": [
         {"type": "FollowCamera", "fields": {"distance": 9, "height": 4, "target": {"ref": "roller"}}}]}
    ]})");
    ASSERT_TRUE(s) << s.error;
    holder->setActive(true);
    auto* v = holder->find("Roller")->getComponent<VehicleController>();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->topSpeedKmh(), 12.0f);
    EXPECT_TRUE(v->tracked());
    EXPECT_TRUE(v->hasBoost());
    EXPECT_EQ(v->settings().wheels.size(), 4u);
    EXPECT_TRUE(v->settings().wheels[2].handbrake);
    // The text lists no rigid body for the machine, so the controller has to provide one and pass
    // its own mass on to it.
    ASSERT_NE(v->rigidbody(), nullptr);
    EXPECT_FLOAT_EQ(v->rigidbody()->mass(), 4000.0f);
    auto* cam = holder->find("Camera")->getComponent<FollowCamera>();
    EXPECT_FLOAT_EQ(cam->distance, 9.0f);
    EXPECT_EQ(cam->target.get(), &v->object());

    // Two seconds to settle, then four at full throttle to reach the 12 km/h limit from the text.
    ctx.simulate(2.0);
    v->input().throttle = 1.0f;
    ctx.simulate(4.0);
    EXPECT_NEAR(v->speedKmh(), 12.0f, 0.1f);
}

TEST_F(VehicleTypesTest, BadWheelIsReportedWithItsField) {
    // The first wheel leaves its radius out and the second sets it to 0. The error must name index
    // 1, so the omission is not what gets reported.
    Status s = load(R"({"objects": [{"name": "Truck", "components": [{"type": "VehicleController", "fields": {
        "wheels": [{"position": [0, 0, 1]}, {"position": [0, 0, -1], "radius": 0}]}}]}]})");
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("wheels"), std::string::npos) << s.error;
    EXPECT_NE(s.error.find("[1].radius"), std::string::npos) << s.error;
}
