/*
 * Plays step lists on an object at quarter-second frames and compares the position after each
 * frame with values worked out by hand. The fixture creates its object inactive, so a test can
 * fill in steps and flags before setActive lets playback begin. The last test fills the same
 * component from JSON through the scene loader and checks that a bad step is reported with its
 * place in the file.
 */
#include "platform/core/TweenAnimation.h"
#include "platform/core/AnimationTypes.h"
#include "platform/core/SceneLoader.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

// Builds a linear move along x, so each expected sample is a plain fraction of the distance. The
// target's y and z are zero.
TweenAnimationStep moveX(float x, float duration, float delay = 0.0f) {
    TweenAnimationStep s;
    s.property = TweenProperty::LocalPosition;
    s.to = {x, 0, 0};
    s.duration = duration;
    s.delay = delay;
    s.ease = Ease::Linear;
    return s;
}

struct TweenAnimationFixture : ::testing::Test {
    RuntimeTestContext ctx{RuntimeSettings{}, 0.25}; // quarter-second frames keep the samples exact
    // The members initialise one another in order of declaration: the object needs the context,
    // and the component needs the object.
    Object& obj = ctx.scene().createInactiveObject("Drum");
    TweenAnimation* anim = obj.addComponent<TweenAnimation>();

    float x() const { return obj.transform().localPosition().x; }
    // Each sample is taken after its frame, so the first entry already includes one frame of
    // movement.
    std::vector<float> samples(int frames) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            ctx.stepFrame();
            out.push_back(x());
        }
        return out;
    }
};

} // namespace

TEST_F(TweenAnimationFixture, StepsRunInOrderWithDelaysFromWhereThePreviousStepLeft) {
    obj.transform().setLocalPosition({1, 0, 0});
    // The first step goes from 1 to 3 in two frames, giving 2 and 3. The half-second delay holds 3
    // for two more frames, then the second step leads from there to 0 by way of 1.5. The seventh
    // sample shows that the end value stays.
    anim->steps = {moveX(3, 0.5f), moveX(0, 0.5f, 0.5f)};
    obj.setActive(true);
    // First run reads the start pose (x 1); each frame advances 0.25 s.
    const std::vector<float> expected = {2, 3, 3, 3, 1.5f, 0, 0};
    EXPECT_EQ(samples(7), expected);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_TRUE(anim->isComplete());
}

TEST_F(TweenAnimationFixture, LoopsAndYoyoEndWhereTheLastPassEnds) {
    struct Case {
        int loops;
        bool yoyo;
        std::vector<float> expected;
    };
    // One pass moves from 0 to 4 in two frames. Without yoyo, the frame that ends a pass already
    // shows the start of the next, hence 2, 0, 2, 4. With yoyo every second pass runs backwards,
    // so two passes end at 0 and three at 4. Zero loops plays a single pass.
    const Case cases[] = {
        {2, false, {2, 0, 2, 4, 4}}, // a new pass begins at the start pose
        {2, true, {2, 4, 2, 0, 0}},
        {3, true, {2, 4, 2, 0, 2, 4, 4}},
        {0, false, {2, 4, 4}},
    };
    for (const Case& c : cases) {
        // A runtime of its own lets each case start from the origin with nothing left over from
        // the one before.
        RuntimeTestContext local{RuntimeSettings{}, 0.25};
        Object& o = local.scene().createObject("O");
        auto* a = o.addComponent<TweenAnimation>();
        a->steps = {moveX(4, 0.5f)};
        a->loops = c.loops;
        a->yoyo = c.yoyo;
        std::vector<float> got;
        // Runs just as many frames as there are expected samples; the repeated last value proves
        // that the object has come to rest.
        for (size_t i = 0; i < c.expected.size(); ++i) {
            local.stepFrame();
            got.push_back(o.transform().localPosition().x);
        }
        EXPECT_EQ(got, c.expected) << "loops " << c.loops << " yoyo " << c.yoyo;
        EXPECT_TRUE(a->isComplete());
    }
}

