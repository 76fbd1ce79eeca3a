/// KeyboardDriving: the keyboard/gamepad input source. Reads the named input
/// axes of the runtime (which the window code feeds from keys and the gamepad):
///   "Vertical"   −1..1: up is throttle, down is brake (then reverse)
///   "Horizontal" −1..1: steering, right positive
///   "Handbrake"   0..1
///   "Boost"       0..1
/// Clutch and gear are left as they are.
///
/// One per runtime, a runtime service: `KeyboardDriving::install(runtime)`
/// makes it and sets it as the keyboard/gamepad source of ControlSettings.
#pragma once

#include "platform/vehicle/VehicleInput.h"

#include <memory>

namespace rc {

class Runtime;

class KeyboardDriving : public VehicleInputSource, public std::enable_shared_from_this<KeyboardDriving> {
  public:
    static constexpr const char* kVertical = "Vertical";
    static constexpr const char* kHorizontal = "Horizontal";
    static constexpr const char* kHandbrake = "Handbrake";
    static constexpr const char* kBoost = "Boost";

    explicit KeyboardDriving(Runtime& runtime) : runtime_(runtime) {}
    static KeyboardDriving& install(Runtime& runtime);

    bool readVehicleInput(const VehicleController& vehicle, VehicleInput& input) override;

  private:
    Runtime& runtime_;
};

} // namespace rc
