/// KeyBindings: the one table of keyboard and gamepad mappings.
///
/// Each row is an action: the keys and gamepad controls that trigger it, the
/// named input axis it drives (with the value it adds while held) or, for
/// command actions, no axis. The input router reads this table; the README and
/// the in-game help panel list it (`helpText`, or the rows themselves).
///
/// On-screen controls name the action they stand for with a `KeyHint`
/// component (`keyBinding` = the action name), so a key shows its control pressed.
///
/// Actions and defaults:
///   Gas, Brake, Left, Right       "Vertical" ±1, "Horizontal" ±1 (W/S/A/D, arrows; left stick, triggers)
///   Handbrake, Boost              "Handbrake" 1, "Boost" 1 (Space; Shift)
///   BodyLeft/BodyRight            "execBody" -1/+1 (Q/E)
///   BoomUp/BoomDown               "execLBow" +1/-1 (R/F)
///   ArmUp/ArmDown                 "execArm" +1/-1 (T/G)
///   BucketUp/BucketDown           "execHand" +1/-1 (Y/H)
///   (the gamepad works the excavator as two levers, D-pad and right stick, through
///   the lever pattern the player chose: see machines/ExcavatorControls.h)
///   Work                          command: clicks the control hinted "Work" (Enter)
///   Camera                        command: clicks the control hinted "Camera" (C; gamepad Y)
///   Gear                          command: clicks the control hinted "Gear" (X; left bumper)
///   Recover                       command: clicks the control hinted "Recover" (Backspace; Back)
///   Pause                         command: pause / back (Escape, P)
///   Fullscreen                    window command (F11)
#pragma once

#include "platform/render/Keys.h"

#include <string>
#include <string_view>
#include <vector>

namespace rc {

/// A gamepad control that can trigger an action; sticks are split by direction.
enum class GamepadControl {
    LeftStickUp,
    LeftStickDown,
    LeftStickLeft,
    LeftStickRight,
    RightStickUp,
    RightStickDown,
    RightStickLeft,
    RightStickRight,
    LeftTrigger,
    RightTrigger,
    ButtonA,
    ButtonB,
    ButtonX,
    ButtonY,
    LeftBumper,
    RightBumper,
    Back,
    Start,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};

struct KeyBinding {
    std::string action; ///< "Gas": the name KeyHint components refer to
    std::string axis;   ///< input axis it drives; empty for commands
    float value = 0.0f; ///< added to the axis while held (×the analog amount for sticks/triggers)
    std::vector<Key> keys;
    std::vector<GamepadControl> gamepad;
    std::string description; ///< "Drive forward", for help texts
};

class KeyBindings {
  public:
    /// Every row, in the order help texts list them.
    static const std::vector<KeyBinding>& table();
    /// The row of an action (nullptr when there is none).
    static const KeyBinding* find(std::string_view action);
    /// Every input axis the table drives, each once.
    static std::vector<std::string> axes();

    /// How a gamepad control is held right now, 0..1 (analog amounts pass a dead zone).
    static float amount(GamepadControl control, const GamepadState& pad);

    static std::string keyName(Key key);              ///< "W", "Up", "Space", "F11"
    static std::string gamepadName(GamepadControl c); ///< "Left stick up", "A", "Start"
    /// "W / Up" and "Right trigger / Left stick up" for one row.
    static std::string keysText(const KeyBinding& binding);
    static std::string gamepadText(const KeyBinding& binding);
    /// One line per row: "Drive forward: W / Up (gamepad: Right trigger / Left stick up)".
    static std::string helpText();

    /// Dead zone of sticks (fraction of full travel) below which they read 0.
    static constexpr float kStickDeadZone = 0.2f;
    static constexpr float kTriggerDeadZone = 0.05f;
};

} // namespace rc
