/*
 * Runs the ad overlay on a sandbox ad network and checks what it lays out and which input it lets
 * past. An OverlayScene joins the runtime, network, router and overlay; a test shows an ad,
 * advances simulated time past its load, then reads the overlay's layout for target rectangles and
 * texts. Taps go through the router and take effect on the next frame, so results are read after a
 * step. The last test needs no scene: it checks the dp scale behind the pixel rectangles.
 */
#include "RenderTestScene.h"

#include "platform/ads/SandboxAdNetwork.h"
#include "platform/render/AdOverlay.h"
#include "platform/render/InputRouter.h"
#include "platform/render/KeyBindings.h"

#include <memory>
#include <string>

using namespace rc;
using namespace rc::test;
using rc::ads::AdFormat;
using rc::ads::AdPosition;
using rc::ads::AdSize;
using Target = AdOverlay::Target;

namespace {

constexpr glm::ivec2 kScreen{1280, 720}; // 2 pixels per dp: a 640 x 360 dp screen

/// A network with exact settings whose ads stay up until closed, an input router and the overlay.
struct OverlayScene {
    RuntimeTestContext ctx;
    std::unique_ptr<ads::SandboxAdNetwork> net;
    InputRouter router{ctx.runtime()};
    std::unique_ptr<AdOverlay> overlay;
    Object& canvas = addCanvas(ctx.scene());

    // The overlay is built from the network and the router, so both must exist first. The frame
    // after initialize() gives the network, which exact() sets to start without delay, a step to
    // run before a test uses it.
    explicit OverlayScene(ads::SandboxAdSettings s = exact()) {
        router.setViewportSize(kScreen);
        net = std::make_unique<ads::SandboxAdNetwork>(ctx.runtime(), std::move(s));
        overlay = std::make_unique<AdOverlay>(ctx.runtime(), *net, nullptr, &router);
        net->initialize();
        ctx.stepFrame();
    }
    // The overlay goes before the network it was built on; the router and ctx are members declared
    // earlier, so they outlive this body.
    ~OverlayScene() {
        overlay.reset();
        net.reset();
    }
    // Loads take 0.5 s, so simulate(0.6) is enough to finish one, and the reward falls due at 2 s.
    static ads::SandboxAdSettings exact() {
        ads::SandboxAdSettings s;
        s.initializeLatencySeconds = 0.0;
        s.fullScreenAutoCloseSeconds = 0.0;
        s.consentFormAutoCloseSeconds = 0.0;
        s.consentLatencySeconds = 0.0;
        s.rewardAfterSeconds = 2.0;
        for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                           AdFormat::RewardedInterstitial, AdFormat::AppOpen})
            s.format(f).loadLatencySeconds = 0.5;
        return s;
    }
    AdOverlay::Layout layout() const { return overlay->layout(kScreen); }
    const Target* target(Target::Action action) const {
        // layout() returns by value, so a pointer into it would dangle; the static copy keeps the
        // target alive. Every call overwrites it, in any scene, so use a returned pointer before
        // calling target() again.
        static AdOverlay::Layout kept;
        kept = layout();
        for (const Target& t : kept.targets)
            if (t.action == action) return &t;
        return nullptr;
    }
    void tapTarget(Target::Action action) {
        const Target* t = target(action);
        ASSERT_NE(t, nullptr);
        // Aims at the centre: a rectangle of {320, 620, 640, 100} is tapped at (640, 670).
        router.tap({t->rect.x + t->rect.z * 0.5f, t->rect.y + t->rect.w * 0.5f});
        ctx.stepFrame();
    }
    // Compares whole strings, so a search for "Consent" is not satisfied by "Do not consent".
    bool anyText(const std::string& words) const {
        for (const auto& e : layout().elements)
            if (e.kind == AdOverlay::Element::Kind::Text && e.text == words) return true;
        return false;
    }
    /// A full-screen ad of `format` loaded and shown.
    void showFullScreen(AdFormat format) {
        std::shared_ptr<ads::FullScreenAd> ad;
        if (format == AdFormat::Interstitial) {
            auto i = net->createInterstitialAd();
            i->load("unit", {});
            held = i;
            // Must outlast the 0.5 s load, so that show() finds the ad ready.
            ctx.simulate(0.6);
            i->show();
        } else {
            auto r = net->createRewardedAd();
            r->load("unit", {});
            held = r;
            ctx.simulate(0.6);
            r->show([this](const ads::RewardItem&) { ++rewards; });
        }
        held->setSlot(0);
        ctx.stepFrame();
    }
    std::shared_ptr<ads::FullScreenAd> held;
    int rewards = 0;
};

} // namespace

