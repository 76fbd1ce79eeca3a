/*
 * Runs the OpenAL backend against a silent device and checks the voices it keeps for audio
 * sources. Each test builds a scene with one listener and one looping source, acts on the source
 * or the audio system, usually steps a frame, and then reads the voice's state, gain or pitch back
 * from the backend. Tests stop at once if the backend could not be installed, because everything
 * after goes through that pointer.
 */
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/OpenAlClips.h"
#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace rc;
using namespace rc::test;

namespace {

using State = OpenAlBackend::VoiceState;

/// A runtime with OpenAL on its silent "null" output device, a listener and a looping engine sound.
struct AudioScene {
    AudioScene() {
        // No sound card here: OpenAL Soft's null device mixes without playing anything.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // OpenAL Soft reads ALSOFT_DRIVERS when it starts up, so the variable has to be set before
        // the backend is installed.
        backend = OpenAlBackend::install(ctx.runtime());
        ctx.scene().createObject("Camera").addComponent<AudioListener>();
        Object& o = ctx.scene().createObject("Engine");
        source = o.addComponent<AudioSource>();
        source->clip = "engine";
        source->loop = true;
    }
    // The context comes first because the constructor builds the backend and the scene objects
    // from it; the two pointers below refer to things living in it.
    RuntimeTestContext ctx;
    OpenAlBackend* backend = nullptr;
    AudioSource* source = nullptr;
};

} // namespace

TEST(OpenAlBackend, InstallsWithTheClipLengths) {
    AudioScene s;
    ASSERT_NE(s.backend, nullptr);
    AudioSystem& audio = AudioSystem::of(s.ctx.runtime());
    EXPECT_EQ(audio.backend(), s.backend);
    EXPECT_FLOAT_EQ(audio.clipLength("engine"), 1.0f);
    // "gameOver" is an alias, so its length is compared with the clip it resolves to, "failure",
    // rather than with a fixed number.
    EXPECT_FLOAT_EQ(audio.clipLength("gameOver"), OpenAlClips::generate("failure").seconds());
    for (const std::string& name : OpenAlClips::names())
        EXPECT_TRUE(s.backend->hasClip(name)) << name;
    EXPECT_TRUE(s.backend->hasClip("levelComplete"));
}

TEST(OpenAlBackend, PlaysWithTheSourcesVolumeAndPitch) {
    AudioScene s;
    ASSERT_NE(s.backend, nullptr);
    // None means the source has no voice yet. After stop() the state is Stopped instead, so the
    // two cases can be told apart.
    EXPECT_EQ(s.backend->voiceState(*s.source), State::None);
    s.source->play();
    EXPECT_EQ(s.backend->voiceState(*s.source), State::Playing);
    s.source->setVolume(0.5f);
    s.source->pitch = 1.6f;
    s.ctx.stepFrame();
    EXPECT_FLOAT_EQ(s.backend->voiceGain(*s.source), 0.5f);
    EXPECT_FLOAT_EQ(s.backend->voicePitch(*s.source), 1.6f);
    s.backend->setMasterVolume(0.5f);
    s.source->mute = false;
    s.ctx.stepFrame();
    // Source volume and master volume multiply: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(s.backend->voiceGain(*s.source), 0.25f);
    s.source->mute = true;
    s.ctx.stepFrame();
    // Muting brings the gain to zero whatever the two volumes are.
    EXPECT_FLOAT_EQ(s.backend->voiceGain(*s.source), 0.0f);
    s.source->stop();
    EXPECT_EQ(s.backend->voiceState(*s.source), State::Stopped);
}

TEST(OpenAlBackend, GlobalPauseAndBackgroundHoldTheVoices) {
    AudioScene s;
    ASSERT_NE(s.backend, nullptr);
    AudioSystem& audio = AudioSystem::of(s.ctx.runtime());
    s.source->play();
    s.ctx.stepFrame();
    audio.setPaused(true);
    s.ctx.stepFrame();
    EXPECT_EQ(s.backend->voiceState(*s.source), State::Paused);
    audio.setPaused(false);
    s.ctx.stepFrame();
    EXPECT_EQ(s.backend->voiceState(*s.source), State::Playing);

    s.ctx.runtime().setAppInBackground(true);
    // No frame is stepped before this check, unlike after setPaused, because an app in the
    // background may not get another frame.
    EXPECT_EQ(s.backend->voiceState(*s.source), State::Paused) << "at once, before the next frame";
    s.ctx.stepFrame();
    EXPECT_EQ(s.backend->voiceState(*s.source), State::Paused);
    s.ctx.runtime().setAppInBackground(false);
    EXPECT_EQ(s.backend->voiceState(*s.source), State::Playing);

    // Coming back while the game itself paused audio keeps it paused.
    audio.setPaused(true);
    s.ctx.stepFrame();
    s.ctx.runtime().setAppInBackground(true);
    // The two pauses are separate conditions: leaving the background lifts only its own, and the
    // game's pause still holds the voice.
    s.ctx.runtime().setAppInBackground(false);
    s.ctx.stepFrame();
    EXPECT_EQ(s.backend->voiceState(*s.source), State::Paused);

    // A sound started while paused waits for the pause to end.
    Object& o = s.ctx.scene().createObject("Click");
    auto* click = o.addComponent<AudioSource>();
    click->clip = "click";
    click->play();
    // The voice exists and is held, rather than being None, so the click is not lost.
    EXPECT_EQ(s.backend->voiceState(*click), State::Paused);
}

TEST(OpenAlBackend, SilentWithoutAListenerAndForgetsDestroyedSources) {
    AudioScene s;
    ASSERT_NE(s.backend, nullptr);
    s.source->play();
    // This is the scene's only listener. Without one the source falls silent but keeps its voice,
    // so the count stays at 1.
    s.ctx.scene().findObject("Camera")->setActive(false);
    s.ctx.stepFrame();
    EXPECT_FLOAT_EQ(s.backend->voiceGain(*s.source), 0.0f);
    EXPECT_EQ(s.backend->voiceCount(), 1);
    // From here on s.source points at a destroyed component and must not be used, so the test asks
    // only for the voice count.
    s.ctx.scene().destroy(s.source->object());
    s.ctx.stepFrame();
    EXPECT_EQ(s.backend->voiceCount(), 0);
}

TEST(OpenAlBackend, UnknownClipPlaysNothingAndIsReportedOnce) {
    AudioScene s;
    ASSERT_NE(s.backend, nullptr);
    s.source->clip = "horn";
    s.source->play();
    // The second play() is there to show that the warning is not repeated for the same clip.
    s.source->play();
    EXPECT_EQ(s.backend->voiceState(*s.source), State::None);
    EXPECT_EQ(s.ctx.log().count("\"horn\" is unknown"), 1);
}
