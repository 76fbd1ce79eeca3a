/*
 * Checks how the game's saved values travel between the Preferences object and the runtime's
 * preference store. Preferences::Instance() is tied to the current runtime and loads from its
 * store when made, so each test creates a RuntimeTestContext first and fills the store before the
 * first call where stored values matter. The setters write through to the store, and the tests
 * look at the store, its events or a later runtime to confirm it. Values, read and expectValues
 * compare all eight values at once.
 */
#include "flow/Preferences.h"

#include "platform/core/PreferenceStore.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using rc::test::RuntimeTestContext;

namespace {

// A snapshot of the eight values. Lists such as kDefaults fill it by position, so the field order
// must match them and the order used in read.
struct Values {
    int level, levelUnlock, score, rateUs, control, swordSelected, sword1Unlock, sword2Unlock;
};

Values read(const Preferences& p) {
    return {p.Level(),   p.LevelUnlock(),   p.Score(),        p.RateUs(),
            p.Control(), p.SwordSelected(), p.Sword1Unlock(), p.Sword2Unlock()};
}

// Compares field by field, so a failure names the value that differs.
void expectValues(const Values& got, const Values& want) {
    EXPECT_EQ(got.level, want.level);
    EXPECT_EQ(got.levelUnlock, want.levelUnlock);
    EXPECT_EQ(got.score, want.score);
    EXPECT_EQ(got.rateUs, want.rateUs);
    EXPECT_EQ(got.control, want.control);
    EXPECT_EQ(got.swordSelected, want.swordSelected);
    EXPECT_EQ(got.sword1Unlock, want.sword1Unlock);
    EXPECT_EQ(got.sword2Unlock, want.sword2Unlock);
}

const Values kDefaults{1, 1, 0, 1, 1, 1, 0, 0};

} // namespace

TEST(Preferences, FirstLaunchHasTheDefaultsAndWritesNothing) {
    RuntimeTestContext ctx;
    Preferences& prefs = Preferences::Instance();
    expectValues(read(prefs), kDefaults);
    // Reading the defaults must not store them: the store stays empty and has nothing to persist.
    EXPECT_TRUE(ctx.runtime().store().values().empty());
    EXPECT_FALSE(ctx.runtime().store().dirty());
}

TEST(Preferences, LoadsStoredValuesWhenMade) {
    RuntimeTestContext ctx;
    rc::PreferenceStore& store = ctx.runtime().store();
    // Stored before Instance() is first called for this runtime, because the values are loaded
    // when the object is made. The five keys left out keep their defaults.
    store.setInt(PrefKeys::kLevel, 4);
    store.setInt(PrefKeys::kLevelUnlock, 6);
    store.setInt(PrefKeys::kSword2Unlock, 1);
    expectValues(read(Preferences::Instance()), {4, 6, 0, 1, 1, 1, 0, 1});
}

// Each setter, one at a time: all eight keys are written (in the table's order)
// and the store is persisted once.
TEST(Preferences, EverySetterWritesAllEightKeysThenPersists) {
    using Setter = void (Preferences::*)(int32_t);
    // Index i here and in saveOrder must mean the same value, since the loop checks setter i
    // against key i.
    const std::vector<std::pair<const char*, Setter>> setters = {
        {"Level", &Preferences::Level},
        {"LevelUnlock", &Preferences::LevelUnlock},
        {"Score", &Preferences::Score},
        {"RateUs", &Preferences::RateUs},
        {"Control", &Preferences::Control},
        {"SwordSelected", &Preferences::SwordSelected},
        {"Sword1Unlock", &Preferences::Sword1Unlock},
        {"Sword2Unlock", &Preferences::Sword2Unlock}};
    const std::vector<std::string> saveOrder = {
        PrefKeys::kLevel,   PrefKeys::kLevelUnlock,   PrefKeys::kScore,        PrefKeys::kRateUs,
        PrefKeys::kControl, PrefKeys::kSwordSelected, PrefKeys::kSword1Unlock, PrefKeys::kSword2Unlock};
    for (size_t i = 0; i < setters.size(); ++i) {
        SCOPED_TRACE(setters[i].first);
        std::vector<std::string> events; // outlives the runtime, whose shutdown persists once more
        RuntimeTestContext ctx;
        rc::PreferenceStore& store = ctx.runtime().store();
        // Made before the observer is attached, so the events hold only what the setter causes.
        Preferences& prefs = Preferences::Instance();
        store.setObserver([&](std::string_view what, std::string_view key) {
            events.push_back(std::string(what) + ":" + std::string(key));
        });
        (prefs.*setters[i].second)(7);
        // Nine events are expected: eight "set:" entries with their keys, then "persist:" with an
        // empty key. A missing, repeated or reordered write fails the comparison.
        std::vector<std::string> want;
        for (auto& k : saveOrder)
            want.push_back("set:" + k);
        want.push_back("persist:");
        EXPECT_EQ(events, want);
        // 7 differs from every default, so finding it under key i shows that the setter changed
        // its own value.
        EXPECT_EQ(store.getInt(saveOrder[i], -1), 7);
        EXPECT_EQ(store.values().size(), 8u);
    }
}

