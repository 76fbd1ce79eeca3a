/*
 * Tests when an audio source starts and stops and how loud it is heard, without any real sound
 * output. A recording backend replaces the real one and notes, by object name, how often a source
 * was started and the last volume it was given. Sources are set up on inactive objects and then
 * switched on, and frames are stepped so that the audio system can pass volumes to the backend.
 * The last test adds a component that ties a looping sound to a tween animation.
 */
#include "platform/audio/AnimationSound.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/TweenAnimation.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace rc;
using namespace rc::test;

namespace {

/// Keeps the plays per object and the last volume reported to the backend.
struct Heard {
    // Reading a missing name through operator[] adds a zero, so a source that was not started
    // compares equal to 0.
    std::map<std::string, int> plays;
    std::map<std::string, float> volume;
};

// The audio system takes ownership of the backend, so results are kept in a shared object that the
// test can still read. Stop and forget leave the notes alone, so counts add up over a whole test.
class RecordingBackend final : public AudioBackend {
  public:
    explicit RecordingBackend(std::shared_ptr<Heard> heard) : heard_(std::move(heard)) {}
    void play(const AudioSource& s) override { ++heard_->plays[s.object().name()]; }
    void stop(const AudioSource&) override {}
    void update(const AudioSource& s, float volume, bool) override {
        heard_->volume[s.object().name()] = volume;
    }
    void forget(const AudioSource&) override {}

  private:
    std::shared_ptr<Heard> heard_;
};

struct AudioRig {
    RuntimeTestContext ctx;
    // Must be initialised before the constructor body hands it to the backend.
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    AudioRig() {
        AudioSystem::of(ctx.runtime()).setBackend(std::make_unique<RecordingBackend>(heard));
        ctx.scene().createObject("Ear").addComponent<AudioListener>();
    }
    /// A looping source on an inactive object.
    AudioSource& loopOn(const std::string& name, bool playOnAwake) {
        // The object stays inactive until the test switches it on, so the fields below are set
        // before play-on-awake is acted upon.
        Object& o = ctx.scene().createInactiveObject(name);
        auto* s = o.addComponent<AudioSource>();
        s->clip = "siren";
        s->loop = true;
        s->playOnAwake = playOnAwake;
        return *s;
    }
};

} // namespace

TEST(AudioSource, APlayOnAwakeLoopPlaysEachTimeItsObjectIsSwitchedOn) {
    for (const bool playOnAwake : {true, false}) {
        SCOPED_TRACE(playOnAwake ? "play on awake" : "played by code");
        // A fresh rig for each setting, so play counts start at zero again.
        AudioRig rig;
        AudioSource& s = rig.loopOn("Siren", playOnAwake);
        Object& o = s.object();
        for (int round = 1; round <= 3; ++round) {
            o.setActive(true);
            rig.ctx.simulate(0.5);
            EXPECT_EQ(s.isPlaying(), playOnAwake) << "round " << round;
            EXPECT_EQ(rig.heard->plays["Siren"], playOnAwake ? round : 0);
            if (playOnAwake) {
                // In the second round a resumed source would be near 1.0 second; about 0.5 shows
                // that it restarted.
                EXPECT_NEAR(s.playbackTime(), 0.5f, 0.05f) << "from the start each time";
            }
            o.setActive(false);
            EXPECT_FALSE(s.isPlaying()) << "an inactive object is silent";
            rig.ctx.simulate(0.2);
        }
        // Enabling the component itself counts too.
        o.setActive(true);
        s.setEnabled(false);
        rig.ctx.stepFrame();
        // No frame is stepped before the check, so enabling the component must start it at once.
        s.setEnabled(true);
        EXPECT_EQ(s.isPlaying(), playOnAwake);
    }
}

TEST(AudioSource, TheHeardVolumeIsVolumeTimesGain) {
    AudioRig rig;
    AudioSource& s = rig.loopOn("Engine", true);
    s.object().setActive(true);
    struct Case {
        float volume, gain;
        bool mute;
        float heard;
    };
    // The second case gives 0.5 x 0.4 = 0.2. The last one has full gain but is muted, so it is
    // heard at 0.
    const Case cases[] = {{1.0f, 1.0f, false, 1.0f},
                          {0.5f, 0.4f, false, 0.2f},
                          {0.8f, 0.0f, false, 0.0f},
                          {0.5f, 1.0f, true, 0.0f}};
    for (const Case& c : cases) {
        s.setVolume(c.volume);
        s.setGain(c.gain);
        s.mute = c.mute;
        // The backend learns of a new volume through its per-frame update, so a frame must pass
        // before the check.
        rig.ctx.stepFrame();
        EXPECT_FLOAT_EQ(rig.heard->volume["Engine"], c.heard) << c.volume << " x " << c.gain;
        EXPECT_FLOAT_EQ(s.volume, c.volume) << "the gain leaves the volume alone";
    }
    // A gain above the range is clamped to 1 and not stored as given.
    s.setGain(7.0f);
    EXPECT_FLOAT_EQ(s.gain, 1.0f);
}

TEST(AnimationSound, PlaysWhileTheAnimationPlaysAndHoldsWhileTimeStands) {
    AudioRig rig;
    Object& drill = rig.ctx.scene().createInactiveObject("Drill");
    auto* anim = drill.addComponent<TweenAnimation>();
    // The animation must wait for play(), so that the silence before it can be tested.
    anim->autoplay = false;
    anim->loops = 2;
    TweenAnimationStep down;
    down.relative = true;
    down.to = {0.0f, -1.0f, 0.0f};
    down.duration = 1.0f;
    anim->steps = {down};
    // The sound sits on a child, while the animation it follows is on the parent. The parent is
    // still inactive, so everything is wired up before any of it runs.
    Object& child = rig.ctx.scene().createObject("DrillSound", &drill);
    auto* source = child.addComponent<AudioSource>();
    source->clip = "drill";
    source->loop = true;
    child.addComponent<AnimationSound>();
    drill.setActive(true);

    rig.ctx.simulate(0.5);
    EXPECT_FALSE(source->isPlaying()) << "still before the animation starts";
    anim->play();
    rig.ctx.simulate(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(rig.heard->volume["DrillSound"], 1.0f);

    // A stopped clock differs from a pause: the animation still counts as playing, so the source
    // is turned down to 0 instead of being stopped.
    rig.ctx.runtime().setTimeScale(0.0f);
    rig.ctx.simulate(0.5);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_FLOAT_EQ(rig.heard->volume["DrillSound"], 0.0f) << "time stands, the drill is silent";
    rig.ctx.runtime().setTimeScale(1.0f);
    rig.ctx.simulate(0.2);
    EXPECT_FLOAT_EQ(rig.heard->volume["DrillSound"], 1.0f);

    anim->pause();
    rig.ctx.stepFrames(2);
    EXPECT_FALSE(source->isPlaying());
    anim->play();
    // About 0.7 of the animation's 2 seconds have been played, so 3 more seconds run well past its
    // end.
    rig.ctx.simulate(3.0); // past its two loops
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(source->isPlaying()) << "ends with the animation";
    // One start for each call to play(). The spell at time scale 0 adds none, which shows that the
    // sound was held and not restarted.
    EXPECT_EQ(rig.heard->plays["DrillSound"], 2);
}
