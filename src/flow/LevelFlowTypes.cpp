/*
 * Ties the level-flow component classes to the type names that scene files use. The quoted names
 * are data keys and must match the scenes exactly, including the lower-case and unusual spellings.
 */
#include "flow/LevelFlowTypes.h"

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/LevelResult.h"
#include "flow/MissionUI.h"
#include "flow/ProgressBar.h"
#include "flow/levelMission.h"
#include "flow/typeWritter.h"
#include "platform/core/TypeBuilder.h"

void registerLevelFlowTypes(rc::TypeRegistry& registry) {
    registry.add<LevelManager>("LevelManager");
    registry.add<GameManager>("GameManager");
    registry.add<levelMission>("levelMission");
    registry.add<ProgressBar>("ProgressBar");
    registry.add<MissionUI>("MissionUI");
    registry.add<typeWritter>("typeWritter");
    registry.add<LevelResult>("LevelResult");
}
