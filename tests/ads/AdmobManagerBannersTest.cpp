// AdmobManager banner slots: created and loaded on the first show, shown and hidden by
// the wanted flag, destroyed; their analytics.
#include "AdLayerFixture.h"

using namespace adtest;

namespace {

// Records the ad layer's runtime events as "subject: detail" lines, so a test can check the order
// in which a slot went on and off screen as well as its final state.
class AdmobManagerBanners : public AdLayerTest {
  protected:
    std::vector<std::string> trace;
    int listener = 0;

    // The listener is added after startAds, so events raised during start-up stay out of trace.
    // The call also sets the listener id that TearDown needs.
    void startBanners(rc::ads::SandboxAdSettings s = exactSettings(), LayerSetup setup = {}) {
        startAds(setup, std::move(s));
        listener = ctx.runtime().addEventListener([this](const rc::RuntimeEvent& e) {
            if (e.category == "ads") trace.push_back(std::string(e.subject) + ": " + std::string(e.detail));
        });
    }
    // The listener captures this fixture, so it is removed before the base class takes the rest
    // down. An id of 0 means startBanners never ran and there is nothing to remove.
    void TearDown() override {
        if (listener) ctx.runtime().removeEventListener(listener);
        AdLayerTest::TearDown();
    }
    size_t onScreen() const { return net->visibleBanners().size(); }
    // Reads the id the manager really holds for the slot, for tests that do not switch testMode
    // off and so do not spell out "banner-1". The slot is not range-checked.
    const std::string& id(int slot) const { return manager->_BannerAdId[size_t(slot)]; }
};

TEST_F(AdmobManagerBanners, AShownSlotLoadsOnItsFirstShowAndAppearsWhenLoaded) {
    startBanners(exactSettings(), LayerSetup{.testMode = false});
    EXPECT_EQ(net->banners().size(), 0u); // nothing before the first show
    manager->Show_BannerAd(0);
    ASSERT_EQ(net->banners().size(), 1u);
    // banners() counts views that exist and onScreen() only visible ones, so one view with none
    // visible is the loading state. The showing flag is already true here: it records what is
    // wanted, not what is seen.
    EXPECT_EQ(onScreen(), 0u); // still loading
    EXPECT_TRUE(manager->_bannerShowing[0]);
    EXPECT_FALSE(manager->_bannerLoaded[0]);
    ctx.simulate(0.6);
    ASSERT_EQ(onScreen(), 1u);
    const auto banner = net->visibleBanners()[0];
    EXPECT_EQ(banner.adUnitId, "banner-0");
    EXPECT_EQ(banner.position, rc::ads::AdPosition::TopRight);
    EXPECT_EQ(banner.rect.width, 320);
    EXPECT_EQ(banner.rect.height, 50);
    EXPECT_TRUE(manager->_bannerLoaded[0]);
    // The medium rectangle of slot 2 keeps its own size and corner.
    manager->Show_BannerAd(2);
    ctx.simulate(0.6);
    // The new banner comes second in the list, so index 1 is slot 2, not slot 1.
    const auto all = net->visibleBanners();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].position, rc::ads::AdPosition::BottomLeft);
    EXPECT_EQ(all[1].rect.width, 300);
    EXPECT_EQ(all[1].rect.height, 250);
}