TEST_F(TweenAnimationFixture, EndlessRelativeTurnKeepsTurningAndNeverCompletes) {
    TweenAnimationStep turn;
    turn.property = TweenProperty::LocalRotation;
    // A full turn ends in the orientation it began with, so the angle itself has to be
    // interpolated; blending between the two orientations would show no movement.
    turn.to = {0, 360, 0};
    turn.relative = true;
    turn.duration = 1.0f;
    turn.ease = Ease::Linear;
    anim->steps = {turn};
    // A loop count of -1 repeats without end, so the completion counter must stay at zero.
    anim->loops = -1;
    int completions = 0;
    anim->onComplete.addListener([&](float) { ++completions; });
    obj.setActive(true);
    auto yaw = [&] { return wrapDegrees180(obj.transform().localEulerAngles().y); };
    ctx.stepFrames(2); // half a turn
    // Half a turn may read as 180 or -180, so only its size is compared.
    EXPECT_NEAR(std::abs(yaw()), 180.0f, 1e-3f);
    ctx.stepFrame();
    // Three quarters of a turn is 270 degrees, which wraps to -90.
    EXPECT_NEAR(yaw(), -90.0f, 1e-3f);
    // With four frames to a turn, 401 frames add 100.25 turns to the 0.75 already made. That gives
    // 101 whole turns and a yaw of zero.
    ctx.stepFrames(401); // a hundred more turns and a quarter
    EXPECT_NEAR(yaw(), 0.0f, 1e-2f);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenAnimationFixture, PauseDisableAndTimeScaleHoldItPlayGoesOn) {
    // Four units in one second make one unit per frame, so x counts the frames that really
    // advanced the animation.
    anim->steps = {moveX(4, 1.0f)};
    obj.setActive(true);
    ctx.stepFrame();
    EXPECT_FLOAT_EQ(x(), 1.0f);
    anim->pause();
    ctx.stepFrames(2);
    EXPECT_FLOAT_EQ(x(), 1.0f);
    EXPECT_FALSE(anim->isPlaying());
    // After a pause, play carries on from x 1 and does not start over.
    anim->play();
    ctx.stepFrame();
    EXPECT_FLOAT_EQ(x(), 2.0f);
    anim->setEnabled(false);
    ctx.stepFrames(2);
    EXPECT_FLOAT_EQ(x(), 2.0f);
    anim->setEnabled(true);
    // The component is enabled again first, so only the time scale can be holding it now.
    ctx.runtime().setTimeScale(0.0f);
    ctx.stepFrames(2);
    EXPECT_FLOAT_EQ(x(), 2.0f);
    ctx.runtime().setTimeScale(1.0f);
    ctx.stepFrame();
    // Three frames of movement in all: none of the six held frames was counted or caught up on.
    EXPECT_FLOAT_EQ(x(), 3.0f);
}

TEST_F(TweenAnimationFixture, WithoutAutoplayItWaitsForPlayAndRestartGoesBackToTheStart) {
    anim->steps = {moveX(4, 1.0f)};
    anim->autoplay = false;
    obj.setActive(true);
    ctx.stepFrames(2);
    EXPECT_FLOAT_EQ(x(), 0.0f);
    EXPECT_FALSE(anim->isPlaying());
    anim->play();
    ctx.stepFrames(2);
    EXPECT_FLOAT_EQ(x(), 2.0f);
    // Restart writes the start pose immediately, before any frame runs, and playback then goes on
    // without another play.
    anim->restart();
    EXPECT_FLOAT_EQ(x(), 0.0f);
    ctx.stepFrame();
    EXPECT_FLOAT_EQ(x(), 1.0f);
}

