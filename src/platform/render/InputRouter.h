/// InputRouter: turns mouse, touch, keyboard and gamepad input into presses of
/// the on-screen controls and into named input axes.
///
/// The window (or a script, or a test) reports raw events at any time; the
/// router queues them and handles them in the input phase of the next frame
/// (`RuntimeSystem::sampleInput`, before per-frame updates), in the order they
/// came. So button handlers always run inside the frame loop.
///
/// Pointers (positions in framebuffer pixels from the top-left, y down; the
/// viewport size must be kept current with `setViewportSize`):
/// - down: the topmost UI element under the pointer takes it — canvases by
///   sorting order, later siblings over earlier ones; an element is a Button,
///   Slider, PointerTarget or an Image with `raycastTarget`; the pointer goes
///   to the first Button, Slider or PointerTarget from that element up to its
///   canvas (an Image alone blocks what lies beneath). A Button is drawn
///   pressed (only when interactable); a Slider jumps to the pointer; a
///   PointerTarget gets `onPointerDown`.
/// - move: the element that took the pointer keeps it: a Button is pressed
///   while the pointer is inside it, a Slider follows it, a PointerTarget gets
///   `onPointerDrag`.
/// - up: a Button clicks when released inside and still interactable; a
///   PointerTarget gets `onPointerUp`.
/// A pointer that goes down on empty screen (no UI element under it) looks
/// around: each frame the axes "CameraDragX" / "CameraDragY" hold how far such
/// pointers moved since the last frame, in pixels (x right, y down; 0 when
/// none moved), and "CameraStickX" / "CameraStickY" the gamepad's right stick
/// (-1..1 past its dead zone, x right, y up). The camera rig reads them.
/// "GamepadDpadX/Y" and "GamepadRightX/Y" hold the D-pad and the right stick the
/// same way, for the excavator's levers.
/// A taken pointer is released without a click when its element goes inactive
/// or is destroyed, or on `cancelPointers` (focus lost).
///
/// Keys and gamepad follow the KeyBindings table: each frame every axis of the
/// table gets the sum of its held actions (clamped to -1..1); an axis is
/// written only while some action holds it and once more when the last one
/// lets go (to 0), so scripts and touch controls can set axes in between.
/// Hinted controls (KeyHint) of held actions are marked held; a key pressed
/// and released within one frame still holds its controls for that frame.
/// "Pause" clicks the topmost active, interactable button named "PauseButton",
/// "BackButton" or "CloseButton" (or hinted "Pause"). "Fullscreen" is the
/// window's own.
///
/// An overlay (`setOverlay`, e.g. the drawn test ads) sees every pointer-down first; a
/// pointer it takes goes to it until it is up, and the UI never sees it. While the
/// overlay takes all input, keys and gamepad reach nothing (axes go to 0, held controls
/// let go, taken pointers are released without a click).
///
/// A recorder (`setRecorder`) sees each raw event and state as it is reported,
/// before it is queued, so a recording replays the same input in the same frames.
///
/// Lifetime: made by the program after the runtime and destroyed before it;
/// it registers itself as a runtime system. Main thread only.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"
#include "platform/render/Keys.h"
#include "platform/render/UiLayout.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

class Component;
class Object;

/// A layer over every canvas that takes input before the UI (InputRouter::setOverlay).
class InputOverlay {
  public:
    virtual ~InputOverlay() = default;
    /// A pointer went down at `pixel` (viewport of `viewport` pixels): true takes it.
    virtual bool overlayPointerDown(int pointerId, const glm::vec2& pixel, const glm::ivec2& viewport) = 0;
    /// A pointer the overlay took went up (or was cancelled: `cancelled`).
    virtual void overlayPointerUp(int pointerId, const glm::vec2& pixel, bool cancelled) = 0;
    /// True while the overlay takes every input.
    virtual bool overlayTakesAllInput() const = 0;
};

/// Sees every raw input as it reaches the router, before it is queued (InputRouter::setRecorder): what a
/// recording of a session writes down.
class InputRecorder {
  public:
    enum class Pointer { Down, Move, Up };
    virtual ~InputRecorder() = default;
    virtual void recordPointer(Pointer what, int pointerId, const glm::vec2& pixel) = 0;
    virtual void recordCancelPointers() = 0;
    virtual void recordKey(Key key, bool down) = 0;
    virtual void recordReleaseKeys() = 0;
    /// Called with every state the window reports (each frame): the recorder keeps the changes.
    virtual void recordGamepad(const GamepadState& pad) = 0;
    virtual void recordViewport(const glm::ivec2& pixels) = 0;
};

