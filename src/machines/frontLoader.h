// frontLoader: the loader machine — its lifting arm (`frintBladeArm`) with the
// tilting blade, and the cargo task: scoop stones in loads of 25, tip each load
// into the dumper trolley; 100 stones complete the level (scooped, or with
// `completeOnDelivery` the fourth load in the trolley).
//
// Arm and blade (the four on-screen buttons):
// - `ArmUp()`: arm to (`armUpAngle`, 0, 0) over 1 s.
// - `ArmDown()`: with the blade tipped (`bladeFullDown`) the blade first returns
//   to (0, 0, 0) over 1 s and then the arm goes to (`armDownAngle`, 0, 0) over
//   1 s; otherwise the arm goes down at once. `bladeFullDown` stays as it is.
// - `BladeUp()`: blade to (`bladeUpAngle`, 0, 0) over 1 s; pick mode off; the
//   per-step update (exhaust) stops; the blade's mesh collider turns solid.
// - `BladeDown()`: arm down: blade to (`bladeDownAngle`, 0, 0) over 1 s, pick mode
//   on unless a load is held, per-step update back on, blade collider a trigger.
//   Arm up: the blade tips to (`bladeDownAngle2`, 0, 0) over 1 s (`bladeFullDown`).
// Rotations are tweens of the local rotation (shortest way, default easing).
//
// Cargo (trigger enter on the loader; two checks on every contact):
// - a "RoadParts" stone (needs `blade`): in pick mode it is taken (switched off,
//   `count` and `TotalCount` + 1, the mission bar shown); while `count` is below
//   the length of `stone`, `stone[count]` and `roadParts` are shown; at a `count`
//   of exactly 25 the blade rises (1 s) and then the arm (2 s) by themselves;
//   without `completeOnDelivery`, with `TotalCount` at 100 or more the level
//   completes; the mission bar shows the progress (below).
// - the "DumperTrolly" with the arm up and a load: "TotalCount==25" is logged, the
//   loader's own body is frozen and the driving controls hidden; with the blade
//   tipped the unloading starts: the animation player on `player` is enabled and
//   plays "UnLoadingItems", and at a `TotalCount` of 25, 50, 75 or 100 the routine
//   Drop1st..Drop4th shows that load's two sets of levelLoad after 1 s and 2 s.
// - progress, in percent: `TotalCount`; with `completeOnDelivery`
//   (`TotalCount` + `Delivered`) / 2: each stone counts half when scooped and
//   half when its load lands in the trolley.
// - `unloadItems()` (bound in the scene to the end of "UnLoadingItems") ends the
//   unloading: load cleared, its stone models hidden (they come back one by one
//   with the next load), blade up, "LoadingItems" played, `player` released,
//   driving controls shown. When it ends an unloading that tipped a load, the load
//   counts as delivered (`Delivered` + 25); with `completeOnDelivery` the bar
//   shows the progress and, with `Delivered` at 100 or more, the level completes.
// Every physics step while enabled, the exhaust (`silencerParticles`) follows the
// throttle of the vehicle controller on `player`.
//
// Scene contract (fields): "player", "frintBladeArm", "blade" (with a
// MeshCollider), "controlBtns", "roadParts", the four "...Btn" (objects); the
// five angles (floats, degrees); "silencerParticles", "stone" (arrays of
// objects). The object carrying this component has the Rigidbody frozen at the
// trolley. Bindable ops: "ArmUp", "ArmDown", "BladeUp", "BladeDown", "unloadItems".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class levelLoad;

class frontLoader : public rc::Component {
  public:
    static constexpr const char* kStoneTag = "RoadParts";
    static constexpr const char* kTrolleyTag = "DumperTrolly";
    static constexpr const char* kUnloadState = "UnLoadingItems";
    static constexpr const char* kLoadState = "LoadingItems";
    static constexpr float kLoadSize = 25.0f;
    static constexpr float kCompleteCount = 100.0f;
    static constexpr float kJointSeconds = 1.0f;   ///< every button move and the automatic blade raise
    static constexpr float kAutoArmSeconds = 2.0f; ///< the automatic arm raise after a full load

    rc::Handle<rc::Object> player;
    rc::Handle<rc::Object> frintBladeArm;
    rc::Handle<rc::Object> blade;
    rc::Handle<rc::Object> controlBtns;
    float armUpAngle = 0.0f;
    float armDownAngle = 0.0f;
    float bladeUpAngle = 0.0f;
    float bladeDownAngle = 0.0f;
    float bladeDownAngle2 = 0.0f;
    std::vector<rc::Handle<rc::Object>> silencerParticles;
    rc::Handle<rc::Object> armUpBtn;
    rc::Handle<rc::Object> armDownBtn;
    rc::Handle<rc::Object> bladeUpBtn;
    rc::Handle<rc::Object> bladeDownBtn;
    bool armUp = false;
    bool armDown = false;
    bool bladeUp = false;
    bool bladeDown = false;
    bool pickMode = false;
    bool unPickMode = false;
    bool bladeFullDown = false;
    bool drop = false;
    bool load = false;
    bool unload = false;
    std::vector<rc::Handle<rc::Object>> stone;
    rc::Handle<rc::Object> roadParts;
    float count = 0.0f;
    float TotalCount = 0.0f;
    float Delivered = 0.0f; ///< stones of the loads tipped into the trolley
    /// The level completes with the fourth load in the trolley, not the 100th stone scooped.
    bool completeOnDelivery = false;

    void onFirstRun() override;
    void fixedUpdate() override;
    void onTriggerEnter(const rc::Contact& contact) override;

    void ArmUp();
    void ArmDown();
    void BladeUp();
    void BladeDown();
    void unloadItems();

    static void describe(rc::TypeBuilder<frontLoader>& t);

  private:
    void onStone(rc::Object& stoneObject);
    /// The task done so far, in percent (see the header).
    float progress() const;
    void onTrolley();
    /// The automatic raise after a full load: the blade (1 s), then the arm (2 s).
    void raiseFullLoad();
    void onFullLoadBladeRaised();
    void showStoneModel();
    void setBladeTrigger(bool trigger);
    void rotateArm(float angle, float seconds);
    rc::Routine Drop1st();
    rc::Routine Drop2nd();
    rc::Routine Drop3rd();
    rc::Routine Drop4th();
    /// The shared steps of the four drop routines: `first` after 1 s, `second` after 2 s.
    rc::Routine dropSets(void (levelLoad::*first)(), void (levelLoad::*second)());

    bool throttleReported_ = false;
};
