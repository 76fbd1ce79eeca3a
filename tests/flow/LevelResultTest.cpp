/*
 * Checks how LevelResult rates a time against a par, formats it, and keeps the best result of each
 * level. The first test calls the static helpers alone; the second sends a series of runs through
 * Record and compares the three labels and the store after each. The store carries over from run
 * to run, so the order of the rows matters.
 */
#include "flow/LevelResult.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using rc::test::RuntimeTestContext;

TEST(LevelResult, StarsCountTheTimeAgainstThePar) {
    // Both limits are inclusive: up to the par gives three stars, up to one and a half times the
    // par gives two. With a par of 60, 90.0 still earns two and 90.5 only one.
    const struct {
        double seconds, par;
        int stars;
    } cases[] = {
        {59.0, 60.0, 3}, {60.0, 60.0, 3},  {60.5, 60.0, 2}, {90.0, 60.0, 2},
        {90.5, 60.0, 1}, {500.0, 60.0, 1}, {10.0, 0.0, 1}, // no par: one star
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelResult::starsFor(c.seconds, c.par), c.stars) << c.seconds << " against " << c.par;
    EXPECT_EQ(LevelResult::clockText(0.0), "0:00");
    // Part seconds round up: 64.2 becomes 65, shown as 1:05, while a whole 120.0 stays 2:00.
    EXPECT_EQ(LevelResult::clockText(64.2), "1:05");
    EXPECT_EQ(LevelResult::clockText(120.0), "2:00");
    EXPECT_EQ(LevelResult::starsLabel(2), "\u2605 \u2605 \u2606");
}

// Each result is shown; the store keeps the best stars and the best time per level.
TEST(LevelResult, KeepsTheBestResultOfEachLevel) {
    RuntimeTestContext ctx;
    rc::Object& panel = ctx.scene().createObject("Result");
    auto* result = panel.addComponent<LevelResult>();
    // Pars are listed from level 1, so level 1 has 60 seconds, level 2 has 30 and level 3 has
    // none.
    result->parSeconds = {60.0f, 30.0f};
    auto label = [&](const char* name) {
        return ctx.scene().createObject(name, &panel).addComponent<rc::Text>();
    };
    rc::Text* stars = label("Stars");
    rc::Text* time = label("Time");
    rc::Text* best = label("Best");
    result->starsText = stars->handleAs<rc::Text>();
    result->timeText = time->handleAs<rc::Text>();
    result->bestText = best->handleAs<rc::Text>();
    ctx.stepFrame();
    rc::PreferenceStore& store = ctx.runtime().store();

    // The kept values are those expected after the run. 80 s is within 90 and keeps two stars; 100
    // s shows one star but leaves 2 and 80 in the store; 50 s replaces both. Level 2 then starts
    // its own record.
    const struct {
        int level;
        double seconds;
        const char* stars;
        const char* time;
        const char* best;
        int keptStars;
        float keptSeconds;
    } runs[] = {
        {1, 80.0, "\u2605 \u2605 \u2606", "TIME 1:20   PAR 1:00", "FIRST CLEAR", 2, 80.0f},
        {1, 100.0, "\u2605 \u2606 \u2606", "TIME 1:40   PAR 1:00", "BEST 1:20", 2, 80.0f},
        {1, 50.0, "\u2605 \u2605 \u2605", "TIME 0:50   PAR 1:00", "NEW BEST TIME!", 3, 50.0f},
        {2, 29.0, "\u2605 \u2605 \u2605", "TIME 0:29   PAR 0:30", "FIRST CLEAR", 3, 29.0f},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.seconds);
        result->Record(r.level, r.seconds);
        EXPECT_EQ(stars->text, r.stars);
        EXPECT_EQ(time->text, r.time);
        EXPECT_EQ(best->text, r.best);
        EXPECT_EQ(LevelResult::BestStars(store, r.level), r.keptStars);
        EXPECT_FLOAT_EQ(store.getFloat(LevelResult::bestKey(r.level)), r.keptSeconds);
    }
    EXPECT_EQ(LevelResult::BestStars(store, 3), 0) << "never completed";
    EXPECT_FALSE(store.dirty()) << "each result is persisted at once";

    // Even a quick 10 s earns one star without a par. The count of one error also shows that the
    // four runs before it logged none.
    result->Record(3, 10.0); // no par for level 3
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Error), 1);
    EXPECT_EQ(result->stars, 1);
}
