/*
 * Ties the front-end component classes to the type names that scene files use. A new component of
 * this group needs its header included here and its own add line. The quoted names are data keys,
 * so changing one breaks scenes that still use the old name.
 */
#include "flow/FrontEndTypes.h"
#include "flow/ControlTuning.h"

#include "flow/ClickManager.h"
#include "flow/LevelSelection.h"
#include "flow/LoadingScreen.h"
#include "flow/MainMenuUI.h"
#include "flow/ModeSelection.h"
#include "flow/PersistentObject.h"
#include "flow/SceneLoad.h"
#include "flow/Settings.h"
#include "flow/SplashScene.h"
#include "platform/core/TypeBuilder.h"

void registerFrontEndTypes(rc::TypeRegistry& registry) {
    registry.add<SplashScene>("SplashScene");
    registry.add<SceneLoad>("SceneLoad");
    registry.add<PersistentObject>("PersistentObject");
    registry.add<ClickManager>("ClickManager");
    registry.add<MainMenuUI>("MainMenuUI");
    registry.add<ModeSelection>("ModeSelection");
    registry.add<LevelSelection>("LevelSelection");
    registry.add<LoadingScreen>("LoadingScreen");
    registry.add<Settings>("Settings");
    registry.add<ControlTuning>("ControlTuning");
}