TEST_F(AdmobManagerBanners, ASlotHiddenWhileLoadingFlashesUpOnLoadAndIsHidden) {
    startBanners();
    manager->Show_BannerAd(1);
    // Hiding does not cancel the load. It clears the wanted flag, which is applied once the banner
    // has loaded; hence the on and off pair in the trace.
    manager->Hide_BannerAd(1);
    ctx.simulate(0.6);
    EXPECT_EQ(onScreen(), 0u);
    EXPECT_TRUE(manager->_bannerLoaded[1]);
    EXPECT_FALSE(manager->_bannerShowing[1]);
    EXPECT_EQ(trace, (std::vector<std::string>{"banner 1: on screen", "banner 1: off screen"}));
    // A later show puts the loaded banner up at once, with its show analytics.
    manager->Show_BannerAd(1);
    // No time is simulated between the show and this check, so a loaded banner must appear within
    // the call itself.
    EXPECT_EQ(onScreen(), 1u);
    // A count of one also proves that the brief appearance on load left no show record; the only
    // one comes from the later show.
    ASSERT_EQ(adEvents().size(), 1u);
    EXPECT_EQ(adEventFields(adEvents()[0]),
              (std::vector<std::string>{"show", "banner", "ADMOB", " _BannerAdId " + id(1)}));
    ASSERT_EQ(firebaseEvents().size(), 1u);
    EXPECT_EQ(firebaseFields(firebaseEvents()[0]),
              (std::vector<std::string>{"Ad_Action_Show", "Ad_Type=Banner", "Formate=Banner",
                                        "Banner_Ad_Id=" + id(1)}));
}

TEST_F(AdmobManagerBanners, ASlotShownTwiceMakesOneView) {
    startBanners();
    manager->Show_BannerAd(0);
    manager->Show_BannerAd(0);
    // The calls before the answer meet a load in flight and the one after it meets a loaded
    // banner. None of them may create a second view or request.
    manager->LoadAndShow_BannerAd(0);
    ctx.simulate(0.6);
    manager->Show_BannerAd(0);
    EXPECT_EQ(net->banners().size(), 1u);
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 1);
    EXPECT_EQ(onScreen(), 1u);
}

TEST_F(AdmobManagerBanners, AFailedSlotLoadsAgainOnItsNextShowOnceItsBackOffHasPassed) {
    rc::ads::SandboxAdSettings s = exactSettings();
    s.banner.fillRate = 0.0;
    startBanners(s);
    manager->Show_BannerAd(0);
    ctx.simulate(0.6);
    EXPECT_FALSE(manager->_bannerLoaded[0]);
    EXPECT_EQ(net->banners().size(), 1u); // the view stays, not loaded
    manager->Show_BannerAd(0);
    ctx.simulate(1.0);
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 1) << "within its 4 s back-off a show only wants it";
    EXPECT_TRUE(manager->_bannerShowing[0]);
    ctx.simulate(3.0);
    manager->Show_BannerAd(0); // failed again: the next back-off is 8 s
    ctx.simulate(0.6);
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 2);
    ctx.simulate(5.0);
    manager->Show_BannerAd(0);
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 2);
    // The rate is changed on the running network, so the same slot and view can recover without a
    // restart.
    net->settings().banner.fillRate = 1.0; // the fault clears
    ctx.simulate(3.0);
    manager->Show_BannerAd(0);
    ctx.simulate(0.6);
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 3);
    EXPECT_EQ(onScreen(), 1u);
    EXPECT_EQ(net->banners().size(), 1u) << "still one view";

    // Set by hand so that the test can tell whether Destroy_BannerAd clears it. Destroying resets
    // the wanted flag but not this one.
    manager->_bannerShowingForAppOpen[0] = true;
    manager->Destroy_BannerAd(0);
    EXPECT_EQ(net->banners().size(), 0u);
    EXPECT_EQ(manager->_bannerViews[0], nullptr);
    EXPECT_FALSE(manager->_bannerShowing[0]);
    EXPECT_TRUE(manager->_bannerShowingForAppOpen[0]); // left as it was
    // Destroying leaves the slot usable: the next show builds a new view and makes the fourth
    // request.
    manager->Show_BannerAd(0);
    ctx.simulate(0.6);
    EXPECT_EQ(onScreen(), 1u);
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 4);
}

