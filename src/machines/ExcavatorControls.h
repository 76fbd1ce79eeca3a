// ExcavatorControls: the excavator's on-screen controls as the player chose
// them — the eight buttons in two crosses, or two virtual sticks worked like an
// excavator's two levers in one of three patterns — and the gamepad's levers.
//
// Lever patterns (stick x right, y forward/up; + is the axis value the matching
// button writes: "execBody" +1 swings right, "execLBow" +1 raises the boom,
// "execArm" +1 reaches the arm out, "execHand" +1 tips the bucket out):
//
//   pattern   left x       left y          right x        right y
//   simple    swing (+)    boom (+, up)    bucket (+)     arm (+, out)
//   ISO       swing (+)    arm (+, out)    bucket (+)     boom (-, forward lowers)
//   SAE       swing (+)    boom (-)        bucket (+)     arm (+, out)
//
// "simple" is the two button crosses as sticks: each stick moves what the cross
// at its corner moves, in the direction of its button (up raises), so a player
// can switch between the two layouts without learning anything new. ISO and
// SAE are the two lever patterns of real machines, with forward lowering the
// boom as on them.
//
// - every frame: reads the layout (PrefKeys::kExcavatorControls, 0 buttons, 1
//   sticks) and the pattern (PrefKeys::kLeverPattern, 0 simple, 1 ISO, 2 SAE)
//   from the store, so a choice made in the settings panel or with `SetLayout`
//   / `ToggleLayout` takes effect at once; shows `buttonGroups` or `sticks`
//   (not both); fills the four direction labels of each stick and
//   `patternLabel` when the pattern changes (the direction labels are the
//   texts of the buttons that move the same joint the same way, so every word
//   stays in the scene); `layoutToggleLabel` shows `toggleTexts[layout]`.
//   Then the levers: on-screen sticks (sticks layout only) plus the gamepad's
//   D-pad (left lever) and right stick (right lever), each lever kept within
//   the unit circle, go through the pattern onto the four axes. An axis is
//   written while its lever value is not 0 and once more when it goes back to
//   0, so the buttons, keys and scripts can set the axes in between.
// - hidden or disabled: every axis it last moved goes back to 0.
//
// Scene contract (fields): "buttonGroups" (objects), "sticks" (object),
// "leftStick", "rightStick" (Joystick), "leftLabels", "rightLabels" (Text, in
// the order up, down, left, right), "patternLabel" (Text), "patternNames"
// (strings by pattern), "layoutToggleLabel" (Text), "toggleTexts" (strings by
// layout). Bindable ops: "SetLayout" (int), "ToggleLayout".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rc {
class Joystick;
class Runtime;
class Object;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

enum class LeverPattern { Simple = 0, Iso = 1, Sae = 2 };

class ExcavatorControls : public rc::Component {
  public:
    static constexpr int kButtons = 0;
    static constexpr int kSticks = 1;
    /// The four axes the excavator's joints follow, in the order `leverAxes` returns them.
    static constexpr std::array<const char*, 4> kAxes = {"execBody", "execLBow", "execArm", "execHand"};

    /// One lever direction of a pattern: `stick` (0 left, 1 right) along `component`
    /// (0 x, 1 y) drives `kAxes[axis]` with `sign`.
    struct Lever {
        int stick;
        int component;
        int axis;
        float sign;
    };
    /// The four lever directions of a pattern (one per axis).
    static std::array<Lever, 4> levers(LeverPattern pattern);
    /// The values of the four axes (kAxes order) for the two sticks' positions.
    static std::array<float, 4> leverAxes(LeverPattern pattern, glm::vec2 left, glm::vec2 right);
    /// The stored pattern and layout, each within its range (defaults for anything else).
    static LeverPattern storedPattern(rc::Runtime& runtime);
    static int storedLayout(rc::Runtime& runtime);

    std::vector<rc::Handle<rc::Object>> buttonGroups;
    rc::Handle<rc::Object> sticks;
    rc::Handle<rc::Joystick> leftStick;
    rc::Handle<rc::Joystick> rightStick;
    std::vector<rc::Handle<rc::Text>> leftLabels;  ///< up, down, left, right
    std::vector<rc::Handle<rc::Text>> rightLabels; ///< up, down, left, right
    rc::Handle<rc::Text> patternLabel;
    std::vector<std::string> patternNames;
    rc::Handle<rc::Text> layoutToggleLabel;
    std::vector<std::string> toggleTexts;

    /// Stores `layout` (0 buttons, 1 sticks; anything else is refused with an error line).
    void SetLayout(int layout);
    void ToggleLayout();

    void update() override;
    void onDisable() override;
    static void describe(rc::TypeBuilder<ExcavatorControls>& t);

  private:
    void show(int layout);
    void label(LeverPattern pattern);
    /// The text of the button among `buttonGroups` that writes `value` to `axis` ("" when none).
    std::string buttonText(const char* axis, float value) const;

    int shownLayout_ = -1;
    int labelledPattern_ = -1;
    std::array<float, 4> written_{}; ///< what this wrote last to each axis
};
