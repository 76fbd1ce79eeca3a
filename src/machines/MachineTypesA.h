// MachineTypesA: registers the machine components of the loader, the excavator,
// the front bucket loader and the pick-up and counting spots for scene files.
#pragma once

namespace rc {
class TypeRegistry;
}

/// Adds "craneControls", "frontLoader", "levelLoad", "PickObjects", "counter",
/// "crossPoint", "CollisionDetector" and "FrontLoader".
void registerMachineTypesA(rc::TypeRegistry& registry);
