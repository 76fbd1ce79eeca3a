// counter: a stone-breaking spot. Every object tagged "RoadParts" that enters its
// trigger volume counts one percent of the task, with an effect and a sound.
//
// - trigger enter: a "RoadParts" object adds 1 to `count`, shows `particle` and
//   plays `stoneBreak` from the start. Then, on every entry whatever its tag:
//   with `count` at 100 or more the level completes (GameManager::instance
//   LevelComplete, again on every later entry), and the mission bar shows `count`
//   (levelMission::instance UpdateMe).
// - trigger exit: a "RoadParts" object leaving hides `particle` (even while
//   another stone is still inside).
// `count` starts at the scene's value and is never reset.
//
// Scene contract (fields): "count" (float, percent), "particle" (object),
// "stoneBreak" (AudioSource); a trigger collider on the same object.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {
class AudioSource;
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class counter : public rc::Component {
  public:
    static constexpr const char* kStoneTag = "RoadParts";
    static constexpr float kCompleteCount = 100.0f;

    float count = 0.0f;
    rc::Handle<rc::Object> particle;
    rc::Handle<rc::AudioSource> stoneBreak;

    void onTriggerEnter(const rc::Contact& contact) override;
    void onTriggerExit(const rc::Contact& contact) override;

    static void describe(rc::TypeBuilder<counter>& t);
};
