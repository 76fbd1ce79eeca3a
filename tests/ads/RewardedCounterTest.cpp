// RewardedCounter: the persisted count of watched rewarded ads and its reward.
#include "ads/RewardedCounter.h"

#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

namespace {

// Given to the counter and also used on the store directly, so the tests can read what was saved
// and not just the counter's own copy.
constexpr const char* kKey = "rewardedWatches";

// A counter with its texts and, if asked for, a sound source; source stays null otherwise.
struct CounterScene {
    rc::test::RuntimeTestContext ctx;
    rc::Object* object = nullptr;
    RewardedCounter* counter = nullptr;
    rc::AudioSource* source = nullptr;
    rc::Text* watched = nullptr;
    rc::Text* total = nullptr;
    int rewardedEvents = 0;

    /// A counter with goal `goal`, after `stored` watches saved by an earlier run.
    CounterScene(int stored, int goal, bool withSource = true) {
        // The stored count and all the fields have to be in place before the activation at the
        // end, because enabling the counter reads them. If the object were active from the start,
        // it would look up the store with no key and no goal set.
        ctx.runtime().store().setInt(kKey, stored);
        object = &ctx.scene().createInactiveObject("Counter");
        if (withSource) source = object->addComponent<rc::AudioSource>();
        watched = ctx.scene().createObject("Watched", object).addComponent<rc::Text>();
        total = ctx.scene().createObject("Total", object).addComponent<rc::Text>();
        counter = object->addComponent<RewardedCounter>();
        counter->_StoreKey = kKey;
        counter->_TotalCount = goal;
        counter->_WatchedCountText = watched->handleAs<rc::Text>();
        counter->_TotalCountText = total->handleAs<rc::Text>();
        counter->_CounterSound = "tick";
        counter->_RewardSound = "fanfare";
        // The listener captures this, so a scene must stay where it was built and not be copied or
        // moved.
        counter->_OnRewarded.addListener([this](float) { ++rewardedEvents; });
        object->setActive(true);
    }
};

struct EnableCase {
    int stored;
    int goal;
    bool visible;
};

class RewardedCounterOnEnable : public ::testing::TestWithParam<EnableCase> {};

TEST_P(RewardedCounterOnEnable, ShowsTheStoredCountAndHidesAtTheGoal) {
    const EnableCase c = GetParam();
    CounterScene s(c.stored, c.goal);
    // A count above the goal is not clamped: with 7 stored and a goal of 3 the text says 7, and it
    // is filled in although the object hides itself.
    EXPECT_EQ(s.counter->_WatchCount, c.stored);
    EXPECT_EQ(s.watched->text, std::to_string(c.stored));
    EXPECT_EQ(s.total->text, std::to_string(c.goal));
    EXPECT_EQ(s.object->activeSelf(), c.visible);
    EXPECT_EQ(s.counter->_aS.get(), s.source); // took its own object's source
}

INSTANTIATE_TEST_SUITE_P(RewardedCounter, RewardedCounterOnEnable,
                         ::testing::Values(EnableCase{0, 3, true}, EnableCase{2, 3, true},
                                           EnableCase{3, 3, false}, EnableCase{7, 3, false}));

TEST(RewardedCounter, EachWatchIsSavedAtOnceAndTheGoalRewardsOnce) {
    // From 1 towards a goal of 3: the first watch gives 2 and takes the count step with its tick,
    // the second gives 3 and takes the goal step with the fanfare.
    CounterScene s(1, 3);
    s.counter->Rewarded();
    // Read with no frame in between, so a program that ends right after the ad keeps the watch.
    EXPECT_EQ(s.ctx.runtime().store().getInt(kKey), 2);
    EXPECT_EQ(s.watched->text, "2");
    EXPECT_EQ(s.source->clip, "tick");
    EXPECT_TRUE(s.source->isPlaying());
    EXPECT_FALSE(s.source->loop);
    EXPECT_EQ(s.rewardedEvents, 0);
    s.counter->Rewarded();
    EXPECT_EQ(s.ctx.runtime().store().getInt(kKey), 3);
    EXPECT_EQ(s.source->clip, "fanfare");
    EXPECT_EQ(s.rewardedEvents, 1);
    EXPECT_EQ(s.ctx.log().countAtLeast(rc::LogLevel::Error), 0);
}

TEST(RewardedCounter, WithoutASoundSourceTheCountStepReportsItAndTheRewardStillComes) {
    CounterScene s(0, 2, false);
    s.counter->Rewarded();
    // The two spaces are part of the logged text and have to match.
    EXPECT_EQ(s.ctx.log().count("AudioSource  is Empty"), 1);
    EXPECT_EQ(s.watched->text, "1");
    s.counter->Rewarded();
    EXPECT_EQ(s.rewardedEvents, 1);
    EXPECT_EQ(s.ctx.log().count("is Empty"), 1); // the goal step plays nothing and says nothing
}

TEST(RewardedCounter, TheCountSurvivesIntoTheNextEnable) {
    CounterScene s(0, 2);
    s.counter->Rewarded();
    s.counter->ShowRewarded(); // no effect
    EXPECT_EQ(s.counter->_WatchCount, 1);
    // Only deactivates the object, which stays usable and can be enabled again.
    s.counter->Destroyit();
    EXPECT_FALSE(s.object->activeSelf());
    // Overwritten so that the 1 expected below can come only from the store. Left alone, the field
    // would already hold 1 and the check would prove nothing.
    s.counter->_WatchCount = 0;
    s.object->setActive(true);
    EXPECT_EQ(s.counter->_WatchCount, 1);
    EXPECT_TRUE(s.object->activeSelf());
}

} // namespace
