/*
 * Drives banner views through load, show, hide, click and destroy on a simulated ad network and
 * checks what is drawn and which events reach the game. Two records are compared: a journal filled
 * by the banner's callbacks, and traces taken from the runtime's "ads" events. Loads finish and
 * callbacks arrive only as the test steps simulated time, so each check depends on how far the
 * frames have run. A parameterized suite at the end checks where each size and anchor puts the
 * banner.
 */
#include "AdTestSupport.h"

using namespace rc;
using namespace rc::ads;
using namespace rc::ads::test;

namespace {

// The network is started before the listener is added, so the traces hold what happens during the
// test itself. Subject and detail are copied into strings because they are compared long after the
// event has been delivered.
struct BannerTest : AdNetworkFixture {
    std::vector<std::string> traces;
    void SetUp() override {
        start();
        ctx.runtime().addEventListener([this](const RuntimeEvent& e) {
            if (e.category == "ads") traces.push_back(std::string(e.subject) + " " + std::string(e.detail));
        });
    }
    // Each callback appends one entry to the shared journal, so joined() shows both which events
    // came and in what order. A load error is written by its code's name and a paid event as
    // micros followed by currency, such as "paid:2500USD".
    BannerCallbacks journalCallbacks() {
        BannerCallbacks c;
        c.onLoaded = [this] { j.entries.push_back("loaded"); };
        c.onLoadFailed = [this](const AdError& e) {
            j.entries.push_back(std::string("failed:") + adErrorCodeName(e.code));
        };
        c.onImpression = [this] { j.entries.push_back("impression"); };
        c.onPaid = [this](const AdValue& v) {
            j.entries.push_back("paid:" + std::to_string(v.valueMicros) + v.currencyCode);
        };
        c.onClicked = [this] { j.entries.push_back("clicked"); };
        c.onFullScreenContentOpened = [this] { j.entries.push_back("opened"); };
        c.onFullScreenContentClosed = [this] { j.entries.push_back("closed"); };
        return c;
    }
};

} // namespace

TEST_F(BannerTest, ALoadedBannerGoesOnScreenAndShowHideDestroyChangeWhatIsDrawn) {
    auto view = net->createBannerView("top", AdSize::banner(), AdPosition::Top);
    view->setSlot(3); // traces name the format and the game's slot
    view->setCallbacks(journalCallbacks());
    view->loadAd({});
    EXPECT_TRUE(net->visibleBanners().empty());
    // banners() already lists a view that is still loading, while visibleBanners() waits until its
    // ad is loaded and on screen.
    ASSERT_EQ(net->banners().size(), 1u);
    EXPECT_FALSE(net->banners()[0].loaded);
    ctx.simulate(0.6);
    ASSERT_EQ(net->visibleBanners().size(), 1u);
    EXPECT_EQ(j.joined(), "loaded impression paid:2500USD");

    view->hide();
    EXPECT_TRUE(net->visibleBanners().empty());
    EXPECT_FALSE(net->banners()[0].visible);
    view->show();
    // The repeated show changes nothing: the traces at the end hold a single "on screen" for the
    // two calls.
    view->show();
    EXPECT_EQ(net->visibleBanners().size(), 1u);
    ctx.stepFrames(3);
    EXPECT_EQ(j.count("impression"), 1) << "one impression per loaded ad";

    view->destroy();
    EXPECT_TRUE(net->banners().empty());
    view->show();
    EXPECT_TRUE(net->visibleBanners().empty()) << "a destroyed view stays gone";
    // The first pair comes from the load and hide(), the second from show() and destroy(). Neither
    // the repeated show nor the one after destroy adds a line.
    EXPECT_EQ(traces, (std::vector<std::string>{"banner 3 on screen", "banner 3 off screen",
                                                "banner 3 on screen", "banner 3 off screen"}));
}

TEST_F(BannerTest, HiddenWhileLoadingItFlashesUpOnLoadAndIsNeverSeenWhenTheLoadedHandlerHidesIt) {
    auto view = net->createBannerView("slot", AdSize::banner(), AdPosition::TopLeft);
    BannerCallbacks cb = journalCallbacks();
    cb.onLoaded = [this, &view] {
        j.entries.push_back("loaded");
        view->hide(); // the game did not want it any more
    };
    view->setCallbacks(cb);
    view->loadAd({});
    // Hiding during the load does not carry over: the finished load still puts the banner on
    // screen, which is why the handler above has to hide it again.
    view->hide();
    ctx.simulate(1.0);
    // No slot was set on this view, so the traces print "?" in its place.
    EXPECT_EQ(traces, (std::vector<std::string>{"banner ? on screen", "banner ? off screen"}));
    EXPECT_EQ(j.joined(), "loaded") << "hidden before any frame was drawn: no impression";
    view->show();
    ctx.stepFrame(); // drawn: the impression is recorded, and arrives with the next frame
    EXPECT_EQ(j.joined(), "loaded");
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "loaded impression paid:2500USD");
}

