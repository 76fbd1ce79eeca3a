/*
 * Opens a GLFW window with an OpenGL ES 3.0 context and routes its events to an InputRouter.
 * `create` starts GLFW for the first window and the destructor stops it after the last, both by
 * way of a shared count. GLFW calls static handlers, which recover the Window from the user
 * pointer; key, mouse and size handlers forward to the router, while focus and iconify handlers
 * just store flags. `pollEvents` runs those handlers, then settles the background state from the
 * flags, then passes on viewport size and gamepad. In the browser build a WebInput replaces the
 * mouse, focus and gamepad parts.
 */
#include "platform/render/Window.h"

#include "platform/core/Log.h"
#include "platform/render/InputRouter.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>

#include "platform/render/WebInput.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

namespace rc {

namespace {

void logGlfwError(int code, const char* text) {
    logWarning("GLFW error " + std::to_string(code) + ": " + (text ? text : ""));
}

// The error callback is set before glfwInit, which GLFW allows, so that the reason for a failed
// start is logged too.
bool initGlfw() {
    glfwSetErrorCallback(logGlfwError);
    return glfwInit() == GLFW_TRUE;
}

// Maps a GLFW key code to Key. The three ranges are shifted by offset, so Key must keep its
// letters, digits and F1 to F12 contiguous and in order: GLFW_KEY_C becomes Key::A + 2. Keys not
// listed become Key::Unknown, which `onKey` drops.
Key translateKey(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return Key(int(Key::A) + (key - GLFW_KEY_A));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return Key(int(Key::Num0) + (key - GLFW_KEY_0));
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return Key(int(Key::F1) + (key - GLFW_KEY_F1));
    switch (key) {
    case GLFW_KEY_SPACE:
        return Key::Space;
    case GLFW_KEY_ENTER:
    // Both Enter keys become one Key, so the router cannot tell them apart.
    case GLFW_KEY_KP_ENTER:
        return Key::Enter;
    case GLFW_KEY_ESCAPE:
        return Key::Escape;
    case GLFW_KEY_BACKSPACE:
        return Key::Backspace;
    case GLFW_KEY_TAB:
        return Key::Tab;
    case GLFW_KEY_LEFT:
        return Key::Left;
    case GLFW_KEY_RIGHT:
        return Key::Right;
    case GLFW_KEY_UP:
        return Key::Up;
    case GLFW_KEY_DOWN:
        return Key::Down;
    case GLFW_KEY_LEFT_SHIFT:
        return Key::LeftShift;
    case GLFW_KEY_RIGHT_SHIFT:
        return Key::RightShift;
    case GLFW_KEY_LEFT_CONTROL:
        return Key::LeftControl;
    case GLFW_KEY_RIGHT_CONTROL:
        return Key::RightControl;
    case GLFW_KEY_LEFT_ALT:
        return Key::LeftAlt;
    case GLFW_KEY_RIGHT_ALT:
        return Key::RightAlt;
    default:
        return Key::Unknown;
    }
}

#ifndef __EMSCRIPTEN__
// Reads the first joystick slot that GLFW has a gamepad mapping for and whose state can be
// fetched; with none, the returned state is the default one.
GamepadState readGamepad() {
    GamepadState pad;
    for (int j = GLFW_JOYSTICK_1; j <= GLFW_JOYSTICK_LAST; ++j) {
        GLFWgamepadstate s;
        if (!glfwJoystickIsGamepad(j) || !glfwGetGamepadState(j, &s)) continue;
        pad.connected = true;
        // One index serves both arrays, so GamepadButton must keep the order of GLFW's gamepad
        // buttons.
        for (size_t b = 0; b < size_t(GamepadButton::Count); ++b)
            pad.buttons[b] = s.buttons[b] == GLFW_PRESS;
        using A = GamepadAxis;
        pad.axes[size_t(A::LeftX)] = s.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
        // GLFW gives stick down as positive; the sign is flipped so that up is positive, as in the
        // browser build.
        pad.axes[size_t(A::LeftY)] = -s.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
        pad.axes[size_t(A::RightX)] = s.axes[GLFW_GAMEPAD_AXIS_RIGHT_X];
        pad.axes[size_t(A::RightY)] = -s.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y];
        // GLFW triggers rest at -1 and reach 1 when fully pressed. This maps them to 0 to 1: -1
        // gives 0, 0 gives 0.5 and 1 gives 1.
        pad.axes[size_t(A::LeftTrigger)] = (s.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] + 1.0f) * 0.5f;
        pad.axes[size_t(A::RightTrigger)] = (s.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] + 1.0f) * 0.5f;
        break;
    }
    return pad;
}
#endif

