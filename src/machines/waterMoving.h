// waterMoving: a scrolling water surface, and a hazard while it is tagged "Water".
//
// - every frame: the "_MainTex" offset of its own mesh renderer is (0, t × speed),
//   t the game time since the run began (computed from the clock, not summed).
// - trigger enter: while its own tag is "Water", an object tagged "Player"
//   entering it fails the level (GameManager::instance GameOver) and the surface
//   retags itself "Untagged", so it fires once; any other contact does nothing.
//
// Scene contract: "speed" (float, texture heights per game second); a
// MeshRenderer and a trigger collider on the same object.
#pragma once

#include "platform/core/Component.h"

namespace rc {
template <class T> class TypeBuilder;
}

class waterMoving : public rc::Component {
  public:
    static constexpr const char* kHazardTag = "Water";
    static constexpr const char* kPlayerTag = "Player";
    static constexpr const char* kDisarmedTag = "Untagged";

    float speed = 0.0f;

    void update() override;
    void onTriggerEnter(const rc::Contact& contact) override;

    static void describe(rc::TypeBuilder<waterMoving>& t);

  private:
    bool surfaceReported_ = false;
};
