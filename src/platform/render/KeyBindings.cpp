/*
 * Holds the one static table that ties actions to keys, gamepad controls and axes, and answers
 * lookups and help text from it. The text functions stack up: helpText() asks keysText() and
 * gamepadText() for each row, and these ask keyName() and gamepadName() for each entry. amount()
 * stands apart from the table: it turns one control and a pad snapshot into a strength from 0 to
 * 1. The table is the only state kept between calls, and it does not change once built.
 */
#include "platform/render/KeyBindings.h"

#include <algorithm>

namespace rc {

// The function-local static is built on the first call, and C++ guarantees that this happens once
// even with concurrent callers. It is const afterwards, so references to it and the pointers from
// find() stay valid until static destruction; callers own nothing.
const std::vector<KeyBinding>& KeyBindings::table() {
    using K = Key;
    using G = GamepadControl;
    // Row order shows outside: help texts list rows in this order, and axes() reports axes by
    // first appearance. Opposite directions are two rows on the same axis with values of opposite
    // sign, such as Gas +1 and Brake -1 on "Vertical". Command rows leave the axis empty.
    static const std::vector<KeyBinding> kTable = {
        {"Gas", "Vertical", 1.0f, {K::W, K::Up}, {G::RightTrigger, G::LeftStickUp}, "Drive forward"},
        {"Brake", "Vertical", -1.0f, {K::S, K::Down}, {G::LeftTrigger, G::LeftStickDown}, "Brake / reverse"},
        {"Left", "Horizontal", -1.0f, {K::A, K::Left}, {G::LeftStickLeft}, "Steer left"},
        {"Right", "Horizontal", 1.0f, {K::D, K::Right}, {G::LeftStickRight}, "Steer right"},
        {"Handbrake", "Handbrake", 1.0f, {K::Space}, {G::ButtonA}, "Handbrake"},
        {"Boost", "Boost", 1.0f, {K::LeftShift, K::RightShift}, {G::RightBumper}, "Boost"},
        {"Crawl", "", 0.0f, {K::Z}, {}, "Crawl: slow, steady gas"},
        {"BodyLeft", "execBody", -1.0f, {K::Q}, {}, "Excavator: turn body left"},
        {"BodyRight", "execBody", 1.0f, {K::E}, {}, "Excavator: turn body right"},
        {"BoomUp", "execLBow", 1.0f, {K::R}, {}, "Excavator: boom up"},
        {"BoomDown", "execLBow", -1.0f, {K::F}, {}, "Excavator: boom down"},
        {"ArmUp", "execArm", 1.0f, {K::T}, {}, "Excavator: arm up"},
        {"ArmDown", "execArm", -1.0f, {K::G}, {}, "Excavator: arm down"},
        {"BucketUp", "execHand", 1.0f, {K::Y}, {}, "Excavator: bucket up"},
        {"BucketDown", "execHand", -1.0f, {K::H}, {}, "Excavator: bucket down"},
        {"Work", "", 0.0f, {K::Enter}, {G::ButtonX}, "Machine work button"},
        {"Camera", "", 0.0f, {K::C}, {G::ButtonY}, "Camera view (chase, work, cab)"},
        {"Gear", "", 0.0f, {K::X}, {G::LeftBumper}, "Gear: drive / reverse"},
        {"Recover", "", 0.0f, {K::Backspace}, {G::Back}, "Recover the machine"},
        {"Pause", "", 0.0f, {K::Escape, K::P}, {G::Start, G::ButtonB}, "Pause / back"},
        {"Fullscreen", "", 0.0f, {K::F11}, {}, "Fullscreen on / off"},
    };
    return kTable;
}

// Scans the rows for an exact, case-sensitive match. If two rows had the same action name, the
// first would win.
const KeyBinding* KeyBindings::find(std::string_view action) {
    for (auto& b : table())
        if (b.action == action) return &b;
    return nullptr;
}

// Searching the output before adding keeps first-appearance order, which a set would lose: Gas
// adds "Vertical", Brake finds it there, Left adds "Horizontal". Rows with an empty axis are
// skipped.
std::vector<std::string> KeyBindings::axes() {
    std::vector<std::string> out;
    for (auto& b : table())
        if (!b.axis.empty() && std::find(out.begin(), out.end(), b.axis) == out.end()) out.push_back(b.axis);
    return out;
}

namespace {

// Stretches the range above the dead zone back to 0..1, so the value grows from 0 at the edge
// instead of jumping. With a dead zone of 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
// Negative input reads 0, which lets callers pick a direction by sign. deadZone must be below 1.
float stick(float v, float deadZone) {
    if (v <= deadZone) return 0.0f;
    return std::min(1.0f, (v - deadZone) / (1.0f - deadZone));
}

} // namespace

float KeyBindings::amount(GamepadControl c, const GamepadState& pad) {
    // A disconnected pad reads as fully released, whatever its arrays still hold.
    if (!pad.connected) return 0.0f;
    using G = GamepadControl;
    using A = GamepadAxis;
    using B = GamepadButton;
    const float dz = kStickDeadZone;
    switch (c) {
    case G::LeftStickUp:
        return stick(pad.axis(A::LeftY), dz);
    case G::LeftStickDown:
        // The negated axis selects the opposite direction: LeftY at -0.6 gives 0.5 here and 0 for
        // LeftStickUp, so the two are never non-zero together.
        return stick(-pad.axis(A::LeftY), dz);
    case G::LeftStickLeft:
        return stick(-pad.axis(A::LeftX), dz);
    case G::LeftStickRight:
        return stick(pad.axis(A::LeftX), dz);
    case G::RightStickUp:
        return stick(pad.axis(A::RightY), dz);
    case G::RightStickDown:
        return stick(-pad.axis(A::RightY), dz);
    case G::RightStickLeft:
        return stick(-pad.axis(A::RightX), dz);
    case G::RightStickRight:
        return stick(pad.axis(A::RightX), dz);
    case G::LeftTrigger:
        // Triggers run from 0 to 1 already, so they need no sign handling, only their own smaller
        // dead zone.
        return stick(pad.axis(A::LeftTrigger), kTriggerDeadZone);
    case G::RightTrigger:
        return stick(pad.axis(A::RightTrigger), kTriggerDeadZone);
    case G::ButtonA:
        // Buttons give exactly 0 or 1, so callers can scale by the result just as they do for
        // sticks.
        return pad.button(B::A) ? 1.0f : 0.0f;
    case G::ButtonB:
        return pad.button(B::B) ? 1.0f : 0.0f;
    case G::ButtonX:
        return pad.button(B::X) ? 1.0f : 0.0f;
    case G::ButtonY:
        return pad.button(B::Y) ? 1.0f : 0.0f;
    case G::LeftBumper:
        return pad.button(B::LeftBumper) ? 1.0f : 0.0f;
    case G::RightBumper:
        return pad.button(B::RightBumper) ? 1.0f : 0.0f;
    case G::Back:
        return pad.button(B::Back) ? 1.0f : 0.0f;
    case G::Start:
        return pad.button(B::Start) ? 1.0f : 0.0f;
    case G::DpadUp:
        return pad.button(B::DpadUp) ? 1.0f : 0.0f;
    case G::DpadDown:
        return pad.button(B::DpadDown) ? 1.0f : 0.0f;
    case G::DpadLeft:
        return pad.button(B::DpadLeft) ? 1.0f : 0.0f;
    case G::DpadRight:
        return pad.button(B::DpadRight) ? 1.0f : 0.0f;
    }
    return 0.0f;
}

std::string KeyBindings::keyName(Key key) {
    const int k = int(key);
    // The range tests and offsets here need letters, digits and function keys to stay contiguous
    // and in order in the Key enum. Key::C lies 2 past Key::A and gives "C"; Key::F11 lies 10 past
    // Key::F1 and gives "F11".
    if (k >= int(Key::A) && k <= int(Key::Z)) return std::string(1, char('A' + (k - int(Key::A))));
    if (k >= int(Key::Num0) && k <= int(Key::Num9)) return std::string(1, char('0' + (k - int(Key::Num0))));
    if (k >= int(Key::F1) && k <= int(Key::F12)) return "F" + std::to_string(1 + k - int(Key::F1));
    switch (key) {
    case Key::Space:
        return "Space";
    case Key::Enter:
        return "Enter";
    case Key::Escape:
        return "Escape";
    case Key::Backspace:
        return "Backspace";
    case Key::Tab:
        return "Tab";
    case Key::Left:
        return "Left";
    case Key::Right:
        return "Right";
    case Key::Up:
        return "Up";
    case Key::Down:
        return "Down";
    case Key::LeftShift:
        return "Left Shift";
    case Key::RightShift:
        return "Right Shift";
    case Key::LeftControl:
        return "Left Ctrl";
    case Key::RightControl:
        return "Right Ctrl";
    case Key::LeftAlt:
        return "Left Alt";
    case Key::RightAlt:
        return "Right Alt";
    // Key::Unknown and Key::Count end up here, as would a key added to the enum without a name
    // above.
    default:
        return "?";
    }
}

std::string KeyBindings::gamepadName(GamepadControl c) {
    using G = GamepadControl;
    switch (c) {
    case G::LeftStickUp:
        return "Left stick up";
    case G::LeftStickDown:
        return "Left stick down";
    case G::LeftStickLeft:
        return "Left stick left";
    case G::LeftStickRight:
        return "Left stick right";
    case G::RightStickUp:
        return "Right stick up";
    case G::RightStickDown:
        return "Right stick down";
    case G::RightStickLeft:
        return "Right stick left";
    case G::RightStickRight:
        return "Right stick right";
    case G::LeftTrigger:
        return "Left trigger";
    case G::RightTrigger:
        return "Right trigger";
    case G::ButtonA:
        return "A";
    case G::ButtonB:
        return "B";
    case G::ButtonX:
        return "X";
    case G::ButtonY:
        return "Y";
    case G::LeftBumper:
        return "Left bumper";
    case G::RightBumper:
        return "Right bumper";
    case G::Back:
        return "Back";
    case G::Start:
        return "Start";
    case G::DpadUp:
        return "D-pad up";
    case G::DpadDown:
        return "D-pad down";
    case G::DpadLeft:
        return "D-pad left";
    case G::DpadRight:
        return "D-pad right";
    }
    return "?";
}

std::string KeyBindings::keysText(const KeyBinding& binding) {
    std::string out;
    // The separator goes in only once something has been written, so one key gives "Z", two give
    // "W / Up", and a row without keys gives an empty string.
    for (Key k : binding.keys)
        out += (out.empty() ? "" : " / ") + keyName(k);
    return out;
}

// Returns an empty string for keyboard-only rows; callers test binding.gamepad first to leave the
// part out or show a dash.
std::string KeyBindings::gamepadText(const KeyBinding& binding) {
    std::string out;
    for (GamepadControl g : binding.gamepad)
        out += (out.empty() ? "" : " / ") + gamepadName(g);
    return out;
}

std::string KeyBindings::helpText() {
    std::string out;
    for (auto& b : table()) {
        out += b.description + ": " + keysText(b);
        if (!b.gamepad.empty()) out += " (gamepad: " + gamepadText(b) + ")";
        // The last row ends with a line break too, which KeyHelpText::columnText() strips.
        out += "\n";
    }
    return out;
}

} // namespace rc
