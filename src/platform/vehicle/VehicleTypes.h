/// Registers the vehicle component types with the scene-file registry:
/// "VehicleController", "FollowCamera", "EngineSound".
#pragma once

namespace rc {

class TypeRegistry;

void registerVehicleTypes(TypeRegistry& registry);

} // namespace rc
