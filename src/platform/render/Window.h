/// Window: the desktop window (GLFW) with an OpenGL ES 3.0 context.
///
/// `create` opens it (resizable, optionally fullscreen, vsync) or returns
/// nullptr with the reason logged — e.g. with no display; `displayAvailable()`
/// tells beforehand. The context comes from the window system's own API and
/// falls back to EGL. One window at a time is the intended use.
///
/// Each frame the program calls `pollEvents()` (which feeds the attached
/// InputRouter and fires the app-state callback), then `runtime.tick()`
/// (the renderer draws), then `swapBuffers()`.
///
/// Events:
/// - mouse buttons and movement go to the router as pointer 0 (left button),
///   in framebuffer pixels; keys as rc::Key (repeats ignored); the first
///   connected gamepad is read on every `pollEvents()`; F11 toggles fullscreen.
/// - the app-state callback gets `true` when the window loses focus or is
///   iconified and `false` when it is back: once per `pollEvents()` at most,
///   only when the state differs from the last one reported (a focus flicker
///   within one poll reports nothing); on the way out the router's keys and
///   pointers are released, so nothing stays held.
/// - the viewport size of the router follows the framebuffer size.
/// Callbacks run inside `pollEvents()`, on the main thread.
///
/// In the browser build the window is the page's canvas: touches (one pointer
/// per finger), the mouse, device motion and gamepads come through WebInput;
/// the page hidden or shown is the background state, reported at once (the
/// browser runs no frames while the page is hidden); the canvas size is the
/// framebuffer size; fullscreen and vsync are the browser's.
#pragma once

#include "platform/render/RenderTarget.h"

#include <functional>
#include <memory>
#include <string>

struct GLFWwindow;

namespace rc {

class InputRouter;
class WebInput;

struct WindowSettings {
    std::string title = "Road Crew";
    int width = 1280; ///< window size in screen coordinates when windowed
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
};

class Window final : public RenderTarget {
  public:
    static std::unique_ptr<Window> create(const WindowSettings& settings = {}, std::string* error = nullptr);
    /// Whether a window can be opened here (a display server answers).
    static bool displayAvailable();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- RenderTarget
    bool makeCurrent() override;
    glm::ivec2 framebufferSize() const override;
    bool presentsFrames() const override { return true; }

    void pollEvents();
    void swapBuffers();
    bool shouldClose() const;
    void requestClose();

    void setFullscreen(bool fullscreen);
    bool fullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    void setVsync(bool vsync);
    void setTitle(const std::string& title);

    /// Window size in screen coordinates (may differ from the framebuffer on high-DPI screens).
    glm::ivec2 windowSize() const;
    bool focused() const { return focused_; }
    bool iconified() const { return iconified_; }
    bool inBackground() const { return background_; }

    /// The router that gets this window's input (nullptr detaches).
    void attachInput(InputRouter* router);
    void setAppStateCallback(std::function<void(bool background)> callback) {
        appState_ = std::move(callback);
    }
    /// Gravity in screen axes (g) from the device's motion sensor, once per `pollEvents()` after a new
    /// reading (the browser build on a phone; never on a desktop).
    void setMotionCallback(std::function<void(const glm::vec3& gravity)> callback);
    /// Called once, from a `pollEvents()`, when access to the motion sensor was refused.
    void setMotionDeniedCallback(std::function<void()> callback);

  private:
    Window() = default;
    void updateBackground();
    static void onKey(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void onMouseButton(GLFWwindow* w, int button, int action, int mods);
    static void onCursor(GLFWwindow* w, double x, double y);
    static void onFocus(GLFWwindow* w, int focused);
    static void onIconify(GLFWwindow* w, int iconified);
    static void onFramebufferSize(GLFWwindow* w, int width, int height);
    glm::vec2 toFramebuffer(double x, double y) const;

    /// Windows alive; GLFW is initialised with the first and terminated with the last.
    static int liveWindows_;

    GLFWwindow* window_ = nullptr;
    InputRouter* router_ = nullptr;
    std::unique_ptr<WebInput> web_; ///< the page's input (browser build only)
    std::function<void(bool)> appState_;
    bool fullscreen_ = false;
    bool vsync_ = true;
    bool focused_ = true;
    bool iconified_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    glm::dvec2 cursor_{0.0}; ///< last cursor position, screen coordinates
    bool cursorKnown_ = false;
    glm::ivec2 windowedPos_{100, 100};
    glm::ivec2 windowedSize_{1280, 720};
};

} // namespace rc
