#include "ads/AdsController.h"

#include "ads/AdmobManager.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using rc::test::RuntimeTestContext;

namespace {

rc::Status emptyScene(rc::Scene&, rc::Object&) {
    return {};
}

/// A facade root with its ad manager and loading overlay, built inactive so
/// the fields are set before the facade is created.
struct Facade {
    rc::Object* root;
    AdsController* ads;
    AdmobManager* manager;
    rc::Object* canvas;
    rc::Object* timer;

    Facade(rc::Scene& scene, bool testMode) {
        root = &scene.createInactiveObject("Ads");
        canvas = &scene.createObject("LoadingCanvas", root);
        timer = &scene.createObject("Timer", canvas);
        manager = scene.createObject("AdmobManager", root).addComponent<AdmobManager>();
        ads = root->addComponent<AdsController>();
        ads->TestMode = testMode;
        ads->_admobManager = manager->handleAs<AdmobManager>();
        ads->_LoadingAdStuff.Canvas = canvas->handle();
        ads->_LoadingAdStuff._Timer_Panel = timer->handle();
        root->setActive(true);
    }
};

struct AdsScene {
    RuntimeTestContext ctx;
    AdsScene() {
        ctx.runtime().scenes().setBuildList({{"A", "", emptyScene}, {"B", "", emptyScene}});
        ctx.runtime().scenes().loadNow(0);
    }
};

} // namespace

TEST(AdsController, FirstFacadeBecomesTheInstanceAndSurvivesSceneLoads) {
    AdsScene s;
    Facade first(s.ctx.scene(), false);
    EXPECT_EQ(AdsController::Instance.get(), first.ads);
    EXPECT_FALSE(first.manager->_TestMode); // copied before the ad manager first runs
    s.ctx.stepFrame();
    EXPECT_FALSE(first.canvas->activeSelf());
    EXPECT_FALSE(first.timer->activeSelf());
    EXPECT_EQ(s.ctx.runtime().device().screenSleepTimeout(), rc::Device::kNeverSleep);

    s.ctx.runtime().scenes().loadScene("B");
    s.ctx.stepFrame();
    EXPECT_EQ(AdsController::Instance.get(), first.ads);
}

TEST(AdsController, ASecondFacadeRemovesItselfAndLeavesTheInstance) {
    AdsScene s;
    Facade first(s.ctx.scene(), true);
    s.ctx.stepFrame();
    first.canvas->setActive(true); // a countdown overlay on screen must not be touched by the newcomer
    Facade second(s.ctx.scene(), false);
    rc::Handle<rc::Object> secondRoot = second.root->handle();
    EXPECT_FALSE(second.manager->_TestMode); // its own manager still gets the flag
    s.ctx.stepFrame();
    EXPECT_TRUE(secondRoot.empty());
    EXPECT_EQ(AdsController::Instance.get(), first.ads);
    EXPECT_TRUE(first.canvas->activeSelf());
    EXPECT_TRUE(first.manager->_TestMode);
}

TEST(AdsController, DestroyingTheFacadeGivesTheSleepSettingBack) {
    AdsScene s;
    Facade f(s.ctx.scene(), true);
    s.ctx.stepFrame();
    s.ctx.scene().destroy(*f.root);
    s.ctx.stepFrame();
    EXPECT_EQ(s.ctx.runtime().device().screenSleepTimeout(), rc::Device::kSystemSetting);
    EXPECT_TRUE(AdsController::Instance.empty());
}

TEST(AdsController, EveryRequestAgainstEmptyUnitListsDoesNothing) {
    AdsScene s;
    Facade f(s.ctx.scene(), true);
    s.ctx.stepFrame();
    const float scaleBefore = 0.5f;
    s.ctx.runtime().setTimeScale(scaleBefore);
    int rewards = 0, failures = 0;
    auto reward = [&] { ++rewards; };
    auto failed = [&] { ++failures; };
    AdsController& ads = *f.ads;
    ads.HideAllBanners();
    ads.ShowBanner_TopRight();
    ads.HideBanner_TopRight();
    ads.ShowBanner_TopLeft();
    ads.HideBanner_TopLeft();
    ads.ShowBanner_MrectBottomLeft();
    ads.HideBanner_MrectBottomLeft();
    ads.HideBanner_Admob(7);
    ads.DestroyBanner_Admob(-1);
    ads.ShowInterstitialAd_Admob();
    ads.ShowInterstitialAd_Loading_Admob();
    ads.ShowRewardedAd_Admob(reward, failed);
    ads.ShowRewardedAd_Loading_Admob(reward, failed);
    ads.ShowRewardedInterstitialAd_Admob(reward, failed);
    ads.ShowRewardedAd_Admob(nullptr);
    ads.Test_ShowReward();
    ads.Test_ShowRewardLoading();
    ads.Test_ShowRewardInter();
    s.ctx.simulate(6.0);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_FLOAT_EQ(s.ctx.time().timeScale, scaleBefore); // no countdown ran
    EXPECT_FALSE(f.canvas->activeSelf());
    EXPECT_EQ(s.ctx.log().countAtLeast(rc::LogLevel::Warning), 0);
}

TEST(AdsController, RewardedRequestWithNoAdReadyCallsFailedAtOnce) {
    AdsScene s;
    Facade f(s.ctx.scene(), true);
    f.manager->_RewardedAdUnit.push_back({"unit", ""});
    f.manager->_RewardedInterstitalAdUnit.push_back({"unit", ""});
    s.ctx.stepFrame();
    int rewards = 0, failures = 0;
    f.ads->ShowRewardedAd_Admob([&] { ++rewards; }, [&] { ++failures; });
    EXPECT_EQ(failures, 1);
    f.ads->ShowRewardedInterstitialAd_Admob([&] { ++rewards; }, [&] { ++failures; });
    EXPECT_EQ(failures, 2);
    f.ads->ShowRewardedAd_Admob([&] { ++rewards; }); // no failure callback given: nothing to call
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(rewards, 0);
}

TEST(AdsController, WithoutAnAdManagerRequestsWarnOnceAndDoNothing) {
    AdsScene s;
    rc::Object& root = s.ctx.scene().createObject("Ads");
    AdsController* ads = root.addComponent<AdsController>();
    s.ctx.stepFrame();
    ads->HideAllBanners();
    ads->ShowInterstitialAd_Admob();
    EXPECT_EQ(s.ctx.log().count("has no ad manager"), 1);
}
