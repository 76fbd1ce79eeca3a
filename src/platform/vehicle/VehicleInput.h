/// VehicleInput: the driving input record a vehicle controller drives with,
/// and VehicleInputSource, whatever fills it (the touch driving controls, the
/// keyboard and gamepad, a script, the autopilot).
///
/// Each physics step, before it drives, the player vehicle asks the active
/// source of `ControlSettings` (the one registered for the current input mode)
/// to fill its record. With no source, the record keeps what was written into
/// it (`VehicleController::input()`), so tests and scripts can drive directly.
#pragma once

namespace rc {

class VehicleController;

struct VehicleInput {
    float throttle = 0.0f;  ///< 0..1 forward drive (more is taken as 1; negative drives backwards)
    float brake = 0.0f;     ///< 0..1; at a standstill or rolling back it drives backwards
    float steer = 0.0f;     ///< −1 full left .. +1 full right
    float clutch = 0.0f;    ///< 0..1; kept for sources, the controller's gearbox is automatic
    float handbrake = 0.0f; ///< 0..1
    float boost = 0.0f;     ///< 0..1; used by vehicles that have a boost
    int gear = 0;           ///< kept for sources, the controller's gearbox is automatic
};

class VehicleInputSource {
  public:
    virtual ~VehicleInputSource() = default;
    /// Writes this moment's input for `vehicle` into `input`. Returns false to
    /// leave the record as it is (e.g. nothing to drive yet).
    virtual bool readVehicleInput(const VehicleController& vehicle, VehicleInput& input) = 0;
};

} // namespace rc
