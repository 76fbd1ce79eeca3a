/*
 * Checks the level selection panel: which buttons are playable, how pages slide, what choosing a
 * level saves, and how stars and the rewarded unlock appear on the cards. LevelPanel writes the
 * unlock value and builds pages, buttons and locks under an inactive panel, so a test can still
 * change the store or add labels before show() activates it and runs a frame. Taps change the page
 * index at once while the positions follow over later frames, so paging tests simulate more than a
 * second before they compare final positions.
 */
#include "flow/LevelSelection.h"

#include "flow/LevelResult.h"
#include "flow/Preferences.h"
#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rc::test::RuntimeTestContext;

namespace {

/// A level selection panel with `pages` pages of five level buttons (each with a
/// "Lock" child), laid out 3000 units apart, built inactive and then shown.
struct LevelPanel {
    RuntimeTestContext ctx;
    rc::Object* panel = nullptr;
    rc::Object* modes = nullptr;
    rc::Object* loading = nullptr;
    LevelSelection* selection = nullptr;
    std::vector<rc::RectTransform*> pageRects;

    explicit LevelPanel(int pages, int levelUnlock = 1) {
        // An unlock value of 1 is left out of the store, so the default case runs with the key
        // absent.
        if (levelUnlock != 1) ctx.runtime().store().setInt(PrefKeys::kLevelUnlock, levelUnlock);
        rc::Scene& s = ctx.scene();
        modes = &s.createObject("ModeSelection");
        loading = &s.createObject("Loading");
        loading->setActive(false);
        panel = &s.createInactiveObject("LevelSelection");
        selection = panel->addComponent<LevelSelection>();
        selection->modeSelection = modes->handle();
        selection->levelSelection = panel->handle();
        selection->loadingPanel = loading->handle();
        for (int p = 0; p < pages; ++p) {
            rc::Object& page = s.createObject("Page" + std::to_string(p + 1), panel);
            auto* rect = page.addComponent<rc::RectTransform>();
            // Page 1 starts in view at x = 0 and page 2 waits at 3000. The y of -20 is there to be
            // kept: a slide that wrote y as well would show up.
            rect->anchoredPosition = {3000.0f * float(p), -20.0f};
            pageRects.push_back(rect);
            selection->moveObjs.push_back(page.handle());
            for (int k = 0; k < 5; ++k) {
                // Buttons are numbered across pages: the third button of page 2 has p = 1 and k =
                // 2, so it is Level8, stored at levels[7].
                rc::Object& button = s.createObject("Level" + std::to_string(p * 5 + k + 1), &page);
                selection->levels.push_back(button.addComponent<rc::Button>()->handleAs<rc::Button>());
                // The lock is looked up by this name under its button and is created active, so
                // playable levels have to switch it off.
                s.createObject("Lock", &button);
            }
        }
    }
    void show() {
        modes->setActive(false);
        panel->setActive(true);
        ctx.stepFrame();
    }
    std::vector<float> pageX() const {
        std::vector<float> xs;
        for (auto* r : pageRects)
            xs.push_back(r->anchoredPosition.x);
        return xs;
    }
};

struct UnlockCase {
    int levelUnlock;
    // This differs from levelUnlock once that exceeds the ten buttons: 12 makes 10 playable, and
    // the panel must not run past the end of its list.
    int playable;
};

class LevelSelectionUnlock : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(LevelSelectionUnlock, FirstLevelUnlockButtonsArePlayableTheRestLocked) {
    LevelPanel p(2, GetParam().levelUnlock);
    p.show();
    for (int k = 0; k < 10; ++k) {
        rc::Button* button = p.selection->levels[size_t(k)].get();
        const bool playable = k < GetParam().playable;
        EXPECT_EQ(button->interactable, playable) << "button " << k;
        EXPECT_EQ(button->object().find("Lock")->activeSelf(), !playable) << "lock of button " << k;
        // click() reports whether the tap was accepted, so a locked button must refuse it as well
        // as look locked.
        EXPECT_EQ(button->click(), playable) << "tap on button " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Progress, LevelSelectionUnlock,
                         ::testing::Values(UnlockCase{1, 1}, UnlockCase{4, 4}, UnlockCase{10, 10},
                                           UnlockCase{0, 0}, UnlockCase{12, 10}));

TEST(LevelSelection, FirstRunSetsTimeScaleOneAndLogsLevelUnlock) {
    LevelPanel p(2, 7);
    // Time is stopped first, so a scale of 1 afterwards can only come from showing the panel.
    p.ctx.runtime().setTimeScale(0.0f);
    p.show();
    EXPECT_EQ(p.ctx.time().timeScale, 1.0f);
    EXPECT_EQ(p.ctx.log().count("7"), 1);
}

TEST(LevelSelection, PagingChangesIAtOnceAndSlidesThePairOverOneSecond) {
    LevelPanel p(2);
    p.show();
    p.selection->Right();
    EXPECT_EQ(p.selection->i, 1);
    EXPECT_EQ(p.pageX(), (std::vector<float>{0.0f, 3000.0f})); // tweens move from the next tween phase on
    p.ctx.simulate(0.5);
    // Halfway through the slide the bounds are loose: they show that both pages are moving and not
    // yet there, without fixing the easing curve.
    EXPECT_LT(p.pageX()[0], -1000.0f);
    EXPECT_GT(p.pageX()[1], 0.0f);
    // This brings the total to 1.1 s, past the one-second slide, so the pages must sit exactly on
    // their end positions.
    p.ctx.simulate(0.6);
    EXPECT_EQ(p.pageX(), (std::vector<float>{-3000.0f, 0.0f}));
    EXPECT_FLOAT_EQ(p.pageRects[1]->anchoredPosition.y, -20.0f);

    p.selection->Left();
    EXPECT_EQ(p.selection->i, 0);
    p.ctx.simulate(1.1);
    EXPECT_EQ(p.pageX(), (std::vector<float>{0.0f, 3000.0f}));
}

struct PagingCase {
    const char* name;
    int pages;
    std::vector<char> taps; // 'R' or 'L'
    int finalI;
    // Expected x of each page once the slides are over, one entry per page.
    std::vector<float> finalX;
};

class LevelSelectionPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(LevelSelectionPaging, TapsPastEitherEndDoNothing) {
    const PagingCase& c = GetParam();
    LevelPanel p(c.pages);
    p.show();
    for (char tap : c.taps) {
        if (tap == 'R') p.selection->Right();
        if (tap == 'L') p.selection->Left();
        // A single frame between taps leaves the earlier slide running, so the next tap has to
        // take over a page that is still moving.
        p.ctx.stepFrame(); // quick taps: each during the tweens of the one before
    }
    EXPECT_EQ(p.selection->i, c.finalI);
    p.ctx.simulate(1.2);
    ASSERT_EQ(p.pageX().size(), c.finalX.size());
    for (size_t k = 0; k < c.finalX.size(); ++k)
        EXPECT_NEAR(p.pageX()[k], c.finalX[k], 0.01f) << "page " << k;
}

// Slides aim at fixed positions, not at offsets: with three pages and two quick taps, page 3 goes
// from 6000 straight to 0, and page 2 is sent on to -3000 while still on its way to 0. In
// BackAndForth the index runs 1, 0, 0, 1, 2, the second L being ignored at the first page.
INSTANTIATE_TEST_SUITE_P(
    Taps, LevelSelectionPaging,
    ::testing::Values(PagingCase{"LeftAtFirstPage", 2, {'L'}, 0, {0.0f, 3000.0f}},
                      PagingCase{"RightAtLastPage", 2, {'R', 'R', 'R'}, 1, {-3000.0f, 0.0f}},
                      PagingCase{"QuickTapsMoveTheNextPair", 3, {'R', 'R'}, 2, {-3000.0f, -3000.0f, 0.0f}},
                      PagingCase{"BackAndForth", 3, {'R', 'L', 'L', 'R', 'R'}, 2, {-3000.0f, -3000.0f, 0.0f}},
                      PagingCase{"NoPages", 0, {'R', 'L'}, 0, {}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(LevelSelection, SelectingALevelSavesItAndShowsTheLoadingPanel) {
    LevelPanel p(2, 5);
    p.show();
    p.selection->btnSelectLevel(4);
    EXPECT_EQ(Preferences::Instance().Level(), 4);
    // The store is read as well as Preferences, so a choice held only in memory would fail.
    EXPECT_EQ(p.ctx.runtime().store().getInt(PrefKeys::kLevel), 4);
    EXPECT_TRUE(p.loading->activeSelf());
    p.selection->btnSelectLevel(2); // a second tap stores the new level
    EXPECT_EQ(Preferences::Instance().Level(), 2);
}

TEST(LevelSelection, BackReturnsToModeSelection) {
    LevelPanel p(2);
    p.show();
    p.selection->btn_back();
    EXPECT_TRUE(p.modes->activeSelf());
    EXPECT_FALSE(p.panel->activeSelf());
}

TEST(LevelSelection, PageInViewStartsAtZeroWithEveryCreation) {
    LevelPanel p(2);
    // Set before show(), while the panel is still inactive, so creation has to overwrite it.
    p.selection->i = 1; // e.g. a stale value from the scene file
    p.show();
    EXPECT_EQ(p.selection->i, 0);
}

} // namespace

// A card's "Stars" label shows the best stars kept for its level, hidden while
// the level was never completed; the rewarded unlock raises LevelUnlock by one.
TEST(LevelSelection, CardsShowTheBestStarsAndTheRewardUnlocksTheNextLevel) {
    LevelPanel p(2, 3);
    std::vector<rc::Text*> labels;
    for (int level = 1; level <= 10; ++level) {
        // The labels are added before show(), because the panel fills or hides them as it starts;
        // labels[level - 1] belongs to the given level.
        rc::Object* button = p.ctx.scene().findObject("Level" + std::to_string(level));
        rc::Object& stars = p.ctx.scene().createObject("Stars", button);
        labels.push_back(stars.addComponent<rc::Text>());
    }
    // Levels 1 and 2 get kept stars directly in the store, while level 3 is unlocked but has none,
    // so its label must be hidden.
    p.ctx.runtime().store().setInt(LevelResult::starsKey(1), 3);
    p.ctx.runtime().store().setInt(LevelResult::starsKey(2), 1);
    p.show();
    const struct {
        int level;
        bool shown;
        const char* text;
    } cases[] = {{1, true, "\u2605 \u2605 \u2605"}, {2, true, "\u2605 \u2606 \u2606"}, {3, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(labels[size_t(c.level - 1)]->object().activeSelf(), c.shown);
        if (c.shown) {
            EXPECT_EQ(labels[size_t(c.level - 1)]->text, c.text);
        }
    }

    // Index 3 is level 4, the first one locked when the unlock value is 3.
    EXPECT_FALSE(p.selection->levels[3]->interactable);
    p.selection->UnlockNextLevel();
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 4);
    // The button and its lock change within the call itself; no frame runs and the panel is not
    // shown again.
    EXPECT_TRUE(p.selection->levels[3]->interactable);
    EXPECT_FALSE(p.ctx.scene().findObject("Level4")->find("Lock")->activeSelf());
    // Ten more calls would take the value from 4 to 14 if nothing held it, but it has to stop at
    // kLastLevel.
    for (int i = 0; i < 10; ++i)
        p.selection->UnlockNextLevel();
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), LevelSelection::kLastLevel);
}
