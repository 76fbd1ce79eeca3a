// truckTrailer: the truck with a trailer — camera framing, held still until the
// level's instructions are confirmed, level completion at the stop zone.
//
// - first run: becomes `truckTrailer::instance`; installs the level flow's
//   trailer release (LevelFlowHooks: the instruction panel's Ok in level 3 frees
//   the body of the registered truck's `player`); the vehicle camera on
//   `followCamera` gets `Distance` / `Height`; the level's instruction panel
//   shows; the body of `player` is frozen.
// - trigger enter by an object named "StayArea" tagged "StayAreaL3": the zone is
//   switched off, this body frozen, the level completed.
//
// Scene contract (fields): "player" (with the body), "followCamera" (objects),
// "Distance", "Height" (floats).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {
class Object;
class Runtime;
template <class T> class TypeBuilder;
} // namespace rc

class truckTrailer : public rc::Component {
  public:
    static constexpr const char* kStayAreaTag = "StayAreaL3";

    static rc::Handle<truckTrailer> instance;

    rc::Handle<rc::Object> player;
    rc::Handle<rc::Object> followCamera;
    float Distance = 0.0f;
    float Height = 0.0f;

    void onFirstRun() override;
    void onTriggerEnter(const rc::Contact& contact) override;

    /// The level flow's release of the registered truck: frees the body of its
    /// `player`. False when no truck is registered.
    static bool releaseRegistered();
    /// Puts `releaseRegistered` into the level flow's hooks of `runtime`.
    static void installReleaseHook(rc::Runtime& runtime);

    static void describe(rc::TypeBuilder<truckTrailer>& t);
};
