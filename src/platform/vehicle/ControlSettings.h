/// ControlSettings: how the player drives, for the whole run.
///
/// One per runtime (`ControlSettings::of(runtime)`, a runtime service): the
/// global input mode (mobile on-screen controls, or keyboard/gamepad), the mobile
/// control scheme the on-screen driving controls follow, and the tilt
/// sensitivity. The settings panel sets the scheme; the touch controls read it.
/// Survives scene loads (it belongs to the runtime, not to a scene).
#pragma once

namespace rc {

class Runtime;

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
};

} // namespace rc