TEST(AdOverlay, EachBannerIsDrawnAtItsAnchorAndSizeAsAMarkedTestAdWithItsFormatAndSlot) {
    struct Case {
        AdPosition position;
        AdSize size;
        glm::vec4 pixels; ///< x, y, width, height from the top-left
        std::string title;
    };
    // At 2 pixels per dp a 320 x 50 banner is 640 x 100 pixels: top right starts at x = 1280 - 640
    // = 640, bottom centre at x = (1280 - 640) / 2 = 320 and y = 720 - 100 = 620.
    const Case cases[] = {
        {AdPosition::TopRight, AdSize::banner(), {640, 0, 640, 100}, "Banner 320\u00d750 \u00b7 slot 0"},
        {AdPosition::Bottom, AdSize::banner(), {320, 620, 640, 100}, "Banner 320\u00d750 \u00b7 slot 1"},
        {AdPosition::BottomLeft,
         AdSize::mediumRectangle(),
         {0, 220, 600, 500},
         "Medium rectangle 300\u00d7250 \u00b7 slot 2"},
        // Adaptive: the full 640 dp width, 54 dp high on a 360 dp high screen.
        {AdPosition::Top,
         AdSize::anchoredAdaptive(),
         {0, 0, 1280, 108},
         "Adaptive banner 640\u00d754 \u00b7 slot 3"},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.title);
        // A fresh scene per case leaves one banner on screen, so the first ClickBanner target is
        // the right one.
        OverlayScene s;
        auto view = s.net->createBannerView("unit", c.size, c.position);
        view->setSlot(i);
        view->loadAd({});
        s.ctx.simulate(0.6);
        const Target* t = s.target(Target::Action::ClickBanner);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rect, c.pixels);
        EXPECT_TRUE(s.anyText(c.title));
        EXPECT_TRUE(s.anyText("Test Ad"));
        EXPECT_FALSE(s.layout().modal);
        view->hide();
        EXPECT_TRUE(s.layout().elements.empty()) << "a hidden banner is not drawn";
    }
}

TEST(AdOverlay, AFullScreenAdTakesEveryInputUntilItsCloseButtonIsTapped) {
    OverlayScene s;
    int clicks = 0;
    Object& button = addWidget(s.ctx.scene(), "Next", &s.canvas, {0, 0}, {0, 0}, {640, 360}, {400, 300});
    button.addComponent<Image>();
    button.addComponent<Button>()->onClick.addListener([&clicks](float) { ++clicks; });
    // Takes the first binding that has both an axis and a key, so the test does not depend on one
    // particular key.
    const KeyBinding* axisKey = nullptr;
    for (const KeyBinding& b : KeyBindings::table())
        if (!b.axis.empty() && !b.keys.empty() && !axisKey) axisKey = &b;
    ASSERT_NE(axisKey, nullptr);

    s.showFullScreen(AdFormat::Interstitial);
    ASSERT_TRUE(s.layout().modal);
    EXPECT_TRUE(s.anyText("Interstitial"));
    s.router.tap({640, 360}); // the game's button under the card
    // This key is not released: it has to stay held across the ad for the check after closing.
    s.router.keyDown(axisKey->keys[0]);
    s.ctx.stepFrame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(s.ctx.runtime().input().get(axisKey->axis), 0.0f) << "keys are held back too";

    s.tapTarget(Target::Action::CloseAd);
    EXPECT_FALSE(s.net->fullScreenAd());
    EXPECT_EQ(clicks, 0) << "the close tap does not fall through";
    s.ctx.stepFrame();
    EXPECT_NE(s.ctx.runtime().input().get(axisKey->axis), 0.0f) << "a key held through the ad works after it";
    s.router.tap({640, 360});
    s.ctx.stepFrame();
    EXPECT_EQ(clicks, 1);
}

