/*
 * Passes one registry through the animation, touch control and two machine groups, and gives the
 * level flow a callback that freezes or releases the player's vehicle.
 */
#include "machines/MachineTypes.h"

#include "flow/LevelFlowHooks.h"
#include "machines/MachineTypesA.h"
#include "machines/MachineTypesB.h"
#include "platform/core/AnimationTypes.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/TouchControls.h"
#include "platform/vehicle/VehicleController.h"

void registerMachineTypes(rc::TypeRegistry& registry) {
    rc::registerAnimationTypes(registry);
    rc::registerTouchControlTypes(registry);
    registerMachineTypesA(registry);
    registerMachineTypesB(registry);
}

void installMachineFlowHooks(rc::Runtime& runtime) {
    // The vehicle is looked up on each call, not captured, so a change of active vehicle is
    // followed. False tells the caller that there was no body to act on.
    LevelFlowHooks::of(runtime).setPlayerVehicleFrozen = [](rc::Scene& scene, bool frozen) {
        rc::VehicleController* vehicle = rc::VehicleController::activePlayer(scene);
        rc::Rigidbody* body = vehicle ? vehicle->rigidbody() : nullptr;
        if (!body) return false;
        if (frozen) {
            body->freezeAll();
        } else {
            body->releaseAll();
        }
        return true;
    };
}
