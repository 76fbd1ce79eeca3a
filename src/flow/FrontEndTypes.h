// Registration of the front-end and settings component types for scene files.
#pragma once

namespace rc {
class TypeRegistry;
}

/// Adds SplashScene, SceneLoad, PersistentObject, ClickManager, MainMenuUI,
/// ModeSelection, LevelSelection, LoadingScreen and Settings.
void registerFrontEndTypes(rc::TypeRegistry& registry);
