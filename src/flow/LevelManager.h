// LevelManager: opens the one level of the gameplay scene whose number is saved,
// shows the level number, and closes the instruction panel of the first levels.
//
// - created: activates `envirnment`.
// - first run: becomes `LevelManager::instance` (always, replacing an earlier
//   one); picks the level (`testLevelNum` in test mode, which is also saved, else
//   the saved `Level`), activates its root in `Levels` and shows its number.
//   A level number outside 1..`Levels` size opens the nearest valid level, saves
//   that number and logs a warning.
// - `Ok()` (instruction panel button): levels 1 and 2 hide `instructionPanel`;
//   level 3 also releases the trailer truck (through LevelFlowHooks); other
//   levels: nothing.
//
// Scene contract (fields): "envirnment" (object), "Levels" (array of level root
// objects, all inactive as authored; entry i is level i + 1), "levelNumber"
// (Text), "instructionPanel" (object), "testLevel" (bool), "testLevelNum" (int).
// Bindable op: "Ok".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace rc {
class Object;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

class LevelManager : public rc::Component {
  public:
    static rc::Handle<LevelManager> instance;

    rc::Handle<rc::Object> envirnment;
    std::vector<rc::Handle<rc::Object>> Levels;
    int currentLevel = 0;
    rc::Handle<rc::Text> levelNumber;
    rc::Handle<rc::Object> instructionPanel;
    bool testLevel = false;
    int testLevelNum = 1;

    void onCreate() override;
    void onFirstRun() override;

    void Ok();

    /// The root of level `level` (1-based), or nullptr (logged error) when outside `Levels`.
    rc::Object* levelRoot(int level) const;

    static void describe(rc::TypeBuilder<LevelManager>& t);
};