TEST_F(TweenAnimationFixture, CompletionInvokesOnCompleteOnceAndPlayStartsOver) {
    anim->steps = {moveX(4, 0.5f)};
    int completions = 0;
    anim->onComplete.addListener([&](float) { ++completions; });
    obj.setActive(true);
    // The move needs only two frames; the two extra ones would expose a completion that is
    // reported repeatedly.
    ctx.stepFrames(4);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(x(), 4.0f);
    // Once the animation is complete, play begins a new run from the start pose, so the next frame
    // shows 2 again and a second completion follows.
    anim->play();
    ctx.stepFrame();
    EXPECT_FLOAT_EQ(x(), 2.0f);
    ctx.stepFrames(3);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenAnimationFixture, PropertiesWithoutStepsAreLeftToOthers) {
    anim->steps = {moveX(4, 1.0f)};
    obj.setActive(true);
    ctx.stepFrame();
    // These values are set while the move is still running. A component that wrote the whole pose
    // each frame would overwrite them in the next step.
    obj.transform().setLocalScale({2, 2, 2});
    obj.transform().setLocalEulerAngles({0, 30, 0});
    ctx.stepFrame();
    EXPECT_EQ(obj.transform().localScale(), glm::vec3(2.0f));
    EXPECT_NEAR(obj.transform().localEulerAngles().y, 30.0f, 1e-3f);
}

TEST(TweenAnimationFile, ReadsStepsAndNamesTheBadField) {
    RuntimeTestContext ctx;
    // The loader gets this same type registry, so the animation types are registered before any
    // text is loaded.
    registerAnimationTypes(ctx.runtime().types());
    SceneLoader loader(ctx.runtime().types(), ".");
    {
        Object& holder = ctx.scene().createInactiveObject("holder");
        Status s =
            loader.loadText(R"({"objects": [{"name": "Roller", "components": [{"type": "TweenAnimation",
            "fields": {"loops": -1, "yoyo": true, "autoplay": false, "steps": [
              {"property": "rotation", "to": [360, 0, 0], "relative": true, "duration": 2, "ease": "Linear"},
              {"property": "scale", "to": [1, 2, 1], "delay": 0.5}]}}]}]})",
                            "roller.json", ctx.scene(), holder);
        ASSERT_TRUE(s) << s.error;
        auto* a = holder.find("Roller")->getComponent<TweenAnimation>();
        ASSERT_EQ(a->steps.size(), 2u);
        EXPECT_EQ(a->loops, -1);
        EXPECT_TRUE(a->yoyo);
        EXPECT_FALSE(a->autoplay);
        EXPECT_EQ(a->steps[0].property, TweenProperty::LocalRotation);
        EXPECT_TRUE(a->steps[0].relative);
        EXPECT_EQ(a->steps[0].ease, Ease::Linear);
        EXPECT_EQ(a->steps[1].property, TweenProperty::LocalScale);
        // The second step names no ease, so this is the default.
        EXPECT_EQ(a->steps[1].ease, Ease::OutQuad);
        // The first step takes 2 seconds and the second has a delay of 0.5, which leaves 1 second
        // for the second step's default duration.
        EXPECT_FLOAT_EQ(a->loopLength(), 3.5f);
    }
    // One fault each: an unknown property, two numbers where three are needed, a negative duration
    // and an unknown ease.
    const char* bad[] = {
        R"({"property": "colour", "to": [1, 1, 1]})",
        R"({"property": "position", "to": [1, 1]})",
        R"({"property": "position", "duration": -1})",
        R"({"property": "position", "ease": "Wobbly"})",
    };
    for (const char* step : bad) {
        // Each attempt gets a holder of its own, so nothing is shared with an earlier failed load.
        Object& holder = ctx.scene().createInactiveObject("holder");
        Status s = loader.loadText(std::string(R"({"objects": [{"name": "Roller", "components": [{"type":
            "TweenAnimation", "fields": {"steps": [)") +
                                       step + "]}}]}]}",
                                   "roller.json", ctx.scene(), holder);
        EXPECT_FALSE(s) << step;
        // The message has to lead to the spot: file, object, component with field, then the index
        // of the step in the list.
        EXPECT_NE(s.error.find("roller.json: Roller: TweenAnimation.steps: [0]"), std::string::npos)
            << s.error;
    }
}
