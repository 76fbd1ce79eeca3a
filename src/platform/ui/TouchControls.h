/// TouchControls: the on-screen driving and working controls as retained state —
/// touch buttons with a pressed amount, a steering wheel, a joystick, and axis
/// buttons that feed named input axes ("execArm"...). Nothing here draws; the
/// renderer draws the Image on the same object and reads the state below.
///
/// Input reaches a control in three ways, all on the main thread:
/// - pointers: the renderer's input router calls the `PointerTarget` callbacks
///   (see platform/ui/PointerTarget.h) for a pointer that went down on the
///   control's rectangle; tests and scripts call `pointerDown` / `pointerDrag` /
///   `pointerUp` directly. Positions are canvas units (origin lower-left, y up).
/// - keys: a `KeyHint` on the same object makes the router call `onKeyHeld`.
/// - code: `setHeld` (the `Pressable` interface) for the buttons.
/// A control keeps every pointer that went down on it until that pointer goes up,
/// wherever it moves. Several pointers may hold one button; it is held while any is.
///
/// A control that is disabled or whose object goes inactive lets go of every
/// pointer and key at once and reads as released (amount 0, wheel and stick
/// centred): a hidden control never leaves a value behind. Values change in the
/// callbacks above and in the control's own per-frame update (ramps, the wheel's
/// return). Ramps and the wheel's return run in real seconds, so an on-screen
/// control behaves the same while the game's time scale is lowered.
///
/// Lifetime: components of their objects; they own nothing but their state.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/Pressable.h"

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;
class TypeRegistry;

/// The set of pointers (and the key) holding a control.
class HoldSet {
  public:
    /// Returns true when this made the set go from empty to held.
    bool press(int pointerId);
    /// Returns true when this made the set go from held to empty.
    bool release(int pointerId);
    bool holds(int pointerId) const;
    bool empty() const { return ids_.empty(); }
    void clear() { ids_.clear(); }

    /// Ids for the non-pointer holders.
    static constexpr int kKey = -1;
    static constexpr int kCode = -2;

  private:
    std::vector<int> ids_;
};

/// A button held by touch. Its pressed amount rises from 0 to 1 over
/// `pressSeconds` while held and falls back over `releaseSeconds` after it is
/// let go (0 s: at once, the default, so a plain button reads exactly 0 or 1).
class TouchButton : public Component, public Pressable, public PointerTarget {
  public:
    bool interactable = true;
    float pressSeconds = 0.0f;   ///< real seconds from 0 to 1 while held; 0 jumps
    float releaseSeconds = 0.0f; ///< real seconds from 1 to 0 after release; 0 jumps

    /// Pressed amount, 0..1.
    float amount() const { return amount_; }

    // Pressable: held by code or a script (independent of pointers).
    void setHeld(bool held) override;
    bool held() const override { return !holders_.empty(); }

    // Pointer API (canvas units). A pointer that went down elsewhere is ignored.
    void pointerDown(int pointerId, glm::vec2 position);
    void pointerDrag(int pointerId, glm::vec2 position);
    void pointerUp(int pointerId);

    // PointerTarget
    void onPointerDown(const PointerEvent& e) override { pointerDown(e.pointerId, e.position); }
    void onPointerDrag(const PointerEvent& e) override { pointerDrag(e.pointerId, e.position); }
    void onPointerUp(const PointerEvent& e) override { pointerUp(e.pointerId); }
    void onKeyHeld(bool held) override;
    bool acceptsPointers() const override;

    void update() override;
    void onDisable() override;
    static void describe(TypeBuilder<TouchButton>& t);

  private:
    void press(int id);
    void release(int id);
    HoldSet holders_;
    float amount_ = 0.0f;
};

/// A steering wheel turned by dragging around its centre. Turning it clockwise
/// (as seen on screen) steers right. `value()` is the wheel's angle over
/// `maximumSteeringAngle`, -1..1; released, the wheel turns back to 0 at
/// `returnSpeed`. Only the first pointer that went down on it turns it.
class SteeringWheel : public Component, public PointerTarget {
  public:
    bool interactable = true;
    float maximumSteeringAngle = 270.0f; ///< degrees of wheel turn for a full steer
    float returnSpeed = 540.0f;          ///< degrees per real second back to 0 when released; 0 snaps
    /// Drags closer to the centre than this fraction of the wheel's half size do not turn it
    /// (the angle of a point near the centre jumps).
    float innerDeadRadius = 0.1f;

