/// EngineSound: the engine hum of a vehicle, shaped by its speed and throttle.
///
/// It drives the AudioSource on its own object (the "engine" loop, usually on a
/// child object of the machine) from the VehicleController on its object or the
/// nearest parent that has one. Every frame, while active and enabled:
///  - load: speed = speedKmh / topSpeedKmh (0..1), throttle = |throttleInput| (0..1);
///  - pitch = idlePitch + (topPitch − idlePitch) × speed + throttlePitch × throttle;
///  - gain  = idleGain + (1 − idleGain) × clamp(speedShare × speed + (1 − speedShare) × throttle);
///  both approach these values with exponential smoothing (`response`, real
///  seconds to close about two thirds of the gap), so the revs do not jump.
///  The gain goes on top of the source's volume (AudioSource::gain), which stays
///  the level the scene or the player's settings give it.
/// Standing still with no throttle it idles quietly (idlePitch, idleGain).
///
/// The engine falls silent (gain 0 at once; it fades back in when the cause ends):
///  - while the game is paused: time scale 0, or the global audio pause;
///  - while the vehicle's body is frozen (Rigidbody::freezeAll): the game holds
///    the machine — the pause panel, a briefing before the drive, a stop zone's
///    set-up, the end of the level;
///  - while there is no active and enabled vehicle.
/// It starts its source whenever the source is not playing (so the loop needs no
/// play-on-awake, and a non-looping clip is played again when it ends).
///
/// Scene files: "idlePitch", "topPitch", "throttlePitch", "idleGain",
/// "speedShare" (0..1), "response" (seconds). A missing AudioSource is logged once.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {

template <class T> class TypeBuilder;
class AudioSource;
class VehicleController;

class EngineSound : public Component {
  public:
    float idlePitch = 0.75f;    ///< pitch standing still without throttle
    float topPitch = 1.45f;     ///< pitch at top speed, before the throttle's share
    float throttlePitch = 0.2f; ///< pitch added at full throttle
    float idleGain = 0.3f;      ///< 0..1, share of the volume heard at idle
    float speedShare = 0.6f;    ///< 0..1, how much of the loudness comes from speed (the rest from throttle)
    float response = 0.25f;     ///< seconds

    /// The pitch and gain the engine is heading for now (before smoothing).
    float targetPitch() const { return targetPitch_; }
    float targetGain() const { return targetGain_; }
    /// True while one of the causes above keeps the engine silent.
    bool silenced() const { return silenced_; }
    /// The vehicle driving the sound (nullptr when none).
    VehicleController* vehicle();

    void onEnable() override;
    void update() override;
    static void describe(TypeBuilder<EngineSound>& t);

  private:
    AudioSource* source();
    void aim(const VehicleController* v);

    Handle<VehicleController> vehicle_;
    Handle<AudioSource> source_;
    bool sourceReported_ = false;
    bool fresh_ = true; ///< the next update starts at the target, without smoothing
    bool silenced_ = false;
    float targetPitch_ = 1.0f;
    float targetGain_ = 0.0f;
    float pitch_ = 1.0f;
    float gain_ = 0.0f;
};

} // namespace rc
