/*
 * Adds one recorded component to an object and checks that a single frame yields create, enable
 * and first, in that order.
 */
#include "support/Recorder.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

TEST(Smoke, ObjectLifecycleRuns) {
    RuntimeTestContext ctx;
    Journal j;
    Object& o = ctx.scene().createObject("A");
    o.addComponent<Recorder>(j, "A");
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "A.create A.enable A.first");
}
