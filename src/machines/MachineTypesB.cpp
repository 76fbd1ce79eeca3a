/*
 * Adds eight components under their class names, then hands the same registry to the HUD group. A
 * caller of this one function therefore gets the HUD types as well and has no need to register
 * them separately.
 */
#include "machines/MachineTypesB.h"

#include "machines/HudTypes.h"
#include "machines/MobileButtons.h"
#include "machines/chainRoller.h"
#include "machines/drillingMachine.h"
#include "machines/dumperTruck.h"
#include "machines/roadRoller.h"
#include "machines/truckTrailer.h"
#include "machines/waterMoving.h"
#include "machines/waterTank.h"
#include "platform/core/TypeBuilder.h"

void registerMachineTypesB(rc::TypeRegistry& registry) {
    registry.add<dumperTruck>("dumperTruck");
    registry.add<chainRoller>("chainRoller");
    registry.add<drillingMachine>("drillingMachine");
    registry.add<roadRoller>("roadRoller");
    registry.add<waterTank>("waterTank");
    registry.add<waterMoving>("waterMoving");
    registry.add<truckTrailer>("truckTrailer");
    registry.add<MobileButtons>("MobileButtons");
    registerHudTypes(registry); // the HUD and the camera director beside the touch controls
}