// Null until `create` has set the user pointer, which is why the handlers test the result.
Window* self(GLFWwindow* w) {
    return static_cast<Window*>(glfwGetWindowUserPointer(w));
}

} // namespace

int Window::liveWindows_ = 0;

bool Window::displayAvailable() {
#ifdef __EMSCRIPTEN__
    // The page's canvas (none under node, which runs the program headless).
    return rc_web_has_canvas() != 0;
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset. With neither display named, GLFW is not even tried.
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    // An open window already proves the point, and the probe below would end in glfwTerminate,
    // which destroys every open window.
    if (liveWindows_ > 0) return true;
    // A failed probe is an expected answer, so GLFW's errors are silenced here; `initGlfw` sets
    // the logging callback again when a window is created.
    glfwSetErrorCallback(nullptr);
    const bool ok = glfwInit() == GLFW_TRUE;
    if (ok) glfwTerminate();
    return ok;
}

std::unique_ptr<Window> Window::create(const WindowSettings& settings, std::string* error) {
    auto fail = [error](const std::string& message) -> std::unique_ptr<Window> {
        logError("Window: " + message);
        if (error) *error = message;
        return nullptr;
    };
    // Fails before the count is raised, since no Window exists yet whose destructor would lower it
    // again.
    if (liveWindows_ == 0 && !initGlfw()) return fail("no display to open a window on (GLFW cannot start)");
    // Raised together with the Window's creation: from here on, an early return destroys `win`,
    // and its destructor lowers the count and stops GLFW if it reaches 0.
    ++liveWindows_;
    std::unique_ptr<Window> win(new Window());

    // GLFW keeps hints between calls, so leftovers from an earlier window, such as the EGL choice
    // below, are cleared first.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, settings.resizable ? GLFW_TRUE : GLFW_FALSE);
    // The renderer draws into its own (multisampled) buffers and copies the result here.
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    GLFWmonitor* monitor = settings.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    int width = settings.width, height = settings.height;
    if (monitor) {
        // Taking the monitor's current mode avoids switching its resolution. If the mode cannot be
        // read, the size from the settings stays.
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
            width = mode->width;
            height = mode->height;
        }
    }
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas to itself; fullscreen comes from a tap on the page.
    monitor = nullptr;
    width = height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    // GLFW refuses a window with a zero side, which a canvas without a layout could give.
    width = std::max(width, 1);
    height = std::max(height, 1);
#else
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
#endif
    win->window_ = glfwCreateWindow(width, height, settings.title.c_str(), monitor, nullptr);
#ifndef __EMSCRIPTEN__
    // The native API may be unable to make an ES context. The second try changes that one hint;
    // the others still hold.
    if (!win->window_) {
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
        win->window_ = glfwCreateWindow(width, height, settings.title.c_str(), monitor, nullptr);
    }
#endif
    if (!win->window_) return fail("cannot open a window with an OpenGL ES 3.0 context");

    // Follows the monitor actually used: with no primary monitor, a fullscreen request ends up
    // windowed and is recorded as such.
    win->fullscreen_ = monitor != nullptr;
    // Kept for a window that starts fullscreen: leaving fullscreen then uses this size and the
    // default position (100, 100).
    win->windowedSize_ = {settings.width, settings.height};
    // The handlers find their Window through this pointer. It stays valid while the unique_ptr is
    // handed around, because the object itself does not move.
    glfwSetWindowUserPointer(win->window_, win.get());
    glfwSetKeyCallback(win->window_, onKey);
#ifdef __EMSCRIPTEN__
    // Touches, the mouse, motion and the page's visibility come through the page's own events: GLFW makes
    // one mouse of every finger, without positions.
    Window* self = win.get();
    win->web_ =
        std::make_unique<WebInput>([self](glm::vec2 css) { return self->toFramebuffer(css.x, css.y); });
    // The argument is ignored because `updateBackground` reads `hidden()` itself. Calling it from
    // the event reports the change without waiting for the next poll.
    win->web_->setVisibilityCallback([self](bool) { self->updateBackground(); });
    glfwMakeContextCurrent(win->window_);
    win->vsync_ = true; // the browser shows frames at the display's own pace
