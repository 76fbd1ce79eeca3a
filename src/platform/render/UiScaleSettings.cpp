/*
 * Finds the runtime's shared scale settings and guards writes to the scale.
 */
#include "platform/render/UiScaleSettings.h"

#include "platform/core/Runtime.h"

#include <algorithm>
#include <cmath>

namespace rc {

UiScaleSettings& UiScaleSettings::of(Runtime& runtime) {
    return runtime.service<UiScaleSettings>();
}

void UiScaleSettings::setUiScale(float scale) {
    // Needed before the clamp, which would pass NaN through.
    if (!std::isfinite(scale)) return;
    uiScale_ = std::clamp(scale, kMinScale, kMaxScale);
}

} // namespace rc
