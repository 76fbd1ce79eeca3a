// The shipped ad layer: the piece every scene includes, with the sandbox network set up
// from the shipped settings file, played from the splash through the menus to the ad
// before a level.
#include "AdLayerFixture.h"

#include "app/GameTypes.h"
#include "platform/ads/SandboxAdSettings.h"
#include "platform/audio/Audio.h"

#include <algorithm>

using namespace adtest;

namespace {

// The path points into the source tree, so the tests read the content as it is kept there and not
// a copy.
const std::filesystem::path kContent = std::filesystem::path(RC_SOURCE_DIR) / "content";

rc::RuntimeSettings contentSettings() {
    rc::RuntimeSettings s;
    s.contentDir = kContent;
    return s;
}

class AdLayerContent : public ::testing::Test {
  protected:
    rc::test::RuntimeTestContext ctx{contentSettings()};
    std::unique_ptr<rc::ads::SandboxAdNetwork> net;

    void SetUp() override {
        // This fixture does not derive from AdLayerTest, so it clears the class-wide start flag
        // itself; a value left by an earlier test in the same process would otherwise carry over.
        AdmobManager::_isInitialized.reset();
        rc::app::registerGameTypes(ctx.runtime().types()); // whatever the shipped scenes hold
        // The types are registered first because the scenes refer to them. If this assertion or
        // the next fails, GoogleTest skips the test body, so no test runs with a null network.
        ASSERT_TRUE(ctx.runtime().scenes().loadBuildList(kContent / "build.json").ok);
        rc::ads::SandboxAdSettings settings;
        const rc::Status s = rc::ads::SandboxAdSettings::fromFile(kContent / "ads_sandbox.json", settings);
        ASSERT_TRUE(s.ok) << s.error;
        // The network exists before any scene is loaded, so it is in place when the ad layer of
        // the first scene starts.
        net = std::make_unique<rc::ads::SandboxAdNetwork>(ctx.runtime(), settings);
    }
    // The network was built on the runtime, so it is let go while ctx still exists.
    void TearDown() override { net.reset(); }

    // A failed assertion returns from this helper only; the test goes on with its next step, and
    // the path in the message tells which tap went wrong.
    void tap(const std::string& path) {
        rc::Object* o = ctx.scene().findByPath(path);
        ASSERT_NE(o, nullptr) << path;
        rc::Button* b = o->getComponent<rc::Button>();
        ASSERT_NE(b, nullptr) << path;
        EXPECT_TRUE(b->click()) << path;
    }
    // This looks at the banners the network really shows, not at the manager's flags, which can be
    // set before a banner has loaded.
    bool bannerAt(rc::ads::AdPosition position) const {
        const auto shown = net->visibleBanners();
        return std::any_of(shown.begin(), shown.end(), [&](const auto& b) { return b.position == position; });
    }
    /// Closes the full-screen ad on screen, if any, as the player would.
    void closeAd() {
        if (net->fullScreenAd()) net->closeFullScreenAd();
        // The frame gives the ad layer a chance to handle the close before the caller goes on.
        ctx.stepFrame();
    }
};

TEST_F(AdLayerContent, ThePieceCarriesTheFacadeTheManagerAndTheOverlay) {
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0).ok);
    ctx.stepFrame();
    AdsController* ads = AdsController::Instance.get();
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(ads->TestMode);
    EXPECT_TRUE(ctx.scene().survivesLoads(ads->object()));
    AdmobManager* manager = ads->_admobManager.get();
    ASSERT_NE(manager, nullptr);
    // Facade and manager sit on one object, so the check above that it survives scene loads holds
    // for both.
    EXPECT_EQ(&manager->object(), &ads->object());
    EXPECT_NE(manager->_consentController.get(), nullptr);
    EXPECT_TRUE(manager->_TestMode);
    ASSERT_EQ(manager->_BannerAdUnit.size(), 3u);
    EXPECT_EQ(manager->_BannerAdUnit[0]._AdPosition, rc::ads::AdPosition::TopRight);
    EXPECT_EQ(manager->_BannerAdUnit[1]._AdPosition, rc::ads::AdPosition::TopLeft);
    EXPECT_EQ(manager->_BannerAdUnit[2]._AdPosition, rc::ads::AdPosition::BottomLeft);
    EXPECT_EQ(manager->_BannerAdUnit[2].adSize, BannerAdSize::MediumRectangle);
    EXPECT_EQ(manager->_InterstitialAdUnit.size(), 1u);
    EXPECT_EQ(manager->_RewardedAdUnit.size(), 1u);
    EXPECT_EQ(manager->_RewardedInterstitalAdUnit.size(), 1u);
    // With test mode on, the id list holds the sample id, one entry for the single interstitial
    // unit.
    EXPECT_EQ(manager->InterstitialAdId, std::vector<std::string>{AdmobManager::kSampleInterstitialId});
    EXPECT_EQ(manager->_AppOpenAdId, AdmobManager::kSampleAppOpenId);
    const _loadingAdStuff& overlay = ads->_LoadingAdStuff;
    ASSERT_NE(overlay.Canvas.get(), nullptr);
    EXPECT_FALSE(overlay.Canvas->activeSelf());
    EXPECT_NE(overlay._CountdownDisplay.get(), nullptr);
    ASSERT_NE(overlay._BackGround.get(), nullptr);
    EXPECT_TRUE(overlay._BackGround->isChildOf(*overlay._Timer_Panel.get())); // goes with the panel
    EXPECT_EQ(overlay._CountdownTime, 5);
}

