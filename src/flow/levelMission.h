// levelMission: the mission bar the machine controllers push their progress to,
// and the stage set-up of the level.
//
// - first run: becomes `levelMission::instance` unless a live one is registered;
//   switches `levelObjectsOn` on and then `levelObjectsOff` off (in order);
//   activates `workingPalyer` and puts it at the world position and rotation of
//   `levelPos`; shows the object of `levelInstructionText`.
// - `UpdateMe(value)`: `value` in percent. The bar fills to value / 100 (kept
//   within 0..1); the label shows min(value, 100) rounded to the nearest whole
//   number, halves to even, followed by "%" ("12%" for 12.5, "100%" for 99.5).
//   A value that is not a number is refused with a logged error.
// It never completes a level itself.
// - `onLevelComplete`: the level's own events, run once by GameManager at the
//   level's first completion (e.g. a tipped load pouring out onto the spot).
// - `onStage`: the level's events for the start of its second phase, run once by
//   the first `UpdateMe` at or above `stagePercent` (when that is above 0), after
//   the bar shows the value (e.g. the crusher spilling what is to be picked up next).
//
// Scene contract (fields): "fillBar" (Image), "percentage" (Text), "healthBar"
// (object, shown by machine controllers), "levelInstructionText" (Text),
// "workingPalyer", "levelPos" (objects), "levelObjectsOn", "levelObjectsOff"
// (arrays of objects), "onLevelComplete", "onStage" (event lists, optional),
// "stagePercent" (float, optional). Bindable op:
// "UpdateMe" (float).
#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>
#include <vector>

namespace rc {
class Image;
class Object;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

class levelMission : public rc::Component {
  public:
    static rc::Handle<levelMission> instance;

    rc::Handle<rc::Image> fillBar;
    rc::Handle<rc::Text> percentage;
    rc::Handle<rc::Object> healthBar;
    rc::Handle<rc::Text> levelInstructionText;
    rc::Handle<rc::Object> workingPalyer;
    rc::Handle<rc::Object> levelPos;
    std::vector<rc::Handle<rc::Object>> levelObjectsOn;
    std::vector<rc::Handle<rc::Object>> levelObjectsOff;
    rc::EventList onLevelComplete;
    float stagePercent = 0.0f;
    rc::EventList onStage;

    void onFirstRun() override;

    void UpdateMe(float value);

    /// The label text for a progress `value` in percent ("40%").
    static std::string percentText(float value);

    static void describe(rc::TypeBuilder<levelMission>& t);

  private:
    bool stageReached_ = false;
};