#else
    glfwSetMouseButtonCallback(win->window_, onMouseButton);
    glfwSetCursorPosCallback(win->window_, onCursor);
    glfwSetWindowFocusCallback(win->window_, onFocus);
    glfwSetWindowIconifyCallback(win->window_, onIconify);
    glfwSetFramebufferSizeCallback(win->window_, onFramebufferSize);
    glfwMakeContextCurrent(win->window_);
    win->setVsync(settings.vsync);
#endif
    return win;
}

Window::~Window() {
#ifdef __EMSCRIPTEN__
    // Goes first, so the page's handlers are off before the window they refer to is destroyed.
    web_.reset();
#endif
    if (window_) glfwDestroyWindow(window_);
    // The window has to be destroyed before this, as glfwTerminate ends the library for everyone;
    // only the last Window calls it.
    if (--liveWindows_ == 0) glfwTerminate();
}

bool Window::makeCurrent() {
    if (!window_) return false;
    // Switching contexts can be costly, so it is skipped when this one is already current.
    if (glfwGetCurrentContext() != window_) glfwMakeContextCurrent(window_);
    return true;
}

glm::ivec2 Window::framebufferSize() const {
    int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
    // The page keeps the canvas's pixels at its size on the screen.
    emscripten_get_canvas_element_size("#canvas", &w, &h);
#else
    glfwGetFramebufferSize(window_, &w, &h);
#endif
    return {w, h};
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    // CSS sizes may be fractional; the cast drops the fraction, so 812.7 becomes 812.
    w = int(cssW);
    h = int(cssH);
#else
    glfwGetWindowSize(window_, &w, &h);
#endif
    return {w, h};
}

// Runs one round of input in a fixed order: events first, then the background state they lead to,
// then the gamepad, which must know that state.
void Window::pollEvents() {
    glfwPollEvents();
    // Focus and iconify events are summed up once per poll, so a focus flicker
    // (out and back in within one poll, as at start-up) reports nothing.
    updateBackground();
#ifdef __EMSCRIPTEN__
    // Polled even without a router, because this call also delivers the motion and motion-refused
    // callbacks.
    const GamepadState pad = web_->poll();
#else
    const GamepadState pad = background_ ? GamepadState{} : readGamepad();
#endif
    if (router_) {
        // Set on every poll, since the browser build registers no size handler and would otherwise
        // miss a resized canvas.
        router_->setViewportSize(framebufferSize());
        // An empty state in the background keeps a held stick or button from staying active.
        router_->setGamepad(background_ ? GamepadState{} : pad);
    }
}

void Window::swapBuffers() {
    glfwSwapBuffers(window_);
}

bool Window::shouldClose() const {
    return glfwWindowShouldClose(window_) == GLFW_TRUE;
}

