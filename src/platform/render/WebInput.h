/// WebInput: the browser's input for the window of the web build — touches,
/// the mouse, device motion, gamepads and page visibility — read through
/// emscripten's html5 callbacks on the page's canvas ("#canvas").
///
/// - Touches: every finger is its own pointer into the router (pointer ids from
///   1 up, reused once a finger lifts; the mouse is pointer 0), at its position
///   in framebuffer pixels, so one finger holds a pedal while another steers.
///   A cancelled touch (the browser took it over) is released outside every
///   control, so it clicks nothing. The touch callbacks keep the browser from
///   also making mouse events of them.
/// - Device motion: the latest `accelerationIncludingGravity` of the page's
///   devicemotion events is turned into gravity in g in the axes of the screen
///   as it is turned now (x right, y up, z out of the screen: a phone held in
///   landscape reads its left-right tilt in x) and handed to the motion
///   callback once per `poll()`, only after an event came.
/// - Gamepads: the first connected gamepad with the standard mapping.
/// - Visibility: the page hidden or shown calls the visibility callback at
///   once (while the page is hidden the browser runs no frames, so waiting for
///   the next frame would be too late to save).
///
/// Made and owned by the Window on the web build; callbacks run on the main
/// thread, between frames. Only one lives at a time (the browser has one canvas).
#pragma once

#include "platform/render/Keys.h"

#include <functional>
#include <map>

#include <glm/glm.hpp>

namespace rc {

class InputRouter;

class WebInput {
  public:
    /// `toFramebuffer` turns canvas CSS pixels into framebuffer pixels.
    explicit WebInput(std::function<glm::vec2(glm::vec2 css)> toFramebuffer);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    void setRouter(InputRouter* router) { router_ = router; }
    void setVisibilityCallback(std::function<void(bool hidden)> callback) {
        visibility_ = std::move(callback);
    }
    void setMotionCallback(std::function<void(const glm::vec3& gravity)> callback) {
        motion_ = std::move(callback);
    }
    /// Called once, from a `poll()`, when the page was refused motion access.
    void setMotionDeniedCallback(std::function<void()> callback) { denied_ = std::move(callback); }
    bool hidden() const { return hidden_; }

    /// Hands on the latest device motion; returns the first standard gamepad's state.
    GamepadState poll();

    /// Gravity in screen axes (g) from an `accelerationIncludingGravity` reading
    /// (m/s², device axes) and the screen's orientation angle (degrees, as
    /// `screen.orientation.angle`). Pure, for tests.
    static glm::vec3 gravityOnScreen(const glm::vec3& accelerationIncludingGravity,
                                     double screenAngleDegrees);

    // What the html5 callbacks hand on (also callable by tests, on every build).
    enum class Phase { Start, Move, End, Cancel };
    struct Touch {
        long id = 0;          ///< the browser's touch identifier
        glm::vec2 css{0.0f};  ///< position on the canvas, CSS pixels
        bool changed = false; ///< this touch is what the event is about
    };
    /// A touch event: every touch on the screen, the changed ones marked.
    void touch(Phase phase, const Touch* touches, int count);
    /// A left-button mouse event (other buttons are ignored).
    void mouse(Phase phase, int button, const glm::vec2& css);
    void visibility(bool hidden);

  private:
    int pointerFor(long touchId, bool create);

    std::function<glm::vec2(glm::vec2)> toFramebuffer_;
    InputRouter* router_ = nullptr;
    std::function<void(bool)> visibility_;
    std::function<void(const glm::vec3&)> motion_;
    std::function<void()> denied_;
    bool deniedTold_ = false;
    std::map<long, int> fingers_; ///< touch identifier -> pointer id
    bool mouseDown_ = false;
    bool hidden_ = false;
};

} // namespace rc

#ifdef __EMSCRIPTEN__
// The page-side functions of the browser build (web/roadcrew-lib.js).
extern "C" {
/// 1 when the program runs in a page with its canvas, 0 under node.
int rc_web_has_canvas();
/// Opens an address in a new tab; 1 when the browser took it.
int rc_web_open_url(const char* url);
/// Hands the saved-progress folder on to the browser's storage.
void rc_web_flush_save(const char* folder);
/// Starts keeping the latest devicemotion reading.
void rc_web_listen_motion();
/// 1 and out = {x, y, z (m/s², device axes), screen angle (degrees)} when a reading came since the last call.
int rc_web_take_motion(double* out);
/// 1 when the player or the browser refused the page motion access.
int rc_web_motion_denied();
}
#endif
