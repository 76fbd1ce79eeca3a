/*
 * Checks that a ClickManager plays its sound once per call, that the newest copy becomes the
 * shared instance while older ones live on through a scene load, and that an unset sound ends in a
 * logged error. The tests build managers in a runtime test context and step a frame before looking
 * at the result.
 */
#include "flow/ClickManager.h"

#include "flow/FlowTestKit.h"
#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using rc::test::RuntimeTestContext;

namespace {

// Source and manager sit on one object, so whatever carries that object through a load carries the
// sound too.
ClickManager& makeClickManager(rc::Scene& scene, const std::string& name) {
    rc::Object& o = scene.createObject(name);
    auto* source = o.addComponent<rc::AudioSource>();
    source->clip = "click";
    auto* manager = o.addComponent<ClickManager>();
    manager->btnClick = source->handleAs<rc::AudioSource>();
    return *manager;
}

TEST(ClickManager, PlaysTheClickSound) {
    RuntimeTestContext ctx;
    flowtest::PlayCounter plays(ctx.runtime());
    ClickManager& manager = makeClickManager(ctx.scene(), "Click");
    ctx.stepFrame();
    manager.Btn_Click_Audio();
    manager.Btn_Click_Audio();
    EXPECT_EQ(plays.plays("click"), 2);
}

TEST(ClickManager, NewestBecomesInstanceAndEveryCopySurvivesLoads) {
    RuntimeTestContext ctx;
    // The only scene in the list has a builder that adds nothing, so objects found after loading
    // index 0 must have come across from the old scene.
    ctx.runtime().scenes().setBuildList({{"Next", "", [](rc::Scene&, rc::Object&) { return rc::Status{}; }}});
    ClickManager& first = makeClickManager(ctx.scene(), "First");
    ctx.stepFrame();
    EXPECT_EQ(ClickManager::instance.get(), &first);
    ClickManager& second = makeClickManager(ctx.scene(), "Second");
    ctx.stepFrame();
    EXPECT_EQ(ClickManager::instance.get(), &second);

    ctx.runtime().scenes().loadScene(0);
    ctx.stepFrame();
    EXPECT_NE(ctx.scene().findObject("First"), nullptr);
    EXPECT_NE(ctx.scene().findObject("Second"), nullptr);
    EXPECT_EQ(ClickManager::instance.get(), &second);
}

TEST(ClickManager, WithoutASoundLogsAnErrorAndGoesOn) {
    RuntimeTestContext ctx;
    auto* manager = ctx.scene().createObject("Click").addComponent<ClickManager>();
    ctx.stepFrame();
    manager->Btn_Click_Audio();
    EXPECT_TRUE(ctx.logged("\"btnClick\" is not set"));
}

} // namespace
