/*
 * Starts tweens through the runtime and follows the values they write as frames pass. A tween's
 * first update counts as time zero, which shifts hand-computed samples by one frame. Other tests
 * cover how a tween ends: by completing, by losing its target, or by being held at time scale
 * zero. The last test checks the easing curves directly.
 */
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

TEST(Tween, LocalRotationTakesTheShortestWayThroughZero) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    o.transform().setLocalEulerAngles({0, 350, 0});
    // The short way from 350 to 10 is 20 degrees through zero. Interpolating the plain numbers
    // would sweep back through 180.
    ctx.runtime().tweens().localRotate(o, {0, 10, 0}, 1.0f).setEase(Ease::Linear);
    float maxSeen = 0.0f, minSeen = 360.0f;
    bool passedZero = false;
    // One second is 60 frames, so 70 leave room for the first update at time zero and for the end
    // value to settle.
    for (int i = 0; i < 70; ++i) {
        ctx.stepFrame();
        const float y = o.transform().localEulerAngles().y;
        maxSeen = std::max(maxSeen, y);
        minSeen = std::min(minSeen, y);
        // The turn moves about a third of a degree per frame, so some sample must fall within one
        // degree of zero.
        if (y < 1.0f || y > 359.0f) passedZero = true;
        EXPECT_TRUE(y >= 349.9f || y <= 10.1f) << "left the short arc at " << y;
    }
    EXPECT_TRUE(passedZero);
    EXPECT_NEAR(o.transform().localEulerAngles().y, 10.0f, 1e-3f);
}

TEST(Tween, ProgressCountsFromTheFirstUpdateWithDelayAndEase) {
    RuntimeTestContext ctx(RuntimeSettings{}, 0.25);
    Object& o = ctx.scene().createObject("O");
    bool done = false;
    ctx.runtime().tweens().localMove(o, {4, 0, 0}, 1.0f).setEase(Ease::Linear).setDelay(0.5f).onComplete([&] {
        done = true;
    });
    // The updates run at 0, 0.25 and 0.5 s during the delay and give three zeros. Each later
    // quarter second adds one unit, reaching 4 at 1.5 s.
    const float expected[] = {0, 0, 0, 1, 2, 3, 4};
    for (float x : expected) {
        ctx.stepFrame();
        EXPECT_NEAR(o.transform().localPosition().x, x, 1e-4f);
    }
    EXPECT_TRUE(done);
}

TEST(Tween, ZeroDurationCompletesAtItsFirstUpdate) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    int completions = 0;
    ctx.runtime().tweens().localMove(o, {1, 2, 3}, 0.0f).onComplete([&] { ++completions; });
    // Creating the tween writes nothing yet, even with no duration; the value arrives with the
    // first update.
    EXPECT_EQ(o.transform().localPosition(), glm::vec3(0.0f));
    ctx.stepFrame();
    EXPECT_EQ(o.transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(completions, 1);
    ctx.stepFrames(3);
    EXPECT_EQ(completions, 1);
}

TEST(Tween, DroppedSilentlyWithItsTarget) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    int calls = 0;
    // Both callbacks raise the same counter, so a late update and a false completion would both be
    // caught.
    ctx.runtime().tweens().localMove(o, {1, 0, 0}, 1.0f).onUpdate([&] { ++calls; }).onComplete([&] { ++calls; });
    ctx.stepFrame();
    ctx.scene().destroy(o);
    ctx.stepFrame(); // the object lives to the end of this frame
    // Taken after the step because the tween may still update in the frame that removes its
    // target.
    const int before = calls;
    ctx.simulate(2.0);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(ctx.runtime().tweens().activeCount(), 0u);
}

TEST(Tween, SideBySideOnTheSameValueTheNewestWritesLast) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    ctx.runtime().tweens().localMove(o, {10, 0, 0}, 1.0f);
    // Runs half as long as the older tween, which therefore has the value to itself after half a
    // second.
    ctx.runtime().tweens().localMove(o, {-10, 0, 0}, 0.5f);
    ctx.simulate(0.25);
    // Both wrote in each of these 15 frames; the newer one (heading for -10) wrote last.
    // The first update is time zero, so 14 frames of progress: OutQuad(14/60 / 0.5).
    const float t = (14.0f / 60.0f) / 0.5f;
    EXPECT_NEAR(o.transform().localPosition().x, -10.0f * (1.0f - (1.0f - t) * (1.0f - t)), 1e-3f);
    ctx.simulate(1.0);
    EXPECT_NEAR(o.transform().localPosition().x, 10.0f, 1e-3f); // the older one ran on to its own end
}

TEST(Tween, TimeScaleZeroStopsTweens) {
    RuntimeTestContext ctx;
    Object& o = ctx.scene().createObject("O");
    ctx.runtime().tweens().localMove(o, {1, 0, 0}, 0.5f).setEase(Ease::Linear);
    // Stops halfway through the move, where any further progress would change x.
    ctx.simulate(0.25);
    const float x = o.transform().localPosition().x;
    ctx.runtime().setTimeScale(0.0f);
    ctx.simulate(1.0);
    EXPECT_EQ(o.transform().localPosition().x, x);
}

TEST(Easing, EndpointsAndDefaultShape) {
    // Walks the enumerators by number, so it relies on their being contiguous between Linear and
    // OutElastic. An ease placed outside these two would not be tested.
    for (int e = int(Ease::Linear); e <= int(Ease::OutElastic); ++e) {
        EXPECT_FLOAT_EQ(applyEase(Ease(e), 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(applyEase(Ease(e), 1.0f), 1.0f);
    }
    // OutQuad is 1 - (1 - t)², so halfway through it has covered 0.75 of the distance.
    EXPECT_FLOAT_EQ(applyEase(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(applyEase(Ease::Linear, 0.3f), 0.3f);
}
