/*
 * Adds nine machine components to the registry, each under its exact class name, which is the key
 * scene data uses.
 */
#include "machines/MachineTypesA.h"

#include "machines/CollisionDetector.h"
#include "machines/ExcavatorControls.h"
#include "machines/FrontLoader.h"
#include "machines/PickObjects.h"
#include "machines/counter.h"
#include "machines/craneControls.h"
#include "machines/crossPoint.h"
#include "machines/frontLoader.h"
#include "machines/levelLoad.h"
#include "platform/core/TypeBuilder.h"

void registerMachineTypesA(rc::TypeRegistry& registry) {
    registry.add<craneControls>("craneControls");
    registry.add<ExcavatorControls>("ExcavatorControls"); // its on-screen controls and levers
    // This name and "FrontLoader" below differ only in the case of the first letter but stand for
    // two separate classes, so keep the spelling exact.
    registry.add<frontLoader>("frontLoader");
    registry.add<levelLoad>("levelLoad");
    registry.add<PickObjects>("PickObjects");
    registry.add<counter>("counter");
    registry.add<crossPoint>("crossPoint");
    registry.add<CollisionDetector>("CollisionDetector");
    registry.add<FrontLoader>("FrontLoader");
}
