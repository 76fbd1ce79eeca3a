#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

TEST(Transform, EulerReadbackIsWithin0To360AndRoundTripsSingleAxes) {
    struct Case {
        glm::vec3 in, out;
    };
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
    c.transform().setLocalPosition({1, 0, 0});
    const glm::vec3 worldBefore = c.transform().position();
    const glm::quat rotBefore = c.transform().rotation();
    EXPECT_NEAR(worldBefore.z, -2.0f, 1e-4f); // +x of a parent turned 90° about y points to -z
    c.setParent(nullptr, true);
    EXPECT_EQ(c.parent(), nullptr);
    EXPECT_NEAR(glm::distance(c.transform().position(), worldBefore), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(c.transform().rotation(), rotBefore)), 1.0f, 1e-5f);
    EXPECT_NEAR(c.transform().localScale().x, 2.0f, 1e-5f);
}

TEST(Transform, TranslateLocalMovesAlongTheObjectsOwnUp) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    o.transform().setLocalEulerAngles({0, 0, 90}); // up now points to -x
    o.transform().translateLocal({0, 2, 0});
    EXPECT_NEAR(o.transform().position().x, -2.0f, 1e-5f);
    EXPECT_NEAR(o.transform().position().y, 0.0f, 1e-5f);
}

TEST(Transform, ChildIndexOutOfRangeIsLoggedNotACrash) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    EXPECT_EQ(o.child(0), nullptr);
    EXPECT_TRUE(ctx.logged("child index 0 out of range"));
}