void Window::requestClose() {
    // Only raises the flag that `shouldClose` reads; the window stays open until its owner
    // destroys it.
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

void Window::setFullscreen(bool on) {
    if (on == fullscreen_) return;
#ifdef __EMSCRIPTEN__
    return; // the page goes fullscreen from a tap (browsers allow it only in answer to one)
#endif
    if (on) {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        // Returns before anything is changed, so the window stays windowed and `fullscreen_` stays
        // false.
        if (!mode) {
            logWarning("Window: no monitor for fullscreen");
            return;
        }
        // The windowed place must be saved before the switch, because afterwards GLFW reports the
        // fullscreen one. The other branch restores it.
        glfwGetWindowPos(window_, &windowedPos_.x, &windowedPos_.y);
        glfwGetWindowSize(window_, &windowedSize_.x, &windowedSize_.y);
        glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        glfwSetWindowMonitor(window_, nullptr, windowedPos_.x, windowedPos_.y, windowedSize_.x,
                             windowedSize_.y, 0);
    }
    fullscreen_ = on;
    // Changing the monitor may drop the swap interval.
    setVsync(vsync_);
}

void Window::setVsync(bool vsync) {
#ifdef __EMSCRIPTEN__
    return; // frames come at the browser's pace
#endif
    // Remembered so that `setFullscreen` can apply it again.
    vsync_ = vsync;
    // The swap interval belongs to the current context, so this window's context has to be current
    // first.
    makeCurrent();
    glfwSwapInterval(vsync ? 1 : 0);
}

void Window::setTitle(const std::string& title) {
    glfwSetWindowTitle(window_, title.c_str());
}

// Stores the router without owning it, so it must be detached with nullptr before it is destroyed.
// The browser build's WebInput holds its own copy of the pointer, hence the second call.
void Window::attachInput(InputRouter* router) {
    router_ = router;
#ifdef __EMSCRIPTEN__
    web_->setRouter(router);
#endif
    // Gives the router a valid viewport at once instead of at the next poll.
    if (router_) router_->setViewportSize(framebufferSize());
}

// Scales a window position to framebuffer pixels. With a 1280x720 window and a 2560x1440
// framebuffer the ratio is 2, so (100, 50) becomes (200, 100). A window side of 0 would divide by
// zero, so the ratio is then 1.
glm::vec2 Window::toFramebuffer(double x, double y) const {
    const glm::ivec2 ws = windowSize(), fb = framebufferSize();
    const glm::vec2 ratio = ws.x > 0 && ws.y > 0 ? glm::vec2(fb) / glm::vec2(ws) : glm::vec2(1.0f);
    return glm::vec2(float(x), float(y)) * ratio;
}

void Window::setMotionCallback(std::function<void(const glm::vec3& gravity)> callback) {
#ifdef __EMSCRIPTEN__
    web_->setMotionCallback(std::move(callback));
#else
    (void)callback; // desktops have no motion sensor
#endif
}

void Window::setMotionDeniedCallback(std::function<void()> callback) {
#ifdef __EMSCRIPTEN__
    web_->setMotionDeniedCallback(std::move(callback));
#else
    (void)callback; // nothing asks a desktop for motion access
#endif
}

void Window::updateBackground() {
#ifdef __EMSCRIPTEN__
    const bool background = web_->hidden();
#else
    const bool background = !focused_ || iconified_;
#endif
    if (background == background_) return;
    // Stored before the callbacks, so code they call already sees the new state in
    // `inBackground()`.
    background_ = background;
    if (background && router_) {
        // Releases that happen while the window is away may never arrive, so everything held is
        // let go here, before the app is told. Clearing `mouseDown_` makes `onMouseButton` ignore
        // a late release.
        router_->releaseKeys();
        router_->cancelPointers();
        mouseDown_ = false;
    }
    if (appState_) appState_(background);
}

void Window::onKey(GLFWwindow* w, int key, int, int action, int) {
    Window* win = self(w);
    if (!win || action == GLFW_REPEAT) return;
    // Handled before the router test, so F11 works with no router attached; the press is not
    // passed on.
    if (key == GLFW_KEY_F11 && action == GLFW_PRESS) {
        win->toggleFullscreen();
        return;
    }
    const Key k = translateKey(key);
    if (!win->router_ || k == Key::Unknown) return;
    if (action == GLFW_PRESS) win->router_->keyDown(k);
    if (action == GLFW_RELEASE) win->router_->keyUp(k);
}

void Window::onMouseButton(GLFWwindow* w, int button, int action, int) {
    Window* win = self(w);
    if (!win || !win->router_ || button != GLFW_MOUSE_BUTTON_LEFT) return;
    // A click can come before any cursor movement has been reported; the position is then asked
    // for once, instead of using the initial (0, 0).
    if (!win->cursorKnown_) {
        glfwGetCursorPos(w, &win->cursor_.x, &win->cursor_.y);
        win->cursorKnown_ = true;
    }
    const glm::vec2 p = win->toFramebuffer(win->cursor_.x, win->cursor_.y);
    if (action == GLFW_PRESS) {
        win->mouseDown_ = true;
        win->router_->pointerDown(0, p);
    } else if (action == GLFW_RELEASE && win->mouseDown_) {
        win->mouseDown_ = false;
        win->router_->pointerUp(0, p);
    }
}

void Window::onCursor(GLFWwindow* w, double x, double y) {
    Window* win = self(w);
    if (!win) return;
    // Recorded even with no router or button held, because `onMouseButton` takes the position of a
    // press from here.
    win->cursor_ = {x, y};
    win->cursorKnown_ = true;
    if (win->router_ && win->mouseDown_) win->router_->pointerMove(0, win->toFramebuffer(x, y));
}

void Window::onFocus(GLFWwindow* w, int focused) {
    if (Window* win = self(w)) {
        // Only noted here, as in `onIconify`; `pollEvents` judges both flags together once all
        // events are in.
        win->focused_ = focused == GLFW_TRUE;
    }
}

void Window::onIconify(GLFWwindow* w, int iconified) {
    if (Window* win = self(w)) {
        win->iconified_ = iconified == GLFW_TRUE;
    }
}

void Window::onFramebufferSize(GLFWwindow* w, int width, int height) {
    Window* win = self(w);
    // Passes the size on while events are still being handled, so later ones in the same poll meet
    // the new viewport.
    if (win && win->router_) win->router_->setViewportSize({width, height});
}

} // namespace rc
