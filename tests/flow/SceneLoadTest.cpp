/*
 * Places the component in the last of three scenes and checks that it leads to the scene at
 * position 1, whatever position it started from.
 */
#include "flow/SceneLoad.h"

#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using rc::test::RuntimeTestContext;

namespace {

TEST(SceneLoad, MovesOnToPositionOneFromWhateverSceneHoldsIt) {
    RuntimeTestContext ctx;
    auto empty = [](rc::Scene&, rc::Object&) { return rc::Status{}; };
    ctx.runtime().scenes().setBuildList({{"Splash", "", empty},
                                         {"MainMenu", "", empty},
                                         {"GamePlay", "", [](rc::Scene& s, rc::Object& holder) {
                                              s.createObject("Loader", &holder).addComponent<SceneLoad>();
                                              return rc::Status{};
                                          }}});
    // Loads position 2 at once, so a component that merely moved to the next position could not
    // end up in MainMenu.
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(2).ok);
    ctx.stepFrame(); // first run: asks for position 1
    EXPECT_EQ(ctx.scene().buildIndex(), 2);
    ctx.stepFrame(); // the change takes effect at the start of the next frame
    EXPECT_EQ(ctx.scene().name(), "MainMenu");
}

} // namespace
