/*
 * Loads scene text through SceneLoader with the physics types registered, and checks that the
 * components get the values from the text and simulate with them. A parameterised test feeds in
 * one bad component at a time and expects the load to fail with a message that names the object.
 * Both go through the fixture's load, which puts the content under an inactive holder.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/SceneLoader.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"

#include "PhysicsTestScene.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

struct PhysicsTypesTest : ::testing::Test {
    RuntimeTestContext ctx;
    Object* holder = nullptr;
    PhysicsTypesTest() { registerPhysicsTypes(ctx.runtime().types()); }
    // The holder is created inactive, so the loaded objects stay out of the simulation until a
    // test activates it. The status is returned unchecked so that failing loads can be tested too.
    Status load(const std::string& text) {
        holder = &ctx.scene().createInactiveObject("holder");
        SceneLoader loader(ctx.runtime().types(), RC_SOURCE_DIR);
        return loader.loadText(text, "physics.json", ctx.scene(), *holder);
    }
};

} // namespace

TEST_F(PhysicsTypesTest, SceneFileBuildsBodiesAndCollidersThatSimulate) {
    Status s = load(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20], "friction": 0.8}}]},
      {"name": "Crate", "position": [0, 4, 0], "components": [
         {"type": "Rigidbody", "fields": {"mass": 2.5, "linearDrag": 0.2, "angularDrag": 0.1,
                                          "useGravity": true, "constraints": ["rotationX", "rotationZ"],
                                          "centerOfMass": [0, -0.2, 0]}},
         {"type": "BoxCollider", "fields": {"size": [1, 2, 1], "center": [0, 0.5, 0]}}]},
      {"name": "Zone", "components": [
         {"type": "SphereCollider", "fields": {"radius": 3, "isTrigger": true}}]},
      {"name": "Pipe", "position": [5, 0, 0], "components": [
         {"type": "Rigidbody", "fields": {"bodyType": "kinematic"}},
         {"type": "CapsuleCollider", "fields": {"radius": 0.2, "height": 3, "direction": 0}},
         {"type": "MeshCollider", "fields": {"points": [[0,0,0],[1,0,0],[0,1,0],[0,0,1]], "size": [1, 1, 1]}}]}
    ]})");
    ASSERT_TRUE(s) << s.error;
    holder->setActive(true);
    auto* crate = holder->find("Crate")->getComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(crate->mass(), 2.5f);
    EXPECT_FLOAT_EQ(crate->linearDrag(), 0.2f);
    EXPECT_EQ(crate->constraints(), BodyConstraints::kFreezeRotationX | BodyConstraints::kFreezeRotationZ);
    EXPECT_EQ(crate->centerOfMass(), glm::vec3(0.0f, -0.2f, 0.0f));
    EXPECT_TRUE(holder->find("Zone")->getComponent<SphereCollider>()->isTrigger());
    EXPECT_TRUE(holder->find("Pipe")->getComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(holder->find("Pipe")->getComponent<CapsuleCollider>()->direction(), 0);
    EXPECT_EQ(holder->find("Pipe")->getComponent<MeshCollider>()->meshPoints().size(), 4u);

    // The crate's collider is 2 m high and centred 0.5 m above its origin, so its bottom is 0.5 m
    // below the origin. On the ground's top face at y = 0 the crate therefore rests at y = 0.5.
    // Zone surrounds the landing place but is a trigger, so it does not hold the crate up.
    ctx.simulate(3.0);
    // The box reaches from the origin to 2 m above it (centre offset 0.5, height 2).
    EXPECT_NEAR(holder->find("Crate")->transform().position().y, 0.5f, 0.03f);
}

struct BadField {
    const char* name;
    const char* component;
};

class BadFieldTest : public PhysicsTypesTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(BadFieldTest, IsReportedWithTheField) {
    // The component text is pasted unchanged into an otherwise valid scene, so the bad field is
    // the only reason for the load to fail.
    Status s = load(std::string(R"({"objects": [{"name": "Thing", "components": [)") + GetParam().component +
                    "]}]}");
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("Thing"), std::string::npos) << s.error;
}

// The cases cover numbers out of range, unknown names, and a number where a bool is expected,
// which must not be converted.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadFieldTest,
    ::testing::Values(
        BadField{"ZeroMass", R"({"type": "Rigidbody", "fields": {"mass": 0}})"},
        BadField{"UnknownBodyType", R"({"type": "Rigidbody", "fields": {"bodyType": "floating"}})"},
        BadField{"UnknownConstraint", R"({"type": "Rigidbody", "fields": {"constraints": ["spin"]}})"},
        BadField{"NegativeRadius", R"({"type": "SphereCollider", "fields": {"radius": -1}})"},
        BadField{"CapsuleAxis", R"({"type": "CapsuleCollider", "fields": {"direction": 3}})"},
        BadField{"TriggerNotBool", R"({"type": "BoxCollider", "fields": {"isTrigger": 1}})"}),
    [](const auto& p) { return std::string(p.param.name); });
