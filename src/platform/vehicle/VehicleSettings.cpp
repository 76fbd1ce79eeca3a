/*
 * Builds the fallback wheels in a fixed order, front left, front right, rear left, rear right,
 * with drive on all four.
 */
#include "platform/vehicle/VehicleSettings.h"

namespace rc {

std::vector<WheelSettings> defaultWheels() {
    std::vector<WheelSettings> wheels;
    for (int i = 0; i < 4; ++i) {
        WheelSettings w;
        const bool front = i < 2;
        w.position = {i % 2 ? 0.9f : -0.9f, 0.0f, front ? 1.4f : -1.4f};
        w.radius = 0.4f;
        w.steer = front;
        w.drive = true;
        w.handbrake = !front;
        wheels.push_back(w);
    }
    return wheels;
}

} // namespace rc
