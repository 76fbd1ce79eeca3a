/*
 * Tests keyframe playback: sampling of keys, the end of a state, looping, pausing, error reports
 * and loading from a scene file. Playing a state applies its first pose at once, and each later
 * frame advances the time and moves the objects its tracks name. When a state reaches its length
 * it fires its end event, and a listener may start another state from inside that event. Frames
 * last 0.25 seconds, a value floating point holds exactly, so most positions can be compared
 * without a tolerance.
 */
#include "platform/core/AnimationPlayer.h"
#include "platform/core/AnimationTypes.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TypeBuilder.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

// A channel left as nullopt is not animated by that key, which is different from a key that sets
// it to zero.
AnimationKey keyAt(float time, std::optional<glm::vec3> position,
                   std::optional<glm::vec3> rotation = std::nullopt) {
    AnimationKey k;
    k.time = time;
    k.position = position;
    k.rotation = rotation;
    return k;
}

// Machine carries the player, with Arm and Load nested below it. "Tip" moves Load through a path
// and ends; "Spin" turns Machine itself and loops.
struct AnimationPlayerFixture : ::testing::Test {
    RuntimeTestContext ctx{RuntimeSettings{}, 0.25};
    Object& machine = ctx.scene().createObject("Machine");
    Object& arm = ctx.scene().createObject("Arm", &machine);
    Object& load = ctx.scene().createObject("Load", &arm);
    AnimationPlayer* player = machine.addComponent<AnimationPlayer>();
    // Counts the end events of both states together, so tests that play both must add them up.
    int ends = 0;

    AnimationPlayerFixture() {
        AnimationState tip;
        tip.name = "Tip";
        AnimationTrack track;
        // Paths start below the player's object. The track of "Spin" has no path and so animates
        // that object itself.
        track.path = "Arm/Load";
        track.keys = {keyAt(0.0f, glm::vec3(0, 0, 0)), keyAt(1.0f, glm::vec3(0, 4, 0), glm::vec3(90, 0, 0)),
                      keyAt(1.5f, glm::vec3(0, 4, 2))};
        tip.tracks = {track};
        // Longer than the last key at 1.5 seconds, which leaves half a second in which the final
        // pose is held. "Spin" sets no length and wraps at its last key, after 1 second.
        tip.length = 2.0f;
        AnimationState spin;
        spin.name = "Spin";
        spin.loop = true;
        AnimationTrack own;
        own.keys = {keyAt(0.0f, std::nullopt, glm::vec3(0, 0, 0)),
                    keyAt(1.0f, std::nullopt, glm::vec3(0, 360, 0))};
        spin.tracks = {own};
        player->states = {tip, spin};
        player->states[0].onEnd.addListener([this](float) { ++ends; });
        player->states[1].onEnd.addListener([this](float) { ++ends; });
    }
    glm::vec3 loadPos() const { return load.transform().localPosition(); }
};

} // namespace

TEST_F(AnimationPlayerFixture, KeysInterpolateLinearlyAndTheNearestKeyHoldsOutside) {
    load.transform().setLocalScale({3, 3, 3});
    player->play("Tip");
    EXPECT_EQ(loadPos(), glm::vec3(0, 0, 0));
    ctx.stepFrame();
    // At 0.25 seconds a quarter of the way from 0 to 4 is done, so y is 1.
    EXPECT_EQ(loadPos(), glm::vec3(0, 1, 0));
    // Rotation has one key only: it holds from the start.
    EXPECT_NEAR(load.transform().localEulerAngles().x, 90.0f, 1e-3f);
    ctx.stepFrames(4);
    // Five frames make 1.25 seconds, halfway between the keys at 1.0 and 1.5, so z is halfway from
    // 0 to 2.
    EXPECT_EQ(loadPos(), glm::vec3(0, 4, 1));
    ctx.stepFrames(2);
    EXPECT_EQ(loadPos(), glm::vec3(0, 4, 2)); // past the last key, before the state's length
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(load.transform().localScale(), glm::vec3(3.0f)); // no key gives a scale
}

TEST_F(AnimationPlayerFixture, AStateEndsAtItsLengthOnceAndALoopEndsAtEveryWrap) {
    player->play("Tip");
    ctx.stepFrames(7);
    EXPECT_EQ(ends, 0);
    ctx.stepFrame(); // 2.0 s
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->isPlaying());
    // A finished state stays the current one; isPlaying() is what tells that it has ended.
    EXPECT_EQ(player->currentState(), "Tip");
    ctx.stepFrames(8);
    EXPECT_EQ(ends, 1);

    player->play("Spin");
    ctx.stepFrames(2);
    // Half of a full turn after 0.5 seconds. Angles are interpolated as numbers: as orientations,
    // 0 and 360 degrees are equal and nothing would turn. The same half turn may read as 180 or
    // -180, hence the absolute value.
    EXPECT_NEAR(std::abs(wrapDegrees180(machine.transform().localEulerAngles().y)), 180.0f, 1e-3f);
    ctx.stepFrames(10); // 3 s
    // Twelve frames are 3 seconds with a wrap at each full second, so three ends join the one from
    // "Tip".
    EXPECT_EQ(ends, 4);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(AnimationPlayerFixture, DisabledIsPausedWhereItIs) {
    player->play("Tip");
    ctx.stepFrame();
    player->setEnabled(false);
    // These 2.5 seconds would have finished the state had time gone on. After enabling, playback
    // continues at 0.5 seconds, where y is 2.
    ctx.stepFrames(10);
    EXPECT_EQ(loadPos(), glm::vec3(0, 1, 0));
    EXPECT_EQ(ends, 0);
    player->setEnabled(true);
    ctx.stepFrame();
    EXPECT_EQ(loadPos(), glm::vec3(0, 2, 0));
}

