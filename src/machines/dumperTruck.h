// dumperTruck: the dumper truck's task controller — camera framing, exhaust,
// the tipping body and its tail door, the stop zone, and the set-ups of level 5
// and of the unloading level 6.
//
// - first run: the vehicle camera on `followCamera` gets `Distance` / `Height`;
//   then `startDelay`: after 0.01 s, level 5 shows `fracturedObjectL4`; level 6
//   shows `boxColliderOn`, `fracturedObjectL6`, `dumperControls`, `unloadCamera`
//   and 0.1 s later switches `followCamera` off and sets `unloadingCam`.
// - every physics step: `exhaust` is shown exactly while the throttle input of
//   the vehicle on `player` is not 0.
// - `DumperUp()`: in unloading mode starts a `delayLevel6` run; the body turns to
//   (`trailerAngle`, 0, 0) over 2 s, then the door to (`trailerDoorAngle`, 0, 0)
//   over 1 s. `DumperDown()`: door to 0 over 1 s, then the body over 2 s.
// - `delayLevel6`: after 0.1 s the animation player on `unloadCamera` is enabled;
//   5 s later each piece of `ObjectL6` in order gets a body of 0.5 kg (one that
//   has a body keeps it), 0.1 s apart.
// - trigger enter by an object named "StayArea" tagged "StayAreaL5" (the raised
//   body's sensor over the tipping spot): the zone is switched off and the truck's
//   body frozen; then `onTipped` runs (the load pouring out onto the spot, which
//   completes the level once it has landed), or, when it is empty, the level is
//   completed at once.
// Waits and tweens run in game time.
//
// Scene contract (fields): "followCamera", "unloadCamera" (with an
// AnimationPlayer), "player" (with the VehicleController), "dumperControls",
// "exhaust", "dumperTrailer", "dumperDoor", "fracturedObjectL4",
// "fracturedObjectL6", "boxColliderOn" (objects), "Distance", "Height",
// "trailerAngle", "trailerDoorAngle" (floats), "ObjectL6" (array of objects),
// "onTipped" (event list, optional).
// Bindable ops: "DumperUp", "DumperDown".
#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <functional>
#include <vector>

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class dumperTruck : public rc::Component {
  public:
    static constexpr const char* kStayAreaTag = "StayAreaL5";
    static constexpr float kPieceMass = 0.5f;    ///< kg
    static constexpr float kRaiseSeconds = 2.0f; ///< tipping body
    static constexpr float kDoorSeconds = 1.0f;

    rc::Handle<rc::Object> followCamera;
    float Distance = 0.0f;
    float Height = 0.0f;
    rc::Handle<rc::Object> unloadCamera;
    rc::Handle<rc::Object> player;
    rc::Handle<rc::Object> dumperControls;
    rc::Handle<rc::Object> exhaust;
    rc::Handle<rc::Object> dumperTrailer;
    rc::Handle<rc::Object> dumperDoor;
    float trailerAngle = 0.0f;
    float trailerDoorAngle = 0.0f;
    rc::Handle<rc::Object> fracturedObjectL4;
    rc::Handle<rc::Object> fracturedObjectL6;
    std::vector<rc::Handle<rc::Object>> ObjectL6;
    rc::Handle<rc::Object> boxColliderOn;
    bool unloadingCam = false;
    rc::EventList onTipped;

    void onFirstRun() override;
    void fixedUpdate() override;
    void onTriggerEnter(const rc::Contact& contact) override;

    void DumperUp();
    void DumperDown();

    static void describe(rc::TypeBuilder<dumperTruck>& t);

  private:
    rc::Routine startDelay();
    rc::Routine delayLevel6();
    /// Tweens the local rotation of `pivot` to (angleX, 0, 0), then runs `then`.
    void turn(const rc::Handle<rc::Object>& pivot, const char* field, float angleX, float seconds,
              std::function<void()> then);
    bool exhaustReported_ = false;
    bool throttleReported_ = false;
};