    /// Steering, -1 (full left) .. 1 (full right).
    float value() const;
    /// Wheel angle in degrees, clockwise positive, within ±maximumSteeringAngle.
    float angle() const { return angle_; }
    bool held() const { return pointer_ != kNoPointer; }

    /// Pointer API; `rect` is the wheel's rectangle (x, y lower-left; z, w size) in
    /// canvas units. The versions without it use the wheel's own RectTransform.
    void pointerDown(int pointerId, glm::vec2 position, const glm::vec4& rect);
    void pointerDown(int pointerId, glm::vec2 position);
    void pointerDrag(int pointerId, glm::vec2 position);
    void pointerUp(int pointerId);

    void onPointerDown(const PointerEvent& e) override { pointerDown(e.pointerId, e.position, e.rect); }
    void onPointerDrag(const PointerEvent& e) override { pointerDrag(e.pointerId, e.position); }
    void onPointerUp(const PointerEvent& e) override { pointerUp(e.pointerId); }
    bool acceptsPointers() const override;

    void update() override;
    void onDisable() override;
    static void describe(TypeBuilder<SteeringWheel>& t);

  private:
    static constexpr int kNoPointer = -1000;
    bool usable(glm::vec2 position) const;
    int pointer_ = kNoPointer;
    glm::vec2 centre_{0.0f};
    float halfSize_ = 1.0f;
    float lastPointerAngle_ = 0.0f; ///< degrees, counter-clockwise from +x
    bool hasLastAngle_ = false;
    float angle_ = 0.0f;
};

/// A joystick: the knob follows a drag from the stick's centre up to `range`
/// canvas units; `horizontal()` and `vertical()` are -1..1 (right and up
/// positive), 0 inside the radial `deadZone`. Released, it reads 0 at once.
class Joystick : public Component, public PointerTarget {
  public:
    bool interactable = true;
    float range = 0.0f;    ///< canvas units for a full amount; 0: half the smaller side of its rectangle
    float deadZone = 0.1f; ///< fraction of `range`

    float horizontal() const { return amount_.x; }
    float vertical() const { return amount_.y; }
    /// Knob offset from the centre, canvas units (for drawing).
    glm::vec2 knobOffset() const { return knob_; }
    bool held() const { return pointer_ != kNoPointer; }

    void pointerDown(int pointerId, glm::vec2 position, const glm::vec4& rect);
    void pointerDown(int pointerId, glm::vec2 position);
    void pointerDrag(int pointerId, glm::vec2 position);
    void pointerUp(int pointerId);

    void onPointerDown(const PointerEvent& e) override { pointerDown(e.pointerId, e.position, e.rect); }
    void onPointerDrag(const PointerEvent& e) override { pointerDrag(e.pointerId, e.position); }
    void onPointerUp(const PointerEvent& e) override { pointerUp(e.pointerId); }
    bool acceptsPointers() const override;

    void onDisable() override;
    static void describe(TypeBuilder<Joystick>& t);

  private:
    static constexpr int kNoPointer = -1000;
    void follow(glm::vec2 position);
    void centre();
    int pointer_ = kNoPointer;
    glm::vec2 origin_{0.0f};
    float reach_ = 1.0f;
    glm::vec2 knob_{0.0f};
    glm::vec2 amount_{0.0f};
};

/// A button that drives a named input axis: while held, every frame it writes
/// `value` to `axis` of the runtime's input axes (so a control that reads the
/// axis sees it from the frame of the press on); let go, it writes the value
/// of another held button on the same axis, or 0.
class AxisButton : public Component, public Pressable, public PointerTarget {
  public:
    bool interactable = true;
    std::string axis;   ///< e.g. "execArm"
    float value = 1.0f; ///< written while held (usually 1 or -1)

    void setHeld(bool held) override;
    bool held() const override { return !holders_.empty(); }

    void pointerDown(int pointerId, glm::vec2 position);
    void pointerUp(int pointerId);

    void onPointerDown(const PointerEvent& e) override { pointerDown(e.pointerId, e.position); }
    void onPointerUp(const PointerEvent& e) override { pointerUp(e.pointerId); }
    void onKeyHeld(bool held) override;
    bool acceptsPointers() const override;

    void update() override;
    void onDisable() override;
    static void describe(TypeBuilder<AxisButton>& t);

  private:
    void press(int id);
    void release(int id);
    void writeReleased();
    HoldSet holders_;
};

/// Adds "TouchButton", "SteeringWheel", "Joystick" and "AxisButton".
void registerTouchControlTypes(TypeRegistry& registry);

} // namespace rc