TEST_F(AdmobManagerBanners, APaidBannerReportsItsValueToBothServices) {
    startBanners(exactSettings(), LayerSetup{.testMode = false});
    manager->Show_BannerAd(2);
    ctx.simulate(0.6); // loaded, drawn: impression and paid
    ASSERT_EQ(businessEvents().size(), 1u);
    EXPECT_EQ(businessFields(businessEvents()[0]),
              (std::vector<std::string>{"USD", "0", "Banner", "banner-2", ""})); // a quarter of a cent
    // The amount is in whole cents, so 2500 micro-units, 0.25 cent, becomes "0". This field keeps
    // the value that rounding loses.
    EXPECT_EQ(businessEvents()[0]["fields"]["valueMicros"], 2500);
    // Only the paid event is here: a banner that appears because its first load finished sends no
    // Ad_Action_Show, unlike a show of an already loaded banner.
    ASSERT_EQ(firebaseEvents().size(), 1u);
    EXPECT_EQ(firebaseFields(firebaseEvents()[0]),
              (std::vector<std::string>{"adValue_CurrencyCode_USD", "adValue_Value=2500", "Formate=Banner",
                                        "Banner_Ad_Id=banner-2"}));
}

// One way in which a slot cannot be used: a bad index, low-RAM mode or an empty list. banners is
// the length of the list, so with 3 the valid indices are 0 to 2.
struct SlotCase {
    const char* name;
    int index;
    bool lowRam;
    int banners;
    bool reported; ///< an error names the bad slot
};

class BannerSlotChecks : public AdmobManagerBanners, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(BannerSlotChecks, EndEveryOperationQuietly) {
    const SlotCase c = GetParam();
    startBanners(exactSettings(), LayerSetup{.banners = c.banners});
    // Set after start-up, so the list is already filled and the flag alone has to stop a valid
    // index.
    manager->lowRam = c.lowRam;
    manager->Show_BannerAd(c.index);
    manager->LoadAndShow_BannerAd(c.index);
    manager->Hide_BannerAd(c.index);
    manager->Destroy_BannerAd(c.index);
    ctx.simulate(1.0);
    EXPECT_EQ(net->banners().size(), 0u);
    EXPECT_EQ(net->requestCount(AdFormat::Banner), 0);
    for (size_t i = 0; i < manager->_bannerShowing.size(); ++i)
        EXPECT_FALSE(manager->_bannerShowing[i]);
    // Each of the four calls logs a bad index once, giving 4. Low RAM and an empty list end
    // without a message, even though index 0 lies past the end of an empty list.
    EXPECT_EQ(ctx.log().count("is outside the"), c.reported ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(AdmobManagerBanners, BannerSlotChecks,
                         ::testing::Values(SlotCase{"below", -1, false, 3, true},
                                           SlotCase{"past", 3, false, 3, true},
                                           SlotCase{"lowRam", 0, true, 3, false},
                                           SlotCase{"emptyList", 0, false, 0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdmobManagerBanners, HidingForAnAppOpenAdRemembersOnlyTheSlotsOnScreen) {
    startBanners();
    manager->Show_BannerAd(0);
    manager->Show_BannerAd(1);
    manager->Show_BannerAd(2);
    ctx.simulate(0.6);
    // Slot 1 is loaded but hidden by the game before the app-open ad, so it must not come back
    // afterwards.
    manager->Hide_BannerAd(1);
    manager->HideBannersForOpenApp();
    EXPECT_EQ(onScreen(), 0u);
    EXPECT_EQ(manager->_bannerShowingForAppOpen, (std::vector<bool>{true, false, true}));
    manager->ShowBannersForOpenApp();
    // Restoring consumes the remembered flags, so they cannot bring a banner back a second time
    // after a later hide.
    EXPECT_EQ(manager->_bannerShowingForAppOpen, (std::vector<bool>{false, false, false}));
    const auto shown = net->visibleBanners();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].position, rc::ads::AdPosition::TopRight);
    EXPECT_EQ(shown[1].position, rc::ads::AdPosition::BottomLeft);
}

} // namespace