class InputRouter final : public RuntimeSystem {
  public:
    static constexpr char kLookDragX[] = "CameraDragX";
    static constexpr char kLookDragY[] = "CameraDragY";
    static constexpr char kLookStickX[] = "CameraStickX";
    static constexpr char kLookStickY[] = "CameraStickY";
    /// The gamepad's D-pad and right stick as levers, -1..1 each way (x right, y up; sticks past
    /// their dead zone; 0 while the overlay takes all input), for controls that read them whole.
    static constexpr char kPadDpadX[] = "GamepadDpadX";
    static constexpr char kPadDpadY[] = "GamepadDpadY";
    static constexpr char kPadRightX[] = "GamepadRightX";
    static constexpr char kPadRightY[] = "GamepadRightY";

    explicit InputRouter(Runtime& runtime);
    ~InputRouter() override;
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // --- pointers: pixels of the framebuffer, origin top-left, y down
    void setViewportSize(const glm::ivec2& pixels);
    glm::ivec2 viewportSize() const { return viewport_; }
    void pointerDown(int pointerId, const glm::vec2& pixel);
    void pointerMove(int pointerId, const glm::vec2& pixel);
    void pointerUp(int pointerId, const glm::vec2& pixel);
    /// Down and up at the same place (a tap or a click).
    void tap(const glm::vec2& pixel, int pointerId = 0);
    /// Releases every pointer without clicks (e.g. the window lost focus).
    void cancelPointers();

    // --- keyboard and gamepad
    void keyDown(Key key);
    void keyUp(Key key);
    /// Lets go of every key (the window lost focus).
    void releaseKeys();
    bool keyHeld(Key key) const { return keys_[size_t(key)]; }
    /// The gamepad's current state (the window polls it every frame).
    void setGamepad(const GamepadState& pad);
    /// The recorder that sees raw input (not owned; nullptr: none).
    void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }

    /// What lies under a pixel now: the topmost element, and the control that would take the pointer.
    struct Hit {
        Object* element = nullptr;
        Component* control =
            nullptr;              ///< Button, Slider or PointerTarget component; nullptr when blocked/none
        glm::vec4 rect{0.0f};     ///< the control's rectangle, canvas units
        glm::vec2 position{0.0f}; ///< the pixel in that canvas's units
    };
    Hit hitTest(const glm::vec2& pixel) const;
    /// The overlay that sees input first (not owned; nullptr: none).
    void setOverlay(InputOverlay* overlay) { overlay_ = overlay; }
    InputOverlay* overlay() const { return overlay_; }

    /// The pixel at the middle of a laid-out UI element (false when it is not on an active canvas).
    bool centrePixelOf(const Object& element, glm::vec2& pixel) const;

    // --- RuntimeSystem
    void sampleInput() override;
    void sceneUnloading() override;

  private:
    enum class EventKind { Down, Move, Up, Cancel, KeyDown, KeyUp, ReleaseKeys };
    struct Event {
        EventKind kind;
        int pointer = 0;
        glm::vec2 pixel{0.0f};
        Key key = Key::Unknown;
    };
    struct Capture {
        Handle<Component> control;
        Handle<Object> object;
        glm::vec2 last{0.0f};
    };

    void handle(const Event& e);
    void handlePointerDown(const Event& e);
    void handlePointerMove(const Event& e, bool up);
    void releaseCapture(int pointer, Capture& c, bool clickAllowed, const glm::vec2& pos, bool haveNewPos);
    void dropInactiveCaptures();
    void handleCommandKey(Key key);
    void updateActions();
    void clickPause();
    const std::vector<UiCanvasLayout>& layout() const;
    bool rectOf(const Object& o, glm::vec4& rect, CanvasFrame& frame) const;

    Runtime& runtime_;
    glm::ivec2 viewport_{1280, 720};
    std::vector<Event> queue_;
    std::map<int, Capture> captures_;
    std::map<int, glm::vec2> lookDrags_; ///< pointers looking around, last pixel
    glm::vec2 lookDelta_{0.0f};
    std::array<bool, size_t(Key::Count)> keys_{};
    std::vector<std::string> latched_; ///< actions pressed during this frame's events
    GamepadState pad_;
    bool padPauseHeld_ = false;
    std::vector<float> lastWritten_; ///< per axis of the key bindings, as last written
    std::vector<float> axisSums_;    ///< this frame's, per axis (kept: no allocation a frame)
    std::vector<char> held_;         ///< this frame's, per key-binding row
    InputOverlay* overlay_ = nullptr;
    InputRecorder* recorder_ = nullptr;
    std::vector<int> overlayPointers_; ///< pointers the overlay took
    mutable std::vector<UiCanvasLayout> layout_;
    mutable bool layoutValid_ = false;
};

} // namespace rc
