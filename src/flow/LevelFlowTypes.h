// LevelFlowTypes: registers the level-flow component types for scene files.
#pragma once

namespace rc {
class TypeRegistry;
}

/// Adds "LevelManager", "GameManager", "levelMission", "ProgressBar",
/// "MissionUI" and "typeWritter".
void registerLevelFlowTypes(rc::TypeRegistry& registry);
