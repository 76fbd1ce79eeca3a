// MachineTypesB: registers the dumper truck, chain roller, drilling machine,
// road roller, water tank, water surface, trailer truck and touch driving
// controls for scene files.
#pragma once

namespace rc {
class TypeRegistry;
}

/// Adds "dumperTruck", "chainRoller", "drillingMachine", "roadRoller",
/// "waterTank", "waterMoving", "truckTrailer" and "MobileButtons".
void registerMachineTypesB(rc::TypeRegistry& registry);