TEST_F(AnimationPlayerFixture, UnknownStatesAndMissingPathsAreLoggedErrors) {
    player->play("Tip");
    ctx.stepFrame();
    // An unknown name is reported and otherwise ignored, so the state already playing goes on.
    player->play("Dance");
    EXPECT_TRUE(ctx.logged("AnimationPlayer on Machine: no state \"Dance\""));
    EXPECT_EQ(player->currentState(), "Tip");
    EXPECT_TRUE(player->isPlaying());

    // Paths are resolved when a state is played, so the error appears at play() without a frame.
    // With its track unresolved, Load keeps the position it had.
    player->states[0].tracks[0].path = "Arm/Bucket";
    player->play("Tip");
    EXPECT_TRUE(ctx.logged("state \"Tip\" animates \"Arm/Bucket\", which is not there"));
    ctx.stepFrame();
    EXPECT_EQ(loadPos(), glm::vec3(0, 1, 0));
}

namespace {
class Receiver : public Component {
  public:
    std::vector<std::string> calls;
    // Runs from within the player's own end event and starts the next state there, so the player
    // must cope with being called again while it is still ending a state.
    void unloadItems() {
        calls.push_back("unloadItems");
        if (auto* p = object().getComponent<AnimationPlayer>()) p->play("LoadingItems");
    }
    // Registers the method under the name by which the scene file's "onEnd" entry refers to it.
    static void describe(TypeBuilder<Receiver>& t) { t.op("unloadItems", &Receiver::unloadItems); }
};
} // namespace

TEST(AnimationPlayerFile, EndEventsBoundInTheSceneFileMayPlayTheNextState) {
    RuntimeTestContext ctx{RuntimeSettings{}, 0.25};
    // Types must be registered before loading, because the loader creates components by their type
    // name.
    registerAnimationTypes(ctx.runtime().types());
    ctx.runtime().types().add<Receiver>("Receiver");
    SceneLoader loader(ctx.runtime().types(), ".");
    // Loading into an inactive holder keeps the new components from running until the whole scene
    // is in place.
    Object& holder = ctx.scene().createInactiveObject("holder");
    // The keys are listed out of order on purpose of the sorting check below: time 1 comes before
    // time 0. The second state gives no length and so ends at its last key, after 0.5 seconds.
    Status s = loader.loadText(R"({"objects": [{"name": "Loader", "id": "loader", "components": [
        {"type": "Receiver"},
        {"type": "AnimationPlayer", "enabled": false, "fields": {"states": [
          {"name": "UnLoadingItems", "length": 1, "tracks": [{"path": "Cam", "keys": [
             {"time": 1, "position": [0, 0, 5]}, {"time": 0, "position": [0, 0, 1]}]}],
           "onEnd": [{"ref": "loader", "op": "unloadItems"}]},
          {"name": "LoadingItems", "tracks": [{"path": "Cam", "keys": [{"time": 0.5, "position": [0, 0, 0]}]}]}
        ]}}],
      "children": [{"name": "Cam"}]}]})",
                               "level.json", ctx.scene(), holder);
    ASSERT_TRUE(s) << s.error;
    holder.setActive(true);
    Object* loaderObj = holder.find("Loader");
    auto* player = loaderObj->getComponent<AnimationPlayer>();
    auto* receiver = loaderObj->getComponent<Receiver>();
    Object* cam = loaderObj->find("Cam");
    ctx.stepFrame();
    player->setEnabled(true);
    player->play("UnLoadingItems");
    EXPECT_EQ(cam->transform().localPosition(), glm::vec3(0, 0, 1)); // keys were sorted by time
    ctx.stepFrames(3);
    EXPECT_TRUE(receiver->calls.empty());
    ctx.stepFrame();
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"unloadItems"});
    // The state started inside the event must survive: clean-up of the old state after the event
    // may not stop it or replace its name.
    EXPECT_EQ(player->currentState(), "LoadingItems");
    EXPECT_TRUE(player->isPlaying());
    ctx.stepFrames(2);
    EXPECT_EQ(cam->transform().localPosition(), glm::vec3(0, 0, 0));
    EXPECT_FALSE(player->isPlaying());

    // State names must be unique within a player, since play() looks states up by name. The error
    // gives the file, object, field and zero-based index, so [1] is the second entry.
    Object& holder2 = ctx.scene().createInactiveObject("holder2");
    s = loader.loadText(R"({"objects": [{"name": "L", "components": [{"type": "AnimationPlayer", "fields": {
        "states": [{"name": "A"}, {"name": "A"}]}}]}]})",
                        "dup.json", ctx.scene(), holder2);
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("dup.json: L: AnimationPlayer.states: [1]: a second state \"A\""),
              std::string::npos)
        << s.error;
}

TEST(AnimationPlayerStart, PlayOnStartPlaysWhenTheComponentFirstRuns) {
    RuntimeTestContext ctx{RuntimeSettings{}, 0.25};
    Object& o = ctx.scene().createInactiveObject("Sign");
    auto* p = o.addComponent<AnimationPlayer>();
    AnimationState bob;
    bob.name = "Bob";
    bob.tracks = {AnimationTrack{"", {keyAt(0, glm::vec3(0, 0, 0)), keyAt(1, glm::vec3(0, 2, 0))}}};
    p->states = {bob};
    p->playOnStart = "Bob";
    o.setActive(true);
    // Activation alone does not start playback. The first frame both starts it and advances it by
    // 0.25 seconds, which puts y at a quarter of 2, or 0.5.
    EXPECT_FALSE(p->isPlaying());
    ctx.stepFrame();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(o.transform().localPosition(), glm::vec3(0, 0.5f, 0));
}
