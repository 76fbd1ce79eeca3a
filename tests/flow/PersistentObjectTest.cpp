/*
 * Loads a second, empty scene and checks which objects are still found there. The component must
 * have run for a frame before the load, so both tests step once, request the scene and step again
 * to let the change happen.
 */
#include "flow/PersistentObject.h"

#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using rc::test::RuntimeTestContext;

namespace {

TEST(PersistentObject, KeepsItsObjectAndChildrenAcrossLoadsOthersGo) {
    RuntimeTestContext ctx;
    ctx.runtime().scenes().setBuildList({{"Next", "", [](rc::Scene&, rc::Object&) { return rc::Status{}; }}});
    rc::Object& kept = ctx.scene().createObject("Kept");
    kept.addComponent<PersistentObject>();
    ctx.scene().createObject("Child", &kept);
    ctx.scene().createObject("Gone");
    ctx.stepFrame();

    ctx.runtime().scenes().loadScene(0);
    ctx.stepFrame();
    // The path lookup shows that the child also survived and is still under its parent.
    EXPECT_NE(ctx.scene().findByPath("Kept/Child"), nullptr);
    EXPECT_EQ(ctx.scene().findObject("Gone"), nullptr);
}

TEST(PersistentObject, OnAChildIsRefusedWithAnError) {
    RuntimeTestContext ctx;
    ctx.runtime().scenes().setBuildList({{"Next", "", [](rc::Scene&, rc::Object&) { return rc::Status{}; }}});
    rc::Object& root = ctx.scene().createObject("Root");
    ctx.scene().createObject("Inner", &root).addComponent<PersistentObject>();
    ctx.stepFrame();
    // Exactly one error is expected, and the refusal leaves Inner to go with its scene.
    EXPECT_EQ(ctx.log().countAtLeast(rc::LogLevel::Error), 1);

    ctx.runtime().scenes().loadScene(0);
    ctx.stepFrame();
    EXPECT_EQ(ctx.scene().findObject("Inner"), nullptr);
}

} // namespace
