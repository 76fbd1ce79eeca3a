// crossPoint: a crossing point. Every object tagged "RoadParts" that enters its
// trigger volume is taken away, counts two percent of the task and reveals one
// more piece of a fractured stock.
//
// - trigger enter: a "RoadParts" object is switched off; `count` rises by 1 and
//   then by 1 again; while `count` is below the length of `fracturedStock` the
//   entry at `count` (rounded to the nearest whole number) is switched on. Then,
//   on every entry whatever its tag: with `count` at 100 or more the level
//   completes (GameManager::instance LevelComplete, again on every later entry),
//   and the mission bar shows `count` (levelMission::instance UpdateMe).
// A rounded index outside `fracturedStock` (from a fractional starting count) is
// skipped with a logged error.
//
// Scene contract (fields): "count" (float, percent), "fracturedStock" (array of
// objects); a trigger collider on the same object.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class crossPoint : public rc::Component {
  public:
    static constexpr const char* kStoneTag = "RoadParts";
    static constexpr float kCompleteCount = 100.0f;

    float count = 0.0f;
    std::vector<rc::Handle<rc::Object>> fracturedStock;

    void onTriggerEnter(const rc::Contact& contact) override;

    static void describe(rc::TypeBuilder<crossPoint>& t);
};
