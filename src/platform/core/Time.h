/// Time: the clocks of the frame loop.
///
/// All values are seconds. Game time advances by real frame time × `timeScale`;
/// real (unscaled) time by the real frame time alone. Headless runs feed a fixed
/// frame time, so both clocks are virtual and runs are deterministic.
/// Owned by the Runtime; read it anywhere, change it only through `setTimeScale`.
#pragma once

#include <cstdint>

namespace rc {

struct Time {
    double time = 0.0;           ///< game seconds since the run started (sum of scaled frame times)
    double unscaledTime = 0.0;   ///< real seconds since the run started
    float deltaTime = 0.0f;      ///< game seconds of the current frame
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;      ///< 0 stops game time, physics steps, game waits and tweens
    float fixedDeltaTime = 0.02f; ///< length of one physics step, game seconds
    double fixedTime = 0.0;      ///< game time of the last physics step
    int maxStepsPerFrame = 5;    ///< physics steps owed beyond this are dropped
    int64_t frameCount = 0;      ///< frames started so far (the first frame is 1)
};

} // namespace rc
