// The browser's input handling: fingers as pointers into the router, cancelled
// touches, and device motion turned into gravity on the screen as it is held.

#include "RenderTestScene.h"

#include "platform/render/InputRouter.h"
#include "platform/render/WebInput.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

using Phase = WebInput::Phase;
using Touch = WebInput::Touch;

struct TouchScene {
    RuntimeTestContext ctx;
    InputRouter router{ctx.runtime()};
    Object& canvas = addCanvas(ctx.scene());
    // CSS pixels are half the framebuffer's (a 640 × 360 page on a 1280 × 720 canvas).
    WebInput web{[](glm::vec2 css) { return css * 2.0f; }};

    TouchScene() { web.setRouter(&router); }
    /// A 200 × 100 button centred at a canvas point (canvas y up; the page's CSS y runs down).
    Button& addButton(const std::string& name, glm::vec2 centre, int* clicks) {
        Object& o = addWidget(ctx.scene(), name, &canvas, {0, 0}, {0, 0}, centre, {200, 100});
        o.addComponent<Image>();
        auto* b = o.addComponent<Button>();
        b->onClick.addListener([clicks](float) { ++*clicks; });
        return *b;
    }
    static glm::vec2 css(glm::vec2 canvasPoint) {
        return {canvasPoint.x / 2.0f, (720.0f - canvasPoint.y) / 2.0f};
    }
};

} // namespace

TEST(WebInput, EachFingerHoldsItsOwnControl) {
    TouchScene s;
    int gasClicks = 0, rightClicks = 0;
    Button& gas = s.addButton("Gas", {1100, 150}, &gasClicks);
    Button& right = s.addButton("Right", {300, 150}, &rightClicks);

    Touch first[] = {{17, TouchScene::css({1100, 150}), true}};
    s.web.touch(Phase::Start, first, 1);
    s.ctx.stepFrame();
    // The second finger comes while the first stays: the browser lists both, only the new one changed.
    Touch both[] = {{17, TouchScene::css({1100, 150}), false}, {42, TouchScene::css({300, 150}), true}};
    s.web.touch(Phase::Start, both, 2);
    s.ctx.stepFrame();
    EXPECT_TRUE(gas.pressed());
    EXPECT_TRUE(right.pressed());

    Touch liftRight[] = {{17, TouchScene::css({1100, 150}), false}, {42, TouchScene::css({300, 150}), true}};
    s.web.touch(Phase::End, liftRight, 2);
    s.ctx.stepFrame();
    EXPECT_TRUE(gas.pressed()) << "lifting one finger leaves the other's control held";
    EXPECT_FALSE(right.pressed());
    EXPECT_EQ(rightClicks, 1);

    Touch liftGas[] = {{17, TouchScene::css({1100, 150}), true}};
    s.web.touch(Phase::End, liftGas, 1);
    s.ctx.stepFrame();
    EXPECT_FALSE(gas.pressed());
    EXPECT_EQ(gasClicks, 1);
}

TEST(WebInput, ACancelledTouchClicksNothing) {
    TouchScene s;
    int clicks = 0;
    Button& b = s.addButton("Play", {640, 360}, &clicks);
    Touch t[] = {{5, TouchScene::css({640, 360}), true}};
    s.web.touch(Phase::Start, t, 1);
    s.ctx.stepFrame();
    EXPECT_TRUE(b.pressed());
    s.web.touch(Phase::Cancel, t, 1);
    s.ctx.stepFrame();
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(clicks, 0);
    // The finger's pointer is free again: a new touch with the same identifier is a new press.
    s.web.touch(Phase::Start, t, 1);
    s.web.touch(Phase::End, t, 1);
    s.ctx.stepFrame();
    EXPECT_EQ(clicks, 1);
}

TEST(WebInput, MovesAndEndsOfUnknownTouchesAreIgnored) {
    TouchScene s;
    int clicks = 0;
    s.addButton("Play", {640, 360}, &clicks);
    Touch t[] = {{9, TouchScene::css({640, 360}), true}};
    s.web.touch(Phase::Move, t, 1);
    s.web.touch(Phase::End, t, 1);
    s.ctx.stepFrame();
    EXPECT_EQ(clicks, 0);
}

TEST(WebInput, HidingThePageLetsGoOfEveryFinger) {
    TouchScene s;
    std::vector<bool> reported;
    s.web.setVisibilityCallback([&](bool hidden) { reported.push_back(hidden); });
    Touch t[] = {{3, TouchScene::css({640, 360}), true}};
    s.web.touch(Phase::Start, t, 1);
    s.web.visibility(true);
    s.web.visibility(true);
    EXPECT_TRUE(s.web.hidden());
    s.web.visibility(false);
    EXPECT_EQ(reported, (std::vector<bool>{true, false})) << "only changes are reported";
    int clicks = 0;
    s.addButton("Play", {640, 360}, &clicks);
    s.web.touch(Phase::End, t, 1); // the finger was forgotten with the hidden page
    s.ctx.stepFrame();
    EXPECT_EQ(clicks, 0);
}

TEST(WebInput, MotionBecomesGravityInTheAxesOfTheTurnedScreen) {
    constexpr float g = 9.80665f;
    struct Case {
        const char* what;
        glm::vec3 reading; ///< accelerationIncludingGravity, device axes, m/s²
        double angle;      ///< screen.orientation.angle
        glm::vec3 gravity; ///< expected, screen axes, g
    };
    const Case cases[] = {
        {"upright portrait", {0, g, 0}, 0, {0, -1, 0}},
        {"flat on its back", {0, 0, g}, 0, {0, 0, -1}},
        {"portrait, right edge down", {-g, 0, 0}, 0, {1, 0, 0}},
        {"landscape (top to the left), level", {g, 0, 0}, 90, {0, -1, 0}},
        {"landscape (top to the left), turned right like a wheel",
         {g * 0.8f, g * 0.6f, 0},
         90,
         {0.6f, -0.8f, 0}},
        {"landscape (top to the right), level", {-g, 0, 0}, 270, {0, -1, 0}},
        {"landscape (top to the right), turned right like a wheel",
         {-g * 0.8f, -g * 0.6f, 0},
         270,
         {0.6f, -0.8f, 0}},
        {"upside down", {0, -g, 0}, 180, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec3 got = WebInput::gravityOnScreen(c.reading, c.angle);
        EXPECT_NEAR(got.x, c.gravity.x, 1e-5f) << c.what;
        EXPECT_NEAR(got.y, c.gravity.y, 1e-5f) << c.what;
        EXPECT_NEAR(got.z, c.gravity.z, 1e-5f) << c.what;
    }
}
