// AnalyticsTypes: the four start-up components as a scene file names them, and the
// tracking-permission placeholder that shows no prompt.
#include "analytics/AnalyticsTypes.h"

#include "analytics/AttPermissionRequest.h"
#include "analytics/GameAnalyticsInitializer.h"
#include "platform/core/SceneLoader.h"

#include "AnalyticsFixture.h"

using namespace analyticstest;

namespace {

class AnalyticsTypesTest : public AnalyticsTest {};

// Checks that the registered type names match those a scene file uses, and that the loaded
// components find each other without any wiring in the file.
TEST_F(AnalyticsTypesTest, AStartUpObjectFromASceneFileStartsBothServices) {
    startServices();
    registerAnalyticsTypes(ctx.runtime().types());
    rc::SceneLoader loader(ctx.runtime().types(), {});
    // The holder stays inactive while the file loads and is switched on once the load has
    // succeeded.
    rc::Object& holder = ctx.scene().createInactiveObject("holder");
    const rc::Status s = loader.loadText(R"({"objects": [{"name": "Analytics", "components": [
        {"type": "GameAnalyticsInitializer"}, {"type": "FireBaseInitializer"},
        {"type": "FirebaseAnalyticsHandler"}, {"type": "AttPermissionRequest"}]}]})",
                                         "analytics-test", ctx.scene(), holder);
    ASSERT_TRUE(s.ok) << s.error;
    holder.setActive(true);
    // Taken after activation, so the last check counts what the simulated second adds. That second
    // is twice the 0.5 s dependency check, which leaves Firebase time to come up.
    const size_t before = outbox->records().size();
    ctx.simulate(1.0);
    EXPECT_TRUE(ga->initialized());
    EXPECT_TRUE(firebase->initialized());
    // Asserted rather than expected, because the next line dereferences it.
    ASSERT_NE(FirebaseAnalyticsHandler::Instance.get(), nullptr);
    EXPECT_TRUE(FirebaseAnalyticsHandler::Instance->isInitialized);
    EXPECT_GT(outbox->records().size(), before);
}

TEST_F(AnalyticsTypesTest, TheTrackingPermissionRequestShowsNoPrompt) {
    startServices();
    ctx.scene().createObject("Att").addComponent<AttPermissionRequest>();
    ctx.simulate(0.5);
    // Both services exist here, so a record could have been written if the component had started
    // one.
    EXPECT_TRUE(outbox->records().empty());
    EXPECT_TRUE(ctx.log().lines().empty());
}

} // namespace