TEST(AdOverlay, ARewardedCardCountsDownToItsRewardAndClosingEarlyGivesNone) {
    for (const bool waitForReward : {false, true}) {
        SCOPED_TRACE(waitForReward ? "closed after the reward" : "closed early");
        OverlayScene s;
        s.showFullScreen(AdFormat::Rewarded);
        EXPECT_TRUE(s.anyText("Reward in 2 s"));
        EXPECT_TRUE(s.anyText("Closing now gives no reward"));
        if (waitForReward) {
            s.ctx.simulate(2.1);
            EXPECT_TRUE(s.anyText("Reward earned: 1 coins"));
        }
        s.tapTarget(Target::Action::CloseAd);
        EXPECT_FALSE(s.net->fullScreenAd());
        // Runs past the 2 s mark after closing, so a reward paid late, or a second time, would be
        // counted.
        s.ctx.simulate(3.0);
        EXPECT_EQ(s.rewards, waitForReward ? 1 : 0);
    }
}

TEST(AdOverlay, TheConsentFormIsADialogWhoseChoicesEachAnswerIt) {
    for (const auto choice : {Target::Action::ConsentAccept, Target::Action::ConsentDecline}) {
        ads::SandboxAdSettings settings = OverlayScene::exact();
        settings.region = "EEA";
        OverlayScene s(settings);
        s.net->consent().requestConsentInfoUpdate({});
        s.ctx.stepFrame();
        s.net->consent().loadAndShowConsentFormIfRequired();
        s.ctx.stepFrames(2);
        ASSERT_TRUE(s.net->consentFormShowing());
        EXPECT_TRUE(s.layout().modal);
        EXPECT_TRUE(s.anyText("Consent"));
        EXPECT_TRUE(s.anyText("Do not consent"));
        s.tapTarget(choice);
        EXPECT_FALSE(s.net->consentFormShowing());
        // Declining is an answer too: ads may be requested after either choice.
        EXPECT_TRUE(s.net->consent().canRequestAds());
        EXPECT_TRUE(s.layout().elements.empty());
    }
}

TEST(AdOverlay, ScreensAreTakenForThePhoneOrTabletTheirShapeSuggests) {
    struct Case {
        glm::ivec2 pixels;
        float shortSideDp, pixelsPerDp;
    };
    // Pixels per dp is the short side in pixels over the short side in dp: 1080 / 360 = 3. At 1.65
    // the short side is 480 dp, midway between 600 and 360, giving 1000 / 480 = 2.0833. For 300 x
    // 200, 200 / 600 would be 0.33, so the floor of 1 applies.
    const Case cases[] = {
        {{2340, 1080}, 360.0f, 3.0f},    // 19.5:9 phone
        {{2400, 1080}, 360.0f, 3.0f},    // 20:9 phone
        {{1080, 2400}, 360.0f, 3.0f},    // the same phone held upright
        {{1920, 1080}, 360.0f, 3.0f},    // 16:9
        {{1600, 1200}, 600.0f, 2.0f},    // 4:3 tablet
        {{1280, 800}, 600.0f, 1.3333f},  // 16:10 tablet or desktop window
        {{1650, 1000}, 480.0f, 2.0833f}, // 1.65: half way
        {{300, 200}, 600.0f, 1.0f},      // never under a pixel per dp
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AdOverlay::shortSideDp(c.pixels), c.shortSideDp, 0.01f)
            << c.pixels.x << "x" << c.pixels.y;
        EXPECT_NEAR(AdOverlay::pixelsPerDp(c.pixels), c.pixelsPerDp, 0.001f)
            << c.pixels.x << "x" << c.pixels.y;
    }
}
