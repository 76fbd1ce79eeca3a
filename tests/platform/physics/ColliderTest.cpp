/*
 * Lets bodies fall under simulated physics and judges the colliders by where things come to rest.
 * Two tables feed the parameterised tests: one pairs shapes with their rest heights, the other
 * lists ways in which a shelf can stop being solid. The remaining tests cover colliders on child
 * objects that act as one body, and a collider without a body that is moved through its transform.
 * Expected heights are worked out from the ground surface at y 0.
 */
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"

#include "PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rc;
using namespace rc::test;

namespace {

struct ColliderTest : ::testing::Test {
    std::vector<std::string> log; // outlives the scene's components
    RuntimeTestContext ctx;
    Scene& scene() { return ctx.scene(); }
};

std::vector<glm::vec3> unitCubeCorners() {
    std::vector<glm::vec3> pts;
    // The three low bits of i choose the signs of x, y and z; i = 5 gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        pts.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    return pts;
}

} // namespace

struct ShapeCase {
    const char* name;
    std::function<void(Object&)> build;
    float restHeight; ///< of the object's origin above the ground
};

class ShapeRestTest : public ColliderTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeRestTest, RestsAtTheHeightOfItsShape) {
    makeGround(scene());
    Object& o = scene().createObject("Shape");
    o.transform().setPosition({0.0f, 3.0f, 0.0f});
    // The case adds its collider, and any scale, before the body is attached, so the body starts
    // out with the finished shape.
    GetParam().build(o);
    auto* rb = o.addComponent<Rigidbody>();
    rb->setConstraints(BodyConstraints::kFreezeRotation); // round shapes would roll away
    ctx.simulate(3.0);
    EXPECT_NEAR(o.transform().position().y, GetParam().restHeight, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeRestTest,
    ::testing::Values(ShapeCase{"Sphere",
                                [](Object& o) { o.addComponent<SphereCollider>()->setRadius(0.4f); }, 0.4f},
                      ShapeCase{"UprightCapsule",
                                [](Object& o) {
                                    auto* c = o.addComponent<CapsuleCollider>();
                                    c->setRadius(0.25f);
                                    // The height includes the round caps, so an upright capsule
                                    // rests at half of it, 1.0, and the radius does not add to
                                    // that.
                                    c->setHeight(2.0f);
                                },
                                1.0f},
                      ShapeCase{"LyingCapsule",
                                [](Object& o) {
                                    auto* c = o.addComponent<CapsuleCollider>();
                                    c->setRadius(0.25f);
                                    c->setHeight(2.0f);
                                    // Lays the capsule on its side, so it rests at its radius of
                                    // 0.25 instead of half its height.
                                    c->setDirection(2);
                                },
                                0.25f},
                      ShapeCase{"ScaledHull",
                                [](Object& o) {
                                    o.transform().setLocalScale({2.0f, 2.0f, 2.0f});
                                    // The points span one unit and the object's scale doubles
                                    // them, so the hull reaches 1.0 below the origin.
                                    o.addComponent<MeshCollider>()->setMeshPoints(unitCubeCorners());
                                },
                                1.0f},
                      ShapeCase{"MeshWithoutPointsUsesItsBox",
                                [](Object& o) {
                                    // No points are set, so the collider falls back to this box,
                                    // and half of its height of 2 is the rest height.
                                    o.addComponent<MeshCollider>()->setSize({1.0f, 2.0f, 1.0f});
                                },
                                1.0f},
                      ShapeCase{"ScaledBoxWithCentre",
                                [](Object& o) {
                                    o.transform().setLocalScale({1.0f, 3.0f, 1.0f});
                                    auto* b = o.addComponent<BoxCollider>();
                                    // The scale applies to the centre as well: the offset becomes
                                    // 1.5, equal to half the scaled height. The bottom of the box
                                    // then lies level with the origin, which rests at 0.
                                    b->setCenter({0.0f, 0.5f, 0.0f});
                                },
                                0.0f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ColliderTest, CollidersOnChildrenOfABodyFormOneCompoundBody) {
    makeGround(scene());
    Object& cart = scene().createObject("Cart");
    cart.transform().setPosition({0.0f, 3.0f, 0.0f});
    auto* rb = cart.addComponent<Rigidbody>();
    rb->setMass(10.0f);
    BoxCollider* wheels[2];
    for (int side = 0; side < 2; ++side) {
        // The children get colliders but no body of their own, so both must attach to the body on
        // the cart.
        Object& w = scene().createObject(side ? "Right" : "Left", &cart);
        w.transform().setLocalPosition({side ? 1.0f : -1.0f, 0.0f, 0.0f});
        wheels[side] = w.addComponent<BoxCollider>();
        wheels[side]->setSize(glm::vec3(0.5f));
    }
    ctx.simulate(3.0);
    EXPECT_EQ(wheels[0]->attachedRigidbody(), rb);
    EXPECT_EQ(wheels[1]->attachedRigidbody(), rb);
    // The wheels are 0.5 high and centred on the cart's origin, so it rests at half of that.
    EXPECT_NEAR(cart.transform().position().y, 0.25f, 0.02f);
    // A dot product with the identity rotation close to 1 means hardly any tilt. A cart resting on
    // only one of its boxes would tip over.
    EXPECT_GT(std::abs(glm::dot(cart.transform().rotation(), glm::quat(1, 0, 0, 0))), 0.9999f)
        << "rests level";
    EXPECT_NEAR(wheels[1]->object().transform().position().x, 1.0f, 0.02f) << "children ride with the body";
}

struct ShelfChange {
    const char* name;
    std::function<void(BoxCollider&)> apply;
    // Also the number of exits expected, since a box that enters the falling path through a
    // trigger leaves it again below.
    int shelfEnters; ///< trigger enters the shelf receives after the change
};

class ShelfChangeTest : public ColliderTest, public ::testing::WithParamInterface<ShelfChange> {};

TEST_P(ShelfChangeTest, BoxOnAShelfFallsOnceTheShelfStopsBeingSolid) {
    makeGround(scene());
    Object& shelf = scene().createObject("Shelf");
    shelf.transform().setPosition({0.0f, 2.0f, 0.0f});
    auto* shelfBox = shelf.addComponent<BoxCollider>();
    shelfBox->setSize({3.0f, 1.0f, 3.0f});
    shelf.addComponent<ContactLog>(log);
    Object& box = makeBox(scene(), "Box", {0.0f, 3.5f, 0.0f});
    ctx.simulate(2.0);
    // The shelf's top is at 2.5 and the box is 1 high, so it rests at 3. This is asserted because
    // the change proves nothing unless the box was lying on the shelf.
    ASSERT_NEAR(box.transform().position().y, 3.0f, 0.02f);

    GetParam().apply(*shelfBox);
    ctx.simulate(2.0);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
    // Counted over the whole run, so the earlier solid contact must not have been logged as an
    // enter. A disabled shelf reports neither enter nor exit.
    EXPECT_EQ(countOf(log, "Shelf:enter:Box"), GetParam().shelfEnters);
    EXPECT_EQ(countOf(log, "Shelf:exit:Box"), GetParam().shelfEnters);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShelfChangeTest,
    ::testing::Values(ShelfChange{"BecomesTrigger", [](BoxCollider& c) { c.setIsTrigger(true); }, 1},
                      ShelfChange{"IsDisabled", [](BoxCollider& c) { c.setEnabled(false); }, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ColliderTest, StaticColliderMovedThroughItsTransformMovesInPhysics) {
    Object& shelf = scene().createObject("Shelf");
    shelf.addComponent<BoxCollider>()->setSize({2.0f, 1.0f, 2.0f});
    Object& box = makeBox(scene(), "Box", {5.0f, 3.0f, 0.0f});
    // This step runs with the shelf still at the origin, so the move that follows has to be passed
    // on to a collider already in use.
    ctx.stepFrame();
    shelf.transform().setPosition({5.0f, 0.0f, 0.0f});
    ctx.simulate(2.0);
    // The moved shelf has its top at 0.5, which puts the box at 1.0. There is no ground here, so a
    // shelf left at its old place would let the box fall on past this height.
    EXPECT_NEAR(box.transform().position().y, 1.0f, 0.02f);
}
