/// ControlSettings: how the player drives, for the whole run.
///
/// One per runtime (`ControlSettings::of(runtime)`, a runtime service): the
/// global input mode (mobile on-screen controls, or keyboard/gamepad), the mobile
/// control scheme the on-screen driving controls follow, and the tilt
/// sensitivity. The settings panel sets the scheme; the touch controls read it.
/// Survives scene loads (it belongs to the runtime, not to a scene).
///
/// Input sources: one per input mode (`setInputSource`). The player vehicle
/// reads the source of the current mode every physics step. Sources are held
/// weakly: a source that is destroyed (a scene's touch controls) simply stops
/// being asked. In keyboard/gamepad mode with no source set, the vehicle
/// installs `KeyboardDriving` (the named input axes) itself.
#pragma once

#include <memory>

namespace rc {

class Runtime;
class VehicleInputSource;

enum class InputMode { Mobile, KeyboardGamepad };

/// The numbers are the stored values of the "Controller" setting.
enum class MobileControlScheme { TouchButtons = 0, SteeringWheel = 1, Tilt = 2, Joystick = 3 };

class ControlSettings {
  public:
    explicit ControlSettings(Runtime&) {}
    static ControlSettings& of(Runtime& runtime);

    InputMode inputMode = InputMode::Mobile;
    MobileControlScheme mobileScheme = MobileControlScheme::TouchButtons;
    float tiltSensitivity = 1.0f; ///< multiplier on the accelerometer's x (g) before it becomes steering
    float steerSensitivity =
        1.0f; ///< the player's steering setting: multiplier on the on-screen steering (0.5..2)
    float tiltDeadZoneDegrees =
        0.0f; ///< the player's setting: tilts within this many degrees of level steer nothing

    /// A stored scheme number; anything outside 0..3 is touch buttons.
    static MobileControlScheme schemeFromNumber(int number);

    void setInputSource(InputMode mode, std::weak_ptr<VehicleInputSource> source);
    /// The source of `mode`, or nullptr when none is set or it is gone.
    std::shared_ptr<VehicleInputSource> inputSource(InputMode mode) const;
    std::shared_ptr<VehicleInputSource> activeInputSource() const { return inputSource(inputMode); }

  private:
    std::weak_ptr<VehicleInputSource> sources_[2];
};

} // namespace rc
