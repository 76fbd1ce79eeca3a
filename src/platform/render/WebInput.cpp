/*
 * Feeds the browser's input to an InputRouter along two paths. Touch, mouse and visibility events
 * arrive in free callback functions, which find the object through the file's `live` pointer and
 * call its public methods; these pass pointers on straight away, with positions converted to
 * framebuffer pixels. Motion and gamepads are sampled instead, when `poll()` is called. The finger
 * table and the mouse-down flag tie moves and releases to an earlier press, and hiding the page
 * resets both. Without emscripten the event methods still work, while `poll()` yields an empty
 * state.
 */
#include "platform/render/WebInput.h"

#include "platform/render/InputRouter.h"

#include <cmath>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

namespace rc {

glm::vec3 WebInput::gravityOnScreen(const glm::vec3& a, double angleDegrees) {
    // The reading is the push that holds the phone up (+9.81 m/s² along z when it lies face up): gravity is
    // its opposite. An angle of 90 means the device is turned a quarter counter-clockwise (its top to the
    // left) and the picture turned back upright: the screen's x is the device's -y, its y the device's x.
    constexpr float kStandardGravity = 9.80665f;
    const glm::vec3 g = -a / kStandardGravity;
    const double r = angleDegrees * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(r)), s = float(std::sin(r));
    // A reading of (9.80665, 0, 0) at angle 90 gives g = (-1, 0, 0), c about 0 and s = 1, so the
    // result is about (0, -1, 0): gravity points down the picture. The turn is about z, so z
    // passes through unchanged.
    return {g.x * c - g.y * s, g.x * s + g.y * c, g.z};
}

// Looks up the finger's pointer id. An unknown finger gets -1, or with `create` the lowest free id
// from 1 up, since 0 belongs to the mouse. With ids 1 and 3 taken, a new finger gets 2.
int WebInput::pointerFor(long touchId, bool create) {
    const auto it = fingers_.find(touchId);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    int id = 1;
    for (bool used = true; used; ++id) {
        used = false;
        for (const auto& [touch, pointer] : fingers_)
            if (pointer == id) used = true;
        // Leaving here skips the loop's `++id`, so `id` is still the free number just tested.
        if (!used) break;
    }
    fingers_[touchId] = id;
    return id;
}

void WebInput::visibility(bool hidden) {
    if (hidden == hidden_) return;
    // Stored before the callback runs, because Window's callback reads `hidden()` back to decide
    // its background state.
    hidden_ = hidden;
    if (hidden) {
        // No pointerUp is sent from here: Window's visibility callback cancels the router's
        // pointers. With the table empty, a late move or end of one of these fingers is ignored.
        fingers_.clear();
        mouseDown_ = false;
    }
    if (visibility_) visibility_(hidden);
}

void WebInput::touch(Phase phase, const Touch* touches, int count) {
    /// Far outside every control: where a cancelled touch is let go, so nothing clicks.
    const glm::vec2 nowhere{-1e6f, -1e6f};
    for (int i = 0; i < count; ++i) {
        const Touch& t = touches[i];
        // An event also lists fingers that merely rest on the screen; without this test, lifting
        // one finger would release them all.
        if (!t.changed) continue;
        const glm::vec2 p = toFramebuffer_(t.css);
        if (phase == Phase::Start) {
            const int pointer = pointerFor(t.id, true);
            if (router_) router_->pointerDown(pointer, p);
            continue;
        }
        const int pointer = pointerFor(t.id, false);
        // The finger has no recorded start, for example because the page was hidden while it was
        // down.
        if (pointer < 0) continue;
        if (phase == Phase::Move) {
            if (router_) router_->pointerMove(pointer, p);
            continue;
        }
        if (router_) {
            // The pointer is moved away before it is released, so the control that holds it sees
            // it leave first.
            if (phase == Phase::Cancel) router_->pointerMove(pointer, nowhere);
            router_->pointerUp(pointer, phase == Phase::Cancel ? nowhere : p);
        }
        // Erased after the release, so the id becomes free for another finger only once the router
        // has let go of it.
        fingers_.erase(t.id);
    }
}

// Moves and releases count only after a press seen here, so hovering sends nothing to the router.
// The button test lets moves through because browsers report button 0 for them.
void WebInput::mouse(Phase phase, int button, const glm::vec2& css) {
    if (!router_ || button != 0) return;
    const glm::vec2 p = toFramebuffer_(css);
    if (phase == Phase::Start) {
        mouseDown_ = true;
        router_->pointerDown(0, p);
    } else if (phase == Phase::Move && mouseDown_) {
        router_->pointerMove(0, p);
    } else if ((phase == Phase::End || phase == Phase::Cancel) && mouseDown_) {
        mouseDown_ = false;
        router_->pointerUp(0, p);
    }
}

#ifdef __EMSCRIPTEN__

