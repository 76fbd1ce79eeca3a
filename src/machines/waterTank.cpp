/*
 * Ties the exhaust to the throttle by polling it each physics step, while the water changes only
 * when one of the two flow ops is called.
 */
#include "machines/waterTank.h"

#include "machines/VehicleLinks.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"

void waterTank::onFirstRun() {
    vehiclelinks::setActive(waterTankControls, true, *this, "waterTankControls");
}

void waterTank::fixedUpdate() {
    // Input of either sign counts as on, since only exactly 0 switches the exhaust off.
    const bool on = vehiclelinks::throttleOf(player.get(), *this, "player", &throttleReported_) != 0.0f;
    vehiclelinks::setActive(exhaust, on, *this, "exhaust", &exhaustReported_);
}

void waterTank::waterFlowStart() {
    vehiclelinks::setActive(water, true, *this, "water");
}
void waterTank::waterFlowStop() {
    vehiclelinks::setActive(water, false, *this, "water");
}

// The names registered here are the ones scenes use for fields and ops.
void waterTank::describe(rc::TypeBuilder<waterTank>& t) {
    t.field("player", &waterTank::player);
    t.field("waterTankControls", &waterTank::waterTankControls);
    t.field("exhaust", &waterTank::exhaust);
    t.field("water", &waterTank::water);
    t.op("waterFlowStart", &waterTank::waterFlowStart);
    t.op("waterFlowStop", &waterTank::waterFlowStop);
}
