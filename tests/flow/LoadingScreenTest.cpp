/*
 * Activates a loading panel inside a running test scene and follows it frame by frame until the
 * scene changes or stays put. LoadingMenu builds the scene list, loads the menu at position 1 and
 * steps one frame while the panel is still inactive. A test then activates the panel, which starts
 * the load, and advances time. The scene name, the fill amount and the log give the verdict.
 */
#include "flow/LoadingScreen.h"

#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

using rc::test::RuntimeTestContext;

namespace {

/// A menu with an inactive loading panel (LoadingScreen + fill image); "GamePlay"
/// holds one marker object. `withGamePlay` false leaves "GamePlay" out of the list.
struct LoadingMenu {
    RuntimeTestContext ctx;
    rc::Object* panel = nullptr;
    rc::Image* fill = nullptr;

    explicit LoadingMenu(bool withGamePlay = true) {
        std::vector<rc::SceneEntry> list = {
            {"Splash", "", [](rc::Scene&, rc::Object&) { return rc::Status{}; }},
            {"MainMenu", "", [this](rc::Scene& s, rc::Object& holder) {
                 // Runs inside loadNow(1) below, so panel and fill are null until then. It writes
                 // them through the captured this, so the fixture must stay at its address.
                 panel = &s.createObject("Loading", &holder);
                 panel->setActive(false);
                 fill = s.createObject("Fill", panel).addComponent<rc::Image>();
                 fill->setFillAmount(0.0f);
                 panel->addComponent<LoadingScreen>()->fill = fill->handleAs<rc::Image>();
                 return rc::Status{};
             }}};
        if (withGamePlay)
            list.push_back({"GamePlay", "", [](rc::Scene& s, rc::Object& holder) {
                                s.createObject("Level", &holder);
                                return rc::Status{};
                            }});
        ctx.runtime().scenes().setBuildList(std::move(list));
        EXPECT_TRUE(ctx.runtime().scenes().loadNow(1).ok);
        ctx.stepFrame();
    }
};

TEST(LoadingScreen, TheBarNeverShowsMoreThanNineTenthsBeforeTheSwitch) {
    LoadingMenu m;
    m.panel->setActive(true);
    float highest = 0.0f;
    int framesWithProgress = 0;
    // The time limit ends the loop if the switch never comes. The scene name is checked before
    // fill is read again, because fill belongs to the menu scene.
    while (m.ctx.scene().name() == "MainMenu" && m.ctx.time().unscaledTime < 5.0) {
        const float shown = m.fill->fillAmount();
        highest = std::max(highest, shown);
        if (shown > 0.0f) ++framesWithProgress;
        m.ctx.stepFrame();
    }
    EXPECT_EQ(m.ctx.scene().name(), "GamePlay");
    EXPECT_LE(highest, 0.9f + 1e-6f);
    EXPECT_GE(highest, 0.9f - 1e-6f); // the bar reached the hold point before activation was allowed
    EXPECT_GT(framesWithProgress, 2); // it rose over several frames
    EXPECT_NE(m.ctx.scene().findObject("Level"), nullptr);
}

TEST(LoadingScreen, WaitsWhileTimeStandsStill) {
    LoadingMenu m;
    m.ctx.runtime().setTimeScale(0.0f); // an ad countdown holds game time
    m.panel->setActive(true);
    m.ctx.simulate(1.0);
    EXPECT_EQ(m.ctx.scene().name(), "MainMenu");
    EXPECT_EQ(m.fill->fillAmount(), 0.0f);
    m.ctx.runtime().setTimeScale(1.0f);
    // The panel is not activated again: the load that was held must finish by itself within a
    // second.
    EXPECT_TRUE(m.ctx.runUntil([&] { return m.ctx.scene().name() == "GamePlay"; }, 1.0));
}

TEST(LoadingScreen, AGameSceneMissingFromTheBuildListIsReportedOnce) {
    LoadingMenu m(false);
    m.panel->setActive(true);
    m.ctx.simulate(1.0);
    EXPECT_EQ(m.ctx.scene().name(), "MainMenu");
    // A count of exactly 1 after a second of frames shows that the failure is not logged again on
    // later frames.
    EXPECT_EQ(m.ctx.log().count("LoadingScreen: loading \"GamePlay\" failed"), 1);
}

} // namespace
