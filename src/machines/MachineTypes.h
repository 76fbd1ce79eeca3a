// MachineTypes: every machine component, the on-screen driving controls and the
// editor-made animations they use, registered for scene files in one call.
#pragma once

namespace rc {
class TypeRegistry;
class Runtime;
} // namespace rc

void registerMachineTypes(rc::TypeRegistry& registry);

/// Connects the level flow's pause and resume to the machines of `runtime`:
/// they freeze and release the active player vehicle's body.
void installMachineFlowHooks(rc::Runtime& runtime);
