/*
 * Runs a simulated machine and checks that the pitch and gain of its engine sound follow speed and
 * throttle. EngineRig builds the machine, hangs the sound on a child object and lets the body
 * settle, so each test starts from idle. The tests then change the vehicle's input, simulate some
 * seconds and compare the audio source with the engine's own tuning fields. Pitch and gain ease
 * towards their targets, so checks on them need time to pass, whereas silencing has to work within
 * one frame.
 */
#include "platform/vehicle/EngineSound.h"

#include "platform/audio/Audio.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

#include "VehicleTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace rc;
using namespace rc::test;

namespace {

/// A machine on flat ground with its engine sound on a child object, settled on its wheels.
struct EngineRig {
    RuntimeTestContext ctx;
    VehicleController* vehicle = nullptr;
    AudioSource* source = nullptr;
    EngineSound* engine = nullptr;

    EngineRig() {
        makeFlatGround(ctx.scene());
        vehicle = &makeMachine(ctx.scene(), "Machine", {0.0f, 1.0f, 0.0f});
        // A low top speed lets a few seconds of driving cover a large share of the pitch range.
        vehicle->setTopSpeedKmh(20.0f);
        // The engine sound gets no link to the vehicle, only its place as a child of the vehicle's
        // object.
        Object& hum = ctx.scene().createObject("EngineSound", &vehicle->object());
        source = hum.addComponent<AudioSource>();
        source->clip = "engine";
        source->loop = true;
        engine = hum.addComponent<EngineSound>();
        // Settled: at rest on its wheels (the body goes to sleep once it has stopped rocking).
        ctx.runUntil([&] { return vehicle->rigidbody()->isSleeping(); }, 5.0);
    }
    /// The pitch the engine should aim for at the vehicle's present readings.
    float expectedPitch() const {
        // Speed counts as a share of the top speed, at most 1. At 10 of 20 km/h with full throttle
        // the pitch is the idle pitch, plus half the way to topPitch, plus all of throttlePitch.
        const float speed = std::min(1.0f, vehicle->speedKmh() / vehicle->topSpeedKmh());
        return engine->idlePitch + (engine->topPitch - engine->idlePitch) * speed +
               engine->throttlePitch * std::abs(vehicle->throttleInput());
    }
};

} // namespace

TEST(EngineSound, IdlesQuietlyThenRevsWithSpeedAndThrottle) {
    EngineRig rig;
    // The idle values hold only at rest, so the test stops here if the machine is still rolling.
    ASSERT_LT(rig.vehicle->speedKmh(), 0.05f);
    EXPECT_TRUE(rig.source->isPlaying()) << "started without play-on-awake";
    EXPECT_NEAR(rig.source->pitch, rig.engine->idlePitch, 0.01f);
    EXPECT_NEAR(rig.source->gain, rig.engine->idleGain, 0.01f);

    rig.vehicle->input().throttle = 1.0f;
    rig.ctx.simulate(4.0);
    const float speed = rig.vehicle->speedKmh();
    ASSERT_GT(speed, 8.0f);
    // The target follows the present readings exactly, so its tolerance is tight. The source's
    // pitch trails behind it and gets a wider one.
    EXPECT_NEAR(rig.engine->targetPitch(), rig.expectedPitch(), 1e-4f);
    EXPECT_NEAR(rig.source->pitch, rig.engine->targetPitch(), 0.05f) << "the revs follow within the response";
    EXPECT_GT(rig.source->pitch, rig.engine->idlePitch + rig.engine->throttlePitch + 0.2f);
    const float gainDriving = rig.source->gain;
    EXPECT_GT(gainDriving, rig.engine->idleGain + 0.4f);
    EXPECT_FLOAT_EQ(rig.source->volume, 1.0f) << "the volume stays the scene's and the player's";

    // Letting go: the throttle's share goes at once, the speed's as the machine slows.
    rig.vehicle->input().throttle = 0.0f;
    rig.ctx.simulate(0.5);
    EXPECT_LT(rig.source->gain, gainDriving - 0.1f);
    // The limit has the speed's share but no throttle term, so it fails if the throttle's part
    // lingers after half a second.
    EXPECT_LT(rig.source->pitch,
              rig.engine->idlePitch +
                  (rig.engine->topPitch - rig.engine->idlePitch) * rig.vehicle->speedKmh() / 20.0f + 0.05f);
    rig.vehicle->input().handbrake = 1.0f;
    ASSERT_TRUE(rig.ctx.runUntil([&] { return rig.vehicle->speedKmh() < 0.05f; }, 30.0));
    // Gives pitch and gain time to ease down after the machine has stopped.
    rig.ctx.simulate(1.5);
    EXPECT_NEAR(rig.source->pitch, rig.engine->idlePitch, 0.02f);
    EXPECT_NEAR(rig.source->gain, rig.engine->idleGain, 0.02f);
}

TEST(EngineSound, FallsSilentWhileTheGameIsPausedOrHoldsTheMachine) {
    struct Cause {
        const char* name;
        // Called with true to bring the cause about and with false to lift it.
        std::function<void(EngineRig&, bool)> apply;
    };
    const Cause causes[] = {
        {"time scale 0", [](EngineRig& r, bool on) { r.ctx.runtime().setTimeScale(on ? 0.0f : 1.0f); }},
        {"global audio pause", [](EngineRig& r, bool on) { AudioSystem::of(r.ctx.runtime()).setPaused(on); }},
        {"frozen body",
         [](EngineRig& r, bool on) {
             on ? r.vehicle->rigidbody()->freezeAll() : r.vehicle->rigidbody()->releaseAll();
         }},
    };
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        rig.vehicle->input().throttle = 1.0f;
        rig.ctx.simulate(2.0);
        // The engine has to be above idle first, so that the silence below is a real drop.
        ASSERT_GT(rig.source->gain, rig.engine->idleGain);
        c.apply(rig, true);
        // A single frame has to be enough: the gain is cut to zero and does not fade.
        rig.ctx.stepFrame();
        EXPECT_TRUE(rig.engine->silenced());
        EXPECT_FLOAT_EQ(rig.source->gain, 0.0f);
        rig.ctx.simulate(1.0);
        EXPECT_FLOAT_EQ(rig.source->gain, 0.0f);
        EXPECT_TRUE(rig.source->isPlaying()) << "held silent, not stopped";
        c.apply(rig, false);
        // The throttle was never reset, so the gain must climb above idle again without new input.
        rig.ctx.simulate(1.0);
        EXPECT_FALSE(rig.engine->silenced());
        EXPECT_GT(rig.source->gain, rig.engine->idleGain) << "back with the throttle still held";
    }
}
