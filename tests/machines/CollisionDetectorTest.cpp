#include "machines/CollisionDetector.h"

#include "TaskStage.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

using machinetest::makeBoxAt;
using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A tall lifting volume (a trigger from y 0 to 20 with CollisionDetector) and a
/// kinematic block under a parent at the origin, so its local Y is its height.
struct LiftRig {
    RuntimeTestContext ctx;
    Object& shaft = makeBoxAt(ctx.scene(), "Shaft", "Untagged", {0, 10, 0}, {4, 20, 4}, true);
    CollisionDetector* detector = shaft.addComponent<CollisionDetector>();
    Object& holder = makeObject(ctx.scene(), "Holder");

    Object& block(const std::string& name, float y) {
        Object& b = makeObject(ctx.scene(), name, &holder);
        b.transform().setLocalPosition({0, y, 0});
        b.addComponent<rc::BoxCollider>()->setSize(glm::vec3(1.0f));
        b.addComponent<rc::Rigidbody>()->setKinematic(true);
        return b;
    }
    float y(const Object& o) const { return o.transform().localPosition().y; }
};

} // namespace

TEST(CollisionDetector, AnUpComingObjectBelowEightStaysWhereItIs) {
    LiftRig rig;
    Object& b = rig.block(CollisionDetector::kRisingName, 5.0f);
    rig.ctx.simulate(0.5);
    EXPECT_TRUE(rig.detector->moveUp);
    EXPECT_EQ(rig.detector->upCommingObject.get(), &b);
    EXPECT_FLOAT_EQ(rig.y(b), 5.0f);
}

TEST(CollisionDetector, RaisedToEightItRisesAtTenPerSecondUntilItLeaves) {
    LiftRig rig;
    Object& b = rig.block(CollisionDetector::kRisingName, 5.0f);
    rig.ctx.simulate(0.2);
    b.transform().setLocalPosition({0, 8, 0});
    rig.ctx.simulate(0.5);
    EXPECT_NEAR(rig.y(b), 13.0f, 0.2f);
    rig.ctx.simulate(2.0); // through the top of the shaft (20.5 m for the block's lower face)
    EXPECT_FALSE(rig.detector->moveUp);
    EXPECT_TRUE(rig.detector->upCommingObject.empty());
    const float stopped = rig.y(b);
    EXPECT_GT(stopped, 20.5f);
    EXPECT_LT(stopped, 21.5f);
    rig.ctx.simulate(0.5);
    EXPECT_FLOAT_EQ(rig.y(b), stopped);
}

TEST(CollisionDetector, OtherObjectsAreNotLifted) {
    LiftRig rig;
    Object& b = rig.block("Crate", 9.0f);
    rig.ctx.simulate(0.5);
    EXPECT_FALSE(rig.detector->moveUp);
    EXPECT_FLOAT_EQ(rig.y(b), 9.0f);
}
