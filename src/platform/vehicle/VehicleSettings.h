/// VehicleSettings: the tuning of a drivable machine (content data; the
/// running controller keeps only state). Units in the comments.
///
/// Axes are the vehicle object's own: X right, Y up, Z forward. Wheel positions
/// are metres in those axes, without the object's scale.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

struct WheelSettings {
    glm::vec3 position{0.0f}; ///< suspension mount on the chassis; the wheel hangs below it, m
    float radius = 0.4f;      ///< m
    bool steer = false;       ///< turns with the steering (wheeled machines)
    bool drive = true;        ///< gets engine force
    bool handbrake = false;   ///< held by the handbrake
    std::string visual;       ///< path of a child object posed as this wheel each frame ("": none)
};

struct VehicleSettings {
    float mass = 1500.0f;                      ///< kg, the whole machine
    glm::vec3 centerOfMass{0.0f, -0.3f, 0.0f}; ///< m, object axes; low keeps it upright
    float engineForce = 9000.0f;               ///< N at full throttle, shared by the driven wheels
    float reverseForceScale = 0.5f;            ///< share of engineForce when driving backwards
    float reverseSpeedScale = 0.5f;            ///< share of the top speed the engine drives backwards to
    float brakeForce = 4000.0f;                ///< N per wheel at full brake
    float handbrakeForce = 8000.0f;            ///< N per handbrake wheel
    float rollingResistance = 60.0f;           ///< N per wheel while coasting
    float boostForceScale = 1.6f;              ///< engine force × this at full boost (with hasBoost)
    float maxSteerDegrees = 32.0f;             ///< wheel angle at full steer, degrees
    float steerSpeedDegrees = 160.0f;          ///< how fast the wheels turn, degrees per second
    float trackTurnDegrees = 50.0f;     ///< tracked machines: turn rate at full steer, degrees per second
    float suspensionRestLength = 0.35f; ///< m
    float suspensionTravel = 0.25f;     ///< m each way from rest
    float suspensionStiffness = 30.0f;  ///< 1/s²: spring force per metre of compression per kg, per wheel
    float suspensionCompressionDamping = 4.0f; ///< 1/s, per wheel
    float suspensionReboundDamping = 5.0f;     ///< 1/s, per wheel
    float tyreGrip = 1.4f;                     ///< friction coefficient of tyres or tracks on the ground
    float rollInfluence = 0.1f;        ///< 0: side forces at the axle height (no roll) .. 1: at the ground
    std::vector<WheelSettings> wheels; ///< empty: four wheels of a 2 × 4 m machine
};

/// The four wheels used when none are given: front ones steer, rear ones
/// drive and hold the handbrake.
std::vector<WheelSettings> defaultWheels();

} // namespace rc