TEST_F(AdLayerContent, APlayerMeetsTheAdsOfTheFlowFromTheSplashToALevel) {
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0).ok);
    // The start-up app-open ad comes within its window.
    ASSERT_TRUE(ctx.runUntil([&] { return net->fullScreenAd().has_value(); }, 3.0));
    EXPECT_EQ(net->fullScreenAd()->format, AdFormat::AppOpen);
    closeAd();
    // The splash has to move on by itself once the app-open ad is closed; nothing here asks for
    // the menu.
    ASSERT_TRUE(ctx.runUntil([&] { return ctx.scene().name() == "MainMenu"; }, 4.0));
    ctx.stepFrame();
    EXPECT_EQ(ctx.scene().findComponents<AdsController>(true).size(),
              1u); // the menu's own copy removed itself
    ASSERT_TRUE(ctx.runUntil([&] { return bannerAt(rc::ads::AdPosition::TopLeft); }, 2.0));

    tap("Canvas/MainMenu/PlayButton");
    tap("Canvas/ModeSelection/Mode1Button");
    ctx.stepFrame();
    tap("Canvas/LevelSelection/Page1/Level1");
    AdsController* ads = AdsController::Instance.get();
    ASSERT_NE(ads, nullptr);
    // The tap on the level opens the overlay and stops time at once, with no frame in between.
    EXPECT_TRUE(ads->_LoadingAdStuff.Canvas->activeSelf());
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 0.0f); // the loading waits for the countdown
    // The limit of 2 s is shorter than the overlay's _CountdownTime of 5, so a request that ran
    // that whole count would fail here. The wait must also work while timeScale is 0.
    ASSERT_TRUE(ctx.runUntil([&] { return net->fullScreenAd().has_value(); }, 2.0));
    EXPECT_EQ(net->fullScreenAd()->format, AdFormat::Interstitial);
    EXPECT_FLOAT_EQ(ctx.time().timeScale, 1.0f); // the load of the level goes on behind the ad
    EXPECT_FALSE(ads->_LoadingAdStuff._Timer_Panel->activeSelf());
    ctx.stepFrame(); // opened
    // The flag falls only after the opened event has been handled, hence the frame before. While
    // it is false the manager skips an app-open attempt, so coming back from this ad does not
    // bring another one.
    EXPECT_FALSE(ads->_admobManager->canShowAppOpen);
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Error), 0);
}

} // namespace
