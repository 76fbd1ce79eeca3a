/*
 * Binds the vehicle component classes to string names in the given registry; scene files refer to
 * these strings, so renaming one breaks them.
 */
#include "platform/vehicle/VehicleTypes.h"

#include "platform/core/TypeBuilder.h"
#include "platform/vehicle/EngineSound.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace rc {

void registerVehicleTypes(TypeRegistry& registry) {
    registry.add<VehicleController>("VehicleController");
    registry.add<FollowCamera>("FollowCamera");
    registry.add<EngineSound>("EngineSound");
}

} // namespace rc
