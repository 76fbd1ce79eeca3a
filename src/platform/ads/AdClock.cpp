/*
 * Adds checked amounts to the clock's offset.
 */
#include "platform/ads/AdClock.h"

#include "platform/core/Log.h"

#include <cmath>
#include <string>

namespace rc::ads {

void AdClock::advance(double seconds) {
    // NaN compares false with 0, so the finite test must catch it.
    if (!std::isfinite(seconds) || seconds < 0.0) {
        logWarning("AdClock: cannot move the clock by " + std::to_string(seconds) +
                   " s; it only goes forward");
        return;
    }
    offset_ += seconds;
}

} // namespace rc::ads