TEST(Preferences, ResetErasesEveryGameKeyAndReturnsToDefaults) {
    RuntimeTestContext ctx;
    rc::PreferenceStore& store = ctx.runtime().store();
    Preferences& prefs = Preferences::Instance();
    prefs.Level(5);
    prefs.LevelUnlock(8);
    // These keys are outside the eight values, and "rewardedCount" is written as a plain string.
    // Reset must clear them too, as the empty store below shows.
    store.setFloat(PrefKeys::kBgMusic, 0.4f);
    store.setFloat(PrefKeys::kSound, 0.6f);
    store.setInt(PrefKeys::kFirst, 1);
    store.setInt(PrefKeys::kController, 2);
    store.setInt(PrefKeys::kSwapControl, 0);
    store.setInt(PrefKeys::kMode, 1);
    store.setInt("rewardedCount", 3);

    prefs.Reset();

    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(store.dirty()); // persisted
    // The object in memory must go back to the defaults as well, or the next setter would write
    // the old values again.
    expectValues(read(prefs), kDefaults);
    for (const char* key :
         {PrefKeys::kBgMusic, PrefKeys::kSound, PrefKeys::kFirst, PrefKeys::kController, PrefKeys::kMode})
        EXPECT_FALSE(store.hasKey(key)) << key;
}

TEST(Preferences, ValuesSurviveARestartOnTheSameDataFolder) {
    const auto dir = RuntimeTestContext::makeTempDir("prefs");
    {
        // The inner blocks end one runtime before the next opens the same folder, as a restart
        // would.
        RuntimeTestContext ctx(rc::RuntimeSettings{dir, {}});
        Preferences::Instance().Level(6);
        Preferences::Instance().LevelUnlock(7);
    }
    {
        RuntimeTestContext ctx(rc::RuntimeSettings{dir, {}});
        expectValues(read(Preferences::Instance()), {6, 7, 0, 1, 1, 1, 0, 0});
    }
    // Read back without any game code: the keys are on disk.
    rc::PreferenceStore disk(dir);
    EXPECT_EQ(disk.getInt(PrefKeys::kLevel), 6);
    EXPECT_EQ(disk.getInt(PrefKeys::kLevelUnlock), 7);
    std::filesystem::remove_all(dir);
}

TEST(Preferences, OneInstancePerRuntimeBoundToItsStore) {
    {
        RuntimeTestContext first;
        Preferences& a = Preferences::Instance();
        // Repeated calls within one runtime give the same object, not a copy.
        EXPECT_EQ(&a, &Preferences::Instance());
        EXPECT_EQ(&a.store(), &first.runtime().store());
        a.Level(9);
    }
    // A new runtime (often at the same address) must not see the last run's values.
    RuntimeTestContext second;
    Preferences& b = Preferences::Instance();
    EXPECT_EQ(&b.store(), &second.runtime().store());
    // 9 was set in the first runtime; a fresh store gives the default of 1.
    EXPECT_EQ(b.Level(), 1);
}

TEST(Preferences, ValueWrittenInOneSceneIsSeenAfterASceneChange) {
    RuntimeTestContext ctx;
    ctx.runtime().scenes().setBuildList({{"A", "", [](rc::Scene&, rc::Object&) { return rc::Status{}; }},
                                         {"B", "", [](rc::Scene&, rc::Object&) { return rc::Status{}; }}});
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0));
    Preferences::Instance().Level(3);
    ctx.runtime().scenes().loadScene("B");
    ctx.stepFrame();
    // Stops the test if the scene did not change, since the last check would then prove nothing.
    ASSERT_EQ(ctx.scene().name(), "B");
    EXPECT_EQ(Preferences::Instance().Level(), 3);
}
