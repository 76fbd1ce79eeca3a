/*
 * Finds the runtime's driving settings, checks stored scheme numbers and keeps one weakly held
 * input source per mode.
 */
#include "platform/vehicle/ControlSettings.h"

#include "platform/core/Runtime.h"
#include "platform/vehicle/VehicleInput.h"

namespace rc {

ControlSettings& ControlSettings::of(Runtime& runtime) {
    return runtime.service<ControlSettings>();
}

MobileControlScheme ControlSettings::schemeFromNumber(int number) {
    // The bound 3 is the last enumerator and must follow the enum.
    return number >= 0 && number <= 3 ? MobileControlScheme(number) : MobileControlScheme::TouchButtons;
}

void ControlSettings::setInputSource(InputMode mode, std::weak_ptr<VehicleInputSource> source) {
    sources_[mode == InputMode::Mobile ? 0 : 1] = std::move(source);
}

std::shared_ptr<VehicleInputSource> ControlSettings::inputSource(InputMode mode) const {
    // lock() makes the caller a shared owner, so the source stays alive during use.
    return sources_[mode == InputMode::Mobile ? 0 : 1].lock();
}

} // namespace rc
