/*
 * Sets up the truck on its first run, then leaves the rest to two outside events: the level flow's
 * release hook, which unfreezes the player's body, and a trigger contact, which finishes the
 * level. The static instance links the hook to the truck.
 */
#include "machines/truckTrailer.h"

#include "flow/GameManager.h"
#include "flow/LevelFlowHooks.h"
#include "flow/LevelManager.h"
#include "machines/VehicleLinks.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"

rc::Handle<truckTrailer> truckTrailer::instance;

void truckTrailer::onFirstRun() {
    instance = handleAs<truckTrailer>();
    installReleaseHook(runtime());
    vehiclelinks::frameFollowCamera(followCamera.get(), Distance, Height, *this, "followCamera");
    // Without a LevelManager only the panel is skipped; the freeze below still happens.
    if (LevelManager* lm = LevelManager::instance.get()) {
        vehiclelinks::setActive(lm->instructionPanel, true, *lm, "instructionPanel");
    } else {
        rc::logError("truckTrailer on " + object().path() + ": no LevelManager to show the instructions");
    }
    vehiclelinks::setFrozen(player.get(), true, *this, "player");
}

bool truckTrailer::releaseRegistered() {
    // Looked up at call time, so the hook acts on the truck registered last.
    truckTrailer* truck = instance.get();
    if (!truck) return false;
    vehiclelinks::setFrozen(truck->player.get(), false, *truck, "player");
    return true;
}

void truckTrailer::installReleaseHook(rc::Runtime& runtime) {
    // The lambda captures nothing and therefore holds no pointer to a particular truck.
    LevelFlowHooks::of(runtime).releaseTrailerTruck = [] { return releaseRegistered(); };
}

void truckTrailer::onTriggerEnter(const rc::Contact& contact) {
    if (rc::Object* zone = vehiclelinks::stayAreaOf(contact, kStayAreaTag))
        vehiclelinks::finishAtStayArea(*zone, *this);
}

void truckTrailer::describe(rc::TypeBuilder<truckTrailer>& t) {
    t.field("player", &truckTrailer::player);
    t.field("followCamera", &truckTrailer::followCamera);
    t.field("Distance", &truckTrailer::Distance);
    t.field("Height", &truckTrailer::Height);
}