namespace {

constexpr const char* kCanvas = "#canvas";

// The object the callbacks below deliver to; they ignore their user-data argument and do nothing
// while this is null.
WebInput* live = nullptr;

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!live || !e) return EM_FALSE;
    constexpr int kMax = 32;
    WebInput::Touch touches[kMax];
    // Touches beyond the fixed array are dropped rather than written past its end.
    const int n = e->numTouches < kMax ? e->numTouches : kMax;
    for (int i = 0; i < n; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        touches[i] = {t.identifier, {float(t.targetX), float(t.targetY)}, t.isChanged != 0};
    }
    using P = WebInput::Phase;
    const P phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? P::Start
                    : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? P::Move
                    : type == EMSCRIPTEN_EVENT_TOUCHEND  ? P::End
                                                         : P::Cancel;
    live->touch(phase, touches, n);
    return EM_TRUE; // no mouse events made of the touch, no scrolling or zooming of the page
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!live || !e) return EM_FALSE;
    using P = WebInput::Phase;
    const P phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN   ? P::Start
                    : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? P::Move
                                                         : P::End;
    live->mouse(phase, e->button, {float(e->targetX), float(e->targetY)});
    // The mouse handlers on the window see events for the whole page, so the browser's own
    // handling is left on.
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (live && e) live->visibility(e->hidden);
    return EM_FALSE;
}

GamepadState readStandardGamepad() {
    GamepadState pad;
    // Sampling takes the snapshot that the count and status calls below read from, so it has to
    // come first.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return pad;
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent s;
        if (emscripten_get_gamepad_status(i, &s) != EMSCRIPTEN_RESULT_SUCCESS || !s.connected) continue;
        // These minimums make the fixed indices below valid: buttons up to 15 and axes 0 to 3.
        // Only button 16 may be absent, which the copying loop checks for itself.
        if (std::strcmp(s.mapping, "standard") != 0 || s.numButtons < 16 || s.numAxes < 4) continue;
        pad.connected = true;
        using B = GamepadButton;
        // The standard mapping's button order (6 and 7 are the analogue triggers).
        const std::pair<int, B> buttons[] = {
            {0, B::A},          {1, B::B},           {2, B::X},       {3, B::Y},
            {4, B::LeftBumper}, {5, B::RightBumper}, {8, B::Back},    {9, B::Start},
            {10, B::LeftThumb}, {11, B::RightThumb}, {12, B::DpadUp}, {13, B::DpadDown},
            {14, B::DpadLeft},  {15, B::DpadRight},  {16, B::Guide},
        };
        for (const auto& [index, button] : buttons)
            if (index < s.numButtons) pad.buttons[size_t(button)] = s.digitalButton[index];
        using A = GamepadAxis;
        pad.axes[size_t(A::LeftX)] = float(s.axis[0]);
        // The browser reports stick down as positive; the sign is flipped so that up is positive.
        pad.axes[size_t(A::LeftY)] = -float(s.axis[1]);
        pad.axes[size_t(A::RightX)] = float(s.axis[2]);
        pad.axes[size_t(A::RightY)] = -float(s.axis[3]);
        // Browser triggers are buttons with a value from 0 to 1, so they need no rescaling.
        pad.axes[size_t(A::LeftTrigger)] = float(s.analogButton[6]);
        pad.axes[size_t(A::RightTrigger)] = float(s.analogButton[7]);
        break;
    }
    return pad;
}

/// Hands the page's events to `input` (nullptr: to no one).
void listen(WebInput* input) {
    const bool on = input != nullptr;
    emscripten_set_touchstart_callback(kCanvas, input, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchmove_callback(kCanvas, input, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchend_callback(kCanvas, input, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchcancel_callback(kCanvas, input, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_mousedown_callback(kCanvas, input, EM_TRUE, on ? onMouse : nullptr);
    // Release and movement are heard on the whole window, so a drag that leaves the canvas still
    // moves and ends.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, input, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, input, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_visibilitychange_callback(input, EM_TRUE, on ? onVisibility : nullptr);
}

} // namespace

WebInput::WebInput(std::function<glm::vec2(glm::vec2 css)> toFramebuffer)
    : toFramebuffer_(std::move(toFramebuffer)) {
    live = this;
    listen(this);
    rc_web_listen_motion();
    EmscriptenVisibilityChangeEvent now;
    // The page may already be hidden at the start. No callback is set yet, so Window learns of it
    // when it next compares `hidden()` with its own state.
    if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = now.hidden;
}

WebInput::~WebInput() {
    // The handlers come off before `live` is cleared, so the page stops calling in first.
    listen(nullptr);
    if (live == this) live = nullptr;
}

GamepadState WebInput::poll() {
    double m[4];
    // `motion_` is tested first, so a reading is not taken from the page while nobody would
    // receive it.
    if (motion_ && rc_web_take_motion(m))
        motion_(gravityOnScreen({float(m[0]), float(m[1]), float(m[2])}, m[3]));
    if (denied_ && !deniedTold_ && rc_web_motion_denied()) {
        // Marked before the call, so the refusal is told once. With no callback set nothing is
        // marked, and one set later still hears of it.
        deniedTold_ = true;
        denied_();
    }
    return hidden_ ? GamepadState{} : readStandardGamepad();
}

#else

// Native builds read their input through GLFW (Window); here only the event handling runs, for tests.
WebInput::WebInput(std::function<glm::vec2(glm::vec2 css)> toFramebuffer)
    : toFramebuffer_(std::move(toFramebuffer)) {}
WebInput::~WebInput() = default;
GamepadState WebInput::poll() {
    return {};
}

#endif

} // namespace rc
