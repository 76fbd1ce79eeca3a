// GameAnalyticsInitializer: starts GameAnalytics when it first runs and on every
// tracking-permission outcome.
#include "analytics/GameAnalyticsInitializer.h"

#include "AnalyticsFixture.h"

using namespace analyticstest;

namespace {

class GameAnalyticsInitializerTest : public AnalyticsTest {};

TEST_F(GameAnalyticsInitializerTest, StartsTheServiceWhenItFirstRuns) {
    startServices();
    auto* initializer = ctx.scene().createObject("GA").addComponent<GameAnalyticsInitializer>();
    EXPECT_FALSE(ga->initialized()); // first run comes with the next frame
    ctx.stepFrame();
    EXPECT_TRUE(ga->initialized());
    ASSERT_EQ(records("gameanalytics", "initialize").size(), 1u);
    EXPECT_EQ(records("gameanalytics", "initialize")[0]["keysFrom"], "configured");
    (void)initializer;
}

TEST_F(GameAnalyticsInitializerTest, EveryTrackingPermissionOutcomeStartsTheServiceToo) {
    startServices();
    auto* initializer = ctx.scene().createObject("GA").addComponent<GameAnalyticsInitializer>();
    using Op = void (GameAnalyticsInitializer::*)();
    const Op outcomes[] = {&GameAnalyticsInitializer::GameAnalyticsATTListenerNotDetermined,
                           &GameAnalyticsInitializer::GameAnalyticsATTListenerRestricted,
                           &GameAnalyticsInitializer::GameAnalyticsATTListenerDenied,
                           &GameAnalyticsInitializer::GameAnalyticsATTListenerAuthorized};
    (initializer->*outcomes[2])(); // before the first run: this one starts it
    EXPECT_TRUE(ga->initialized());
    for (Op op : outcomes)
        (initializer->*op)();
    ctx.stepFrame();
    // The service decides what a repeated start does: ours ignores it and says so.
    EXPECT_EQ(records("gameanalytics", "initialize").size(), 1u);
    EXPECT_EQ(ctx.log().count("already initialised"), 5);
}

TEST_F(GameAnalyticsInitializerTest, WithoutTheServiceNothingHappens) {
    ctx.scene().createObject("GA").addComponent<GameAnalyticsInitializer>();
    ctx.stepFrame();
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

} // namespace
