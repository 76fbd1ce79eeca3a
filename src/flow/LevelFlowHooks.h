// LevelFlowHooks: what the level flow asks of the machine layer, without knowing
// its classes.
//
// The vehicle and machine layers sit above the flow, so they plug in here: the
// program (or the layer, when it starts) installs the functions on the runtime's
// hooks, `LevelFlowHooks::of(runtime)`, one set per runtime.
//
// - `setPlayerVehicleFrozen(scene, frozen)`: pause and resume. Finds the active
//   vehicle controller of `scene` and turns every position and rotation constraint
//   of its physics body on (`frozen` true) or off. Returns false when the scene
//   has no active vehicle controller.
// - `releaseTrailerTruck()`: the instruction panel's OK in level 3. Releases every
//   movement constraint of the physics body of the registered trailer truck's
//   player. Returns false when no trailer truck is registered.
//
// When a hook is not installed, or reports that it found nothing, the flow logs a
// warning and goes on (the panel still hides, the pause panel still shows).
// Called on the main thread from button handlers.
#pragma once

#include <functional>

namespace rc {
class Runtime;
class Scene;
} // namespace rc

class LevelFlowHooks {
  public:
    explicit LevelFlowHooks(rc::Runtime&) {}
    /// The hooks of `runtime` (made empty on first use, destroyed with it).
    static LevelFlowHooks& of(rc::Runtime& runtime);

    std::function<bool(rc::Scene& scene, bool frozen)> setPlayerVehicleFrozen;
    std::function<bool()> releaseTrailerTruck;

    /// Runs `setPlayerVehicleFrozen`, warning (with `caller` named) when it is
    /// missing or found no vehicle. Returns whether a vehicle was changed.
    bool freezePlayerVehicle(rc::Scene& scene, bool frozen, const char* caller);
    /// Runs `releaseTrailerTruck`; warns only when the hook is missing.
    bool releaseTrailer(const char* caller);
};
