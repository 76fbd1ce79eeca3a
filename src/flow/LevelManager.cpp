/*
 * Turns the saved level number into one active level root. onFirstRun settles the number,
 * correcting it in Preferences when it is out of range, and levelRoot maps it to an object both
 * here and for GameManager when a level ends. Ok reads the saved number, so it relies on that
 * correction having been made first.
 */
#include "flow/LevelManager.h"

#include "flow/LevelFlowHooks.h"
#include "flow/Preferences.h"
#include "flow/RequiredRef.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <string>

rc::Handle<LevelManager> LevelManager::instance;

void LevelManager::onCreate() {
    if (rc::Object* env = requiredRef(envirnment, *this, "envirnment")) env->setActive(true);
}

void LevelManager::onFirstRun() {
    instance = handleAs<LevelManager>();
    Preferences& prefs = Preferences::Instance();
    if (testLevel) {
        currentLevel = testLevelNum;
        // Saved as well, because the rest of the flow reads the level from Preferences and would
        // otherwise act on a different level from the one opened.
        prefs.Level(testLevelNum);
    } else {
        currentLevel = prefs.Level();
    }

    const int count = static_cast<int>(Levels.size());
    // Has to return before the clamp below, whose bounds 1 and 0 would be invalid for an empty
    // list.
    if (count == 0) {
        rc::logError("LevelManager on " + object().path() + ": \"Levels\" is empty; no level can open");
        return;
    }
    if (currentLevel < 1 || currentLevel > count) {
        // With 10 levels, a saved 12 opens level 10 and a saved 0 opens level 1.
        const int nearest = std::clamp(currentLevel, 1, count);
        rc::logWarning("LevelManager: level " + std::to_string(currentLevel) + " is outside 1.." +
                       std::to_string(count) + "; opening level " + std::to_string(nearest));
        currentLevel = nearest;
        prefs.Level(nearest); // later steps index the level list and texts with the saved number
    }

    if (rc::Object* root = levelRoot(currentLevel)) root->setActive(true);
    if (rc::Text* label = requiredRef(levelNumber, *this, "levelNumber"))
        label->setText(std::to_string(prefs.Level()));
}

rc::Object* LevelManager::levelRoot(int level) const {
    if (level < 1 || level > static_cast<int>(Levels.size())) {
        rc::logError("LevelManager: no level " + std::to_string(level) + " in \"Levels\" (" +
                     std::to_string(Levels.size()) + " levels)");
        return nullptr;
    }
    // Level 3 is entry 2; the error below names the entry index, not the level number.
    rc::Object* root = Levels[static_cast<size_t>(level - 1)].get();
    if (!root) rc::logError("LevelManager: \"Levels\" entry " + std::to_string(level - 1) + " is not set");
    return root;
}

void LevelManager::Ok() {
    const int level = Preferences::Instance().Level();
    if (level < 1 || level > 3) return;
    if (rc::Object* panel = requiredRef(instructionPanel, *this, "instructionPanel")) panel->setActive(false);
    // Runs after the panel is hidden, so a missing or unsuccessful hook cannot leave the
    // instructions on screen.
    if (level == 3) LevelFlowHooks::of(runtime()).releaseTrailer("LevelManager.Ok");
}

void LevelManager::describe(rc::TypeBuilder<LevelManager>& t) {
    t.field("envirnment", &LevelManager::envirnment);
    t.field("Levels", &LevelManager::Levels);
    t.field("currentLevel", &LevelManager::currentLevel);
    t.field("levelNumber", &LevelManager::levelNumber);
    t.field("instructionPanel", &LevelManager::instructionPanel);
    t.field("testLevel", &LevelManager::testLevel);
    t.field("testLevelNum", &LevelManager::testLevelNum);
    t.op("Ok", &LevelManager::Ok);
}