TEST_F(BannerTest, AFailedLoadRaisesLoadFailedAndLeavesNothingToShow) {
    // A fill rate of 0 makes the load end with NoFill. The network's settings can be changed after
    // the start and apply to loads requested from then on.
    net->settings().banner.fillRate = 0.0;
    auto view = net->createBannerView("slot", AdSize::banner(), AdPosition::Bottom);
    view->setCallbacks(journalCallbacks());
    auto out = watch(view->loadAd({}), ctx);
    ctx.simulate(1.0);
    EXPECT_EQ(out->error, int(AdErrorCode::NoFill));
    EXPECT_EQ(j.joined(), "failed:NoFill");
    view->show();
    ctx.stepFrame();
    EXPECT_TRUE(net->visibleBanners().empty());
    EXPECT_FALSE(view->loaded());
}

TEST_F(BannerTest, ASecondLoadWhileLoadingIsRefusedWithoutALoadFailedEvent) {
    auto view = net->createBannerView("slot", AdSize::banner(), AdPosition::Bottom);
    view->setCallbacks(journalCallbacks());
    auto first = watch(view->loadAd({}), ctx);
    // The second request fails alone with LoadInProgress, and the first goes on to succeed. The
    // journal therefore has to begin with "loaded"; a refusal that raised the failed event would
    // come before it.
    auto second = watch(view->loadAd({}), ctx);
    ctx.simulate(1.0);
    EXPECT_EQ(second->error, int(AdErrorCode::LoadInProgress));
    EXPECT_EQ(first->error, 0);
    EXPECT_EQ(j.entries.front(), "loaded");
}

TEST_F(BannerTest, ClickOpensAndClosesTheLandingPage) {
    auto view = net->createBannerView("slot", AdSize::banner(), AdPosition::Bottom);
    view->setCallbacks(journalCallbacks());
    // A view is listed from its creation, so it has an id to click before any load, but the click
    // returns false until the banner is on screen.
    EXPECT_FALSE(net->clickBanner(net->banners()[0].id)) << "not on screen yet";
    view->loadAd({});
    ctx.simulate(1.0);
    // Drops the load, impression and paid entries so that the journal holds just what the click
    // raises.
    j.clear();
    EXPECT_TRUE(net->clickBanner(net->banners()[0].id));
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "clicked opened closed");
}

TEST_F(BannerTest, DestroyEndsAPendingLoadWithDestroyed) {
    auto view = net->createBannerView("slot", AdSize::banner(), AdPosition::Bottom);
    view->setCallbacks(journalCallbacks());
    auto out = watch(view->loadAd({}), ctx);
    // The awaited load still gets an answer, the Destroyed code, while the callbacks stay silent
    // even after the load's time has passed.
    view->destroy();
    ctx.simulate(1.0);
    EXPECT_EQ(out->error, int(AdErrorCode::Destroyed));
    EXPECT_TRUE(j.entries.empty());
}

struct LayoutCase {
    AdSize size;
    AdPosition position;
    int screenW, screenH;
    SandboxAdNetwork::Rect rect;
};

class BannerLayout : public AdNetworkFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(BannerLayout, SizesAndAnchorsPlaceTheBannerOnTheScreen) {
    const auto c = GetParam();
    start();
    // Set before the view is created, so that anchors and adaptive sizes are worked out from this
    // case's screen.
    net->setScreenSize(c.screenW, c.screenH);
    auto view = net->createBannerView("u", c.size, c.position);
    view->loadAd({});
    ctx.simulate(1.0);
    auto shown = net->visibleBanners();
    ASSERT_EQ(shown.size(), 1u);
    const auto r = shown[0].rect;
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height}),
              std::vector<int>({c.rect.x, c.rect.y, c.rect.width, c.rect.height}));
    // size() gives the resolved size, not the requested one: the adaptive banner on a 640x360
    // screen reports 640x54.
    EXPECT_EQ(view->size().width, c.rect.width);
    EXPECT_EQ(view->size().height, c.rect.height);
}

// Centring halves the free space: (640 - 320) / 2 = 160 for the top banner. Right and bottom
// anchors subtract the size: 1280 - 728 = 552 and 720 - 90 = 630. For the adaptive rows the aspect
// gives 640 * 50 / 320 = 100, which the cap cuts to 54, and 300 * 50 / 320 = 46.9, which is raised
// to 50.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BannerLayout,
    ::testing::Values(
        LayoutCase{AdSize::banner(), AdPosition::Top, 640, 360, {160, 0, 320, 50}},
        LayoutCase{AdSize::banner(), AdPosition::TopRight, 640, 360, {320, 0, 320, 50}},
        LayoutCase{AdSize::mediumRectangle(), AdPosition::BottomLeft, 640, 360, {0, 110, 300, 250}},
        LayoutCase{AdSize::iabBanner(), AdPosition::Center, 640, 360, {86, 150, 468, 60}},
        LayoutCase{AdSize::leaderboard(), AdPosition::BottomRight, 1280, 720, {552, 630, 728, 90}},
        // full width, 320x50 aspect, capped at 15% of the height (54 of 360)
        LayoutCase{AdSize::anchoredAdaptive(), AdPosition::Bottom, 640, 360, {0, 306, 640, 54}},
        // portrait phone: 360 wide gives 56, under the 90 dp cap
        LayoutCase{AdSize::anchoredAdaptive(), AdPosition::Top, 360, 640, {0, 0, 360, 56}},
        // a narrow landscape screen never goes under 50 dp
        LayoutCase{AdSize::anchoredAdaptive(300), AdPosition::TopLeft, 300, 200, {0, 0, 300, 50}}));
