/// Easing curves for tweens: map linear progress t in [0, 1] to eased progress.
/// `OutQuad` is the default of every tween.
#pragma once

#include <string_view>

namespace rc {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    OutBounce, OutElastic,
};

float applyEase(Ease ease, float t);
/// "Linear", "OutQuad", ... ; false when the name is unknown.
bool easeFromName(std::string_view name, Ease& out);

} // namespace rc
