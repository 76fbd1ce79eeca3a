/*
 * Checks that the splash component waits 2.5 seconds of game time, then loads build position 1 and
 * stays there. Each test makes a fresh runtime, installs a three-entry build list, loads position
 * 0 directly and advances simulated time. The list must be in place before loadNow(0), which takes
 * its scene from it.
 */
#include "flow/SplashScene.h"

#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using rc::test::RuntimeTestContext;

namespace {

/// Build list: 0 the splash (one SplashScene), 1 "MainMenu" (empty), 2 "GamePlay" (empty).
void useSplashBuildList(rc::Runtime& rt) {
    rt.scenes().setBuildList({
        {"Splash", "",
         [](rc::Scene& s, rc::Object& holder) {
             s.createObject("Splash", &holder).addComponent<SplashScene>();
             return rc::Status{};
         }},
        {"MainMenu", "", [](rc::Scene&, rc::Object&) { return rc::Status{}; }},
        {"GamePlay", "", [](rc::Scene&, rc::Object&) { return rc::Status{}; }},
    });
}

struct SplashCase {
    float timeScale;
    double waitSeconds; // real seconds until the game-time wait of 2.5 s has passed
};

class SplashSceneTiming : public ::testing::TestWithParam<SplashCase> {};

TEST_P(SplashSceneTiming, WaitsTwoAndAHalfGameSecondsThenLoadsPositionOne) {
    RuntimeTestContext ctx;
    useSplashBuildList(ctx.runtime());
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0).ok);
    ctx.runtime().setTimeScale(GetParam().timeScale);

    // Stops 0.05 real seconds early: 2.45 s of game time at scale 1, and 4.95 * 0.5 = 2.475 s at
    // half speed, both short of 2.5.
    ctx.simulate(GetParam().waitSeconds - 0.05);
    EXPECT_EQ(ctx.scene().name(), "Splash");
    EXPECT_FALSE(ctx.runtime().scenes().loadPending());

    // The asynchronous load then takes a few frames and activates by itself.
    EXPECT_TRUE(ctx.runUntil([&] { return ctx.scene().buildIndex() == 1; }, 0.3));
    EXPECT_EQ(ctx.scene().name(), "MainMenu");
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Error), 0);
}

// At half speed, 5.0 real seconds give the same 2.5 game seconds.
INSTANTIATE_TEST_SUITE_P(TimeScales, SplashSceneTiming,
                         ::testing::Values(SplashCase{1.0f, 2.5}, SplashCase{0.5f, 5.0}));

TEST(SplashScene, LoadsOnlyOnce) {
    RuntimeTestContext ctx;
    useSplashBuildList(ctx.runtime());
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0).ok);
    ctx.simulate(3.0);
    ASSERT_EQ(ctx.scene().buildIndex(), 1);
    ctx.simulate(3.0);
    EXPECT_EQ(ctx.scene().buildIndex(), 1);
}

} // namespace
