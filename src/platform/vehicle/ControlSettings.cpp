#include "platform/vehicle/ControlSettings.h"

#include "platform/core/Runtime.h"

namespace rc {

ControlSettings& ControlSettings::of(Runtime& runtime) { return runtime.service<ControlSettings>(); }

} // namespace rc
