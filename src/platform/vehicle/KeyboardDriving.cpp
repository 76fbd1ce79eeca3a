/*
 * Copies the runtime's named axes into vehicle controls, clamping each to its range.
 */
#include "platform/vehicle/KeyboardDriving.h"

#include "platform/core/Runtime.h"
#include "platform/vehicle/ControlSettings.h"

#include <algorithm>

namespace rc {

KeyboardDriving& KeyboardDriving::install(Runtime& runtime) {
    KeyboardDriving& source = runtime.service<KeyboardDriving>();
    // Registers a weak pointer, so the settings do not keep this service alive.
    ControlSettings::of(runtime).setInputSource(InputMode::KeyboardGamepad, source.weak_from_this());
    return source;
}

bool KeyboardDriving::readVehicleInput(const VehicleController&, VehicleInput& input) {
    const InputAxes& axes = runtime_.input();
    const float vertical = std::clamp(axes.get(kVertical), -1.0f, 1.0f);
    // One signed axis serves two pedals: −0.4 gives throttle 0 and brake 0.4.
    input.throttle = std::max(vertical, 0.0f);
    input.brake = std::max(-vertical, 0.0f);
    input.steer = std::clamp(axes.get(kHorizontal), -1.0f, 1.0f);
    input.handbrake = std::clamp(axes.get(kHandbrake), 0.0f, 1.0f);
    input.boost = std::clamp(axes.get(kBoost), 0.0f, 1.0f);
    return true;
}

} // namespace rc
