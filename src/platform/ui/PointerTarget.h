/// PointerTarget: the interface of an on-screen control that handles pointers
/// itself (touch buttons with a pressed amount, the steering wheel, the
/// joystick). A component that also derives from PointerTarget and sits on a
/// UI object (one with a RectTransform under a Canvas) receives the pointers
/// that hit its rectangle; nothing needs registering.
///
/// For each pointer (mouse button or finger) that goes down on the control's
/// rectangle, in the input phase of a frame: `onPointerDown` once, then
/// `onPointerDrag` whenever it moves (also outside the rectangle: the control
/// keeps the pointer until it goes up), then `onPointerUp` once — also when
/// the pointer is cancelled (window lost focus) or the control's object went
/// inactive, in which case `inside` is false.
///
/// `onKeyHeld` reports the keyboard/gamepad action named by a KeyHint on the
/// same object being held (true) and released (false).
///
/// Positions are canvas units (origin at the canvas's lower-left corner, y up);
/// `rect` is the control's rectangle in the same units (x, y lower-left; z, w size).
#pragma once

#include <glm/glm.hpp>

namespace rc {

struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0.0f}; ///< canvas units
    glm::vec2 delta{0.0f};    ///< movement since the last event of this pointer, canvas units
    glm::vec4 rect{0.0f};     ///< the control's rectangle, canvas units
    bool inside = false;      ///< position lies within rect
};

class PointerTarget {
  public:
    virtual ~PointerTarget() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onKeyHeld(bool /*held*/) {}
    /// False while the control takes no pointers (hidden, disabled); a control
    /// that takes none still blocks what lies beneath it.
    virtual bool acceptsPointers() const { return true; }
};

} // namespace rc
