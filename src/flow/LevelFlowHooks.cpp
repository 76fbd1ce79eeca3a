/*
 * Passes the level flow's requests to functions that the vehicle layer installs, and turns
 * failures into warnings plus a false result, so button handlers can carry on regardless.
 */
#include "flow/LevelFlowHooks.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <string>

LevelFlowHooks& LevelFlowHooks::of(rc::Runtime& runtime) {
    return runtime.service<LevelFlowHooks>();
}

bool LevelFlowHooks::freezePlayerVehicle(rc::Scene& scene, bool frozen, const char* caller) {
    const char* what = frozen ? "frozen" : "released";
    // Tested before the call because invoking an empty std::function throws. The two warnings tell
    // a missing hook from a scene without an active vehicle.
    if (!setPlayerVehicleFrozen) {
        rc::logWarning(std::string(caller) + ": no vehicle hook installed; the player vehicle was not " +
                       what);
        return false;
    }
    if (!setPlayerVehicleFrozen(scene, frozen)) {
        rc::logWarning(std::string(caller) + ": no active vehicle controller in the scene; nothing " + what);
        return false;
    }
    return true;
}

bool LevelFlowHooks::releaseTrailer(const char* caller) {
    if (!releaseTrailerTruck) {
        rc::logWarning(std::string(caller) + ": no trailer-truck hook installed; only the panel was hidden");
        return false;
    }
    // A false result here is handed on without a log.
    return releaseTrailerTruck();
}
