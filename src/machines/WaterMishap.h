// WaterMishap: what the player sees when the machine drives into water — a
// splash where it goes in, the machine sinking, and a game-over message that
// names the cause.
//
// Watches the scene's water surfaces (`waterMoving`, found at the first run,
// inactive ones too): when an armed one (tag "Water") fires — it disarms
// itself and calls the level flow's game over, whose panel comes 1 s later —
// the splash object (`splash`, a particle effect) is moved to where the player
// machine meets the water surface and plays for `splashSeconds`; the machine's
// body stops being simulated (kinematic) and the machine sinks `sinkMetres`
// over `sinkSeconds` (game time; 1 s, the panel's delay), nosing down by
// `sinkPitchDegrees`; the "Message" text of `gameOverPanel` shows `waterText`.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

#include <string>
#include <vector>

class waterMoving;

namespace rc {
class Object;
class ParticleEmitter;
class VehicleController;
template <class T> class TypeBuilder;
} // namespace rc

class WaterMishap : public rc::Component {
  public:
    rc::Handle<rc::ParticleEmitter> splash;
    rc::Handle<rc::Object> gameOverPanel;
    std::string waterText = "The machine drove into the water.";
    float splashSeconds = 0.8f;
    float sinkMetres = 1.8f;
    float sinkSeconds = 1.0f;
    float sinkPitchDegrees = 12.0f;

    bool happened() const { return happened_; }

    void onFirstRun() override;
    void update() override;
    static void describe(rc::TypeBuilder<WaterMishap>& t);

  private:
    void fire(const waterMoving& surface);
    rc::Routine sink(rc::Handle<rc::VehicleController> vehicle);
    rc::Routine stopSplash();

    std::vector<rc::Handle<waterMoving>> surfaces_;
    std::vector<bool> armed_;
    bool happened_ = false;
};
