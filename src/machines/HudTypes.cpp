/*
 * Adds four component types to the registry it is given, each under its own class name, for scene
 * data to refer to.
 */
#include "machines/HudTypes.h"

#include "machines/CameraDirector.h"
#include "machines/DrivingHud.h"
#include "machines/ObjectiveMarker.h"
#include "machines/WaterMishap.h"
#include "platform/core/TypeBuilder.h"

void registerHudTypes(rc::TypeRegistry& registry) {
    registry.add<CameraDirector>("CameraDirector");
    registry.add<DrivingHud>("DrivingHud");
    registry.add<ObjectiveMarker>("ObjectiveMarker");
    registry.add<WaterMishap>("WaterMishap");
}
