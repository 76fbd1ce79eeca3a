// AdEventController: enable / disable events and the banner hooks.
#include "ads/AdEventController.h"

#include "AdLayerFixture.h"

using namespace adtest;

namespace {

class AdEventControllerTest : public AdLayerTest {
  protected:
    AdEventController* hooks = nullptr;
    rc::Object* owner = nullptr;
    std::vector<std::string> raised;

    // The object is active from the start, so a test that must hear the first enable cannot use
    // this and builds its own inactive object.
    void makeHooks() {
        owner = &ctx.scene().createObject("Panel");
        hooks = owner->addComponent<AdEventController>();
    }
};

TEST_F(AdEventControllerTest, RaisesItsEventsWhenEnabledAndDisabled) {
    owner = &ctx.scene().createInactiveObject("Panel");
    hooks = owner->addComponent<AdEventController>();
    // The listeners go on while the object is still inactive; added after the activation they
    // would miss the first enable.
    hooks->onEnable.addListener([this](float) { raised.push_back("enable"); });
    hooks->onDisable.addListener([this](float) { raised.push_back("disable"); });
    owner->setActive(true);
    // Switching the component off and deactivating its object must raise the same event, so the
    // four steps alternate between the two ways.
    hooks->setEnabled(false);
    hooks->setEnabled(true);
    owner->setActive(false);
    EXPECT_EQ(raised, (std::vector<std::string>{"enable", "disable", "enable", "disable"}));
}

TEST_F(AdEventControllerTest, EmptyEventListsAreFine) {
    makeHooks();
    owner->setActive(false);
    owner->setActive(true);
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

TEST_F(AdEventControllerTest, TheMrectHooksDriveBannerSlotTwoAndSayTheirNames) {
    startAds();
    makeHooks();
    hooks->Show_MrectBanner_BottomLeft();
    // The flag records the wish at once, while the banner itself needs its 0.5 s load; the 0.6 s
    // below cover that.
    EXPECT_TRUE(manager->_bannerShowing[2]);
    ctx.simulate(0.6);
    ASSERT_EQ(net->visibleBanners().size(), 1u);
    EXPECT_EQ(net->visibleBanners()[0].position, rc::ads::AdPosition::BottomLeft);
    hooks->Hide_MrectBanner_BottomLeft();
    // No frame runs between the hook and this check, so the hide has to take effect within the
    // call.
    EXPECT_TRUE(net->visibleBanners().empty());
    EXPECT_EQ(ctx.log().count("Show_MrectBanner_BottomLeft"), 1);
    EXPECT_EQ(ctx.log().count("Hide_MrectBanner_BottomLeft"), 1);
}

TEST_F(AdEventControllerTest, TheSimpleBannerHooksOnlySayTheirNames) {
    startAds();
    makeHooks();
    AdEventController& h = *hooks;
    const std::pair<std::function<void()>, const char*> ops[] = {
        {[&h] { h.Show_SimpleBanner_Top(); }, "Show_SimpleBanner_Top"},
        {[&h] { h.Show_SimpleBanner_TopRight(); }, "Show_SimpleBanner_TopRight"},
        {[&h] { h.Show_SimpleBanner_TopLeft(); }, "Show_SimpleBanner_TopLeft"},
        {[&h] { h.Hide_SimpleBanner_Top(); }, "Hide_SimpleBanner_Top"},
        {[&h] { h.Hide_SimpleBanner_TopRight(); }, "Hide_SimpleBanner_TopRight"},
        {[&h] { h.Hide_SimpleBanner_TopLeft(); }, "Hide_SimpleBanner_TopLeft"},
    };
    // Each count is taken right after its own call. This matters for Show_SimpleBanner_Top, whose
    // name also begins the TopRight and TopLeft names: matched as part of a message, it would be
    // found three times at the end.
    for (const auto& entry : ops) {
        entry.first();
        EXPECT_EQ(ctx.log().count(entry.second), 1) << entry.second;
    }
    // A second is twice the load latency, so a banner requested by one of the hooks would be in
    // the network's list by now.
    ctx.simulate(1.0);
    EXPECT_TRUE(net->banners().empty());
    EXPECT_EQ(manager->_bannerShowing, (std::vector<bool>{false, false, false}));
}

// No ad layer is built here, so the hooks have no facade to pass the call to and must still log
// their names.
TEST_F(AdEventControllerTest, WithoutAFacadeTheMrectHooksOnlyLog) {
    makeHooks();
    hooks->Show_MrectBanner_BottomLeft();
    hooks->Hide_MrectBanner_BottomLeft();
    EXPECT_TRUE(ctx.logged("Show_MrectBanner_BottomLeft"));
    EXPECT_TRUE(ctx.logged("Hide_MrectBanner_BottomLeft"));
}

} // namespace
