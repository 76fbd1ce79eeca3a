/*
 * Compares what a transform reports with values worked out by hand or multiplied up from the local
 * poses. No frame is stepped anywhere, so each change has to show at the very next read. The
 * hierarchy tests cover both ways of changing parent: keeping the world pose, and taking a new one
 * from the new chain.
 */
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rc;
using namespace rc::test;

TEST(Transform, EulerReadbackIsWithin0To360AndRoundTripsSingleAxes) {
    struct Case {
        glm::vec3 in, out;
    };
    // Angles outside the range come back wrapped: -10 reads as 350, 370 as 10 and -90 as 270. The
    // case (30, 60, 10) turns about three axes at once and must still come back unchanged.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{-10, 0, 0}, {350, 0, 0}}, {{0, 370, 0}, {0, 10, 0}},
        {{0, 0, -90}, {0, 0, 270}},   {{45, 0, 0}, {45, 0, 0}},   {{0, 180, 0}, {0, 180, 0}},
        {{30, 60, 10}, {30, 60, 10}}, {{0, 0, 181}, {0, 0, 181}},
    };
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    for (const Case& c : cases) {
        o.transform().setLocalEulerAngles(c.in);
        const glm::vec3 e = o.transform().localEulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The upper bound is exclusive, so a full turn has to read as 0 and not as 360.
            EXPECT_LT(e[i], 360.0f);
            EXPECT_NEAR(e[i], c.out[i], 1e-2f) << "axis " << i << " of (" << c.in.x << "," << c.in.y << "," << c.in.z << ")";
        }
    }
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
    RuntimeTestContext ctx;
    Object& p = ctx.scene().createObject("P");
    p.transform().setLocalPosition({10, 0, 0});
    p.transform().setLocalEulerAngles({0, 90, 0});
    p.transform().setLocalScale({2, 2, 2});
    Object& c = ctx.scene().createObject("C", &p);
    // The parent's scale doubles this offset and its turn sends it along -z, so the child's world
    // position is (10, 0, -2).
    c.transform().setLocalPosition({1, 0, 0});
    const glm::vec3 worldBefore = c.transform().position();
    const glm::quat rotBefore = c.transform().rotation();
    EXPECT_NEAR(worldBefore.z, -2.0f, 1e-4f); // +x of a parent turned 90° about y points to -z
    // Passing true asks for the world pose to be kept, so the local values have to be recomputed
    // for the missing parent.
    c.setParent(nullptr, true);
    EXPECT_EQ(c.parent(), nullptr);
    EXPECT_NEAR(glm::distance(c.transform().position(), worldBefore), 0.0f, 1e-4f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(c.transform().rotation(), rotBefore)), 1.0f, 1e-5f);
    // The parent's factor of 2 has to move into the child's own scale, or the object would shrink
    // on being detached.
    EXPECT_NEAR(c.transform().localScale().x, 2.0f, 1e-5f);
}

TEST(Transform, TranslateLocalMovesAlongTheObjectsOwnUp) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    o.transform().setLocalEulerAngles({0, 0, 90}); // up now points to -x
    // Two units along the object's own y axis end up at (-2, 0, 0) in the world.
    o.transform().translateLocal({0, 2, 0});
    EXPECT_NEAR(o.transform().position().x, -2.0f, 1e-5f);
    EXPECT_NEAR(o.transform().position().y, 0.0f, 1e-5f);
}

TEST(Transform, ChildIndexOutOfRangeIsLoggedNotACrash) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    // The object has no children, so even index 0 is out of range; the call gives nullptr and a
    // log entry.
    EXPECT_EQ(o.child(0), nullptr);
    EXPECT_TRUE(ctx.logged("child index 0 out of range"));
}

TEST(Transform, WorldValuesFollowEveryChangeAboveAfterBeingRead) {
    // World values are kept between reads: each change anywhere in the chain must show at the
    // next read, as the product of the local poses from the root down.
    RuntimeTestContext ctx;
    Scene& scene = ctx.scene();
    Object& root = scene.createObject("Root");
    Object& mid = scene.createObject("Mid", &root);
    Object& leaf = scene.createObject("Leaf", &mid);
    Object& other = scene.createObject("Other");
    leaf.transform().setLocalPosition({0.0f, 0.0f, 2.0f});
    enum class Op { None, Move, Turn, Scale, Parent };
    struct Case {
        const char* what;
        Object* target;
        Op op;
        glm::vec3 value;
        Object* parent; ///< for Op::Parent (nullptr: a root)
    };
    // Changes pile up from case to case. "other moved" must not affect the leaf, since Other is
    // not above it yet, but that move counts as soon as the middle is put under Other.
    const Case cases[] = {
        {"nothing", &leaf, Op::None, {}, nullptr},
        {"root moved", &root, Op::Move, {5.0f, 0.0f, 0.0f}, nullptr},
        {"root turned", &root, Op::Turn, {0.0f, 90.0f, 0.0f}, nullptr},
        {"middle scaled", &mid, Op::Scale, glm::vec3(2.0f), nullptr},
        {"middle turned", &mid, Op::Turn, {30.0f, 0.0f, 0.0f}, nullptr},
        {"leaf moved", &leaf, Op::Move, {1.0f, 1.0f, 1.0f}, nullptr},
        {"other moved", &other, Op::Move, {0.0f, 10.0f, 0.0f}, nullptr},
        {"the middle put under other", &mid, Op::Parent, {}, &other},
        {"other turned", &other, Op::Turn, {0.0f, 0.0f, 45.0f}, nullptr},
        {"the middle made a root", &mid, Op::Parent, {}, nullptr},
    };
    auto apply = [](const Case& c) {
        Transform& t = c.target->transform();
        switch (c.op) {
        case Op::None:
            break;
        case Op::Move:
            t.setLocalPosition(c.value);
            break;
        case Op::Turn:
            t.setLocalEulerAngles(c.value);
            break;
        case Op::Scale:
            t.setLocalScale(c.value);
            break;
        case Op::Parent:
            // Passes false, where the re-parenting test passes true to keep the world pose, so the
            // leaf may jump and its kept values have to be replaced.
            c.target->setParent(c.parent, false);
            break;
        }
    };
    for (const Case& c : cases) {
        (void)leaf.transform().position(); // read before the change, so values are kept
        (void)leaf.transform().rotation();
        apply(c);
        glm::mat4 expected(1.0f);
        glm::quat expectedRotation(1.0f, 0.0f, 0.0f, 0.0f);
        std::vector<const Object*> chain;
        // Walks from the leaf upwards and inserts each object at the front, which leaves the chain
        // ordered from root to leaf, for example Root, Mid, Leaf.
        for (const Object* o = &leaf; o; o = o->parent())
            chain.insert(chain.begin(), o);
        for (const Object* o : chain) {
            // The order of the factors matters: a parent's matrix must stand to the left of its
            // child's.
            expected = expected * o->transform().localMatrix();
            // Rotation is multiplied up separately because the matrix product also carries scale.
            // Normalising keeps rounding from building up along the chain.
            expectedRotation = glm::normalize(expectedRotation * o->transform().localRotation());
        }
        const glm::vec3 at = leaf.transform().position();
        // In glm the fourth column of the matrix holds the translation.
        const glm::vec3 want(expected[3]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(at[i], want[i], 1e-4f) << c.what;
        EXPECT_NEAR(std::abs(glm::dot(leaf.transform().rotation(), expectedRotation)), 1.0f, 1e-5f) << c.what;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(leaf.transform().worldMatrix()[col][row], expected[col][row], 1e-4f) << c.what;
    }
}
