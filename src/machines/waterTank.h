// waterTank: the water tank truck — shows its spray controls when it first runs,
// shows `exhaust` exactly while the throttle input of the vehicle on `player` is
// not 0 (every physics step), and turns the spray on and off from its buttons.
//
// Scene contract (fields): "player" (with the VehicleController),
// "waterTankControls", "exhaust", "water" (objects).
// Bindable ops: "waterFlowStart", "waterFlowStop".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class waterTank : public rc::Component {
  public:
    rc::Handle<rc::Object> player;
    rc::Handle<rc::Object> waterTankControls;
    rc::Handle<rc::Object> exhaust;
    rc::Handle<rc::Object> water;

    void onFirstRun() override;
    void fixedUpdate() override;

    void waterFlowStart();
    void waterFlowStop();

    static void describe(rc::TypeBuilder<waterTank>& t);

  private:
    bool throttleReported_ = false;
    bool exhaustReported_ = false;
};
