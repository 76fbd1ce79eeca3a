/*
 * Turns live input into timed text lines, writing a value only when it differs from the last one
 * written. The program calls beginFrame() ahead of each tick, the router calls the record methods
 * as input arrives, and nearly all output passes through line(), which stamps the frame. An open
 * file_ is the sole sign of an active recording: if opening fails, or after finish(), calls write
 * nothing.
 */
#include "app/Recorder.h"

#include "app/Script.h"
#include "platform/core/Runtime.h"

namespace rc::app {

namespace {

/// A float in digits that read back the same float.
std::string exact(float v) {
    // Nine significant digits are enough to restore any float exactly.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

} // namespace

Recorder::Recorder(Runtime& runtime, InputRouter& router, const std::string& path)
    : runtime_(runtime), router_(router) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        logError("cannot write the recording " + path);
        return;
    }
    std::fputs("# A recorded session: play it back with roadcrew --headless --script FILE\n", file_);
    accel_ = runtime_.device().accelerometer();
    // The router may have its size already, so it is written here instead of waiting for a change.
    recordViewport(router_.viewportSize());
    router_.setRecorder(this);
    appListener_ = runtime_.addAppStateListener(
        [this](bool background) { line(background ? "background" : "foreground"); });
}

Recorder::~Recorder() {
    if (!file_) return;
    router_.setRecorder(nullptr);
    runtime_.removeAppStateListener(appListener_);
    std::fclose(file_);
}

void Recorder::line(const std::string& command) {
    if (!file_) return;
    // frameCount counts frames already run, so input arriving after frame 120 is stamped 121.
    const std::string text = "frame " + std::to_string(runtime_.time().frameCount + 1) + " " + command + "\n";
    std::fputs(text.c_str(), file_);
    std::fflush(file_);
}

void Recorder::beginFrame(double realSeconds) {
    // frameTime_ starts empty, so the first frame writes its length whatever it is.
    if (!frameTime_ || *frameTime_ != realSeconds) {
        frameTime_ = realSeconds;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", realSeconds);
        line(std::string("frame-time ") + buf);
    }
    const glm::vec3 g = runtime_.device().accelerometer();
    if (g != accel_) {
        accel_ = g;
        line("accel " + exact(g.x) + " " + exact(g.y) + " " + exact(g.z));
    }
}

void Recorder::finish() {
    if (!file_) return;
    // Bypasses line() because the end belongs to the last frame run, without the + 1: after 120
    // frames it is "frame 120 end". With no frame run, no end is written.
    if (runtime_.time().frameCount > 0)
        std::fprintf(file_, "frame %lld end\n", static_cast<long long>(runtime_.time().frameCount));
    router_.setRecorder(nullptr);
    runtime_.removeAppStateListener(appListener_);
    std::fclose(file_);
    // Null keeps the destructor from withdrawing and closing a second time.
    file_ = nullptr;
}

void Recorder::recordPointer(Pointer what, int pointerId, const glm::vec2& pixel) {
    const char* word = what == Pointer::Down ? "down" : what == Pointer::Move ? "move" : "up";
    line(std::string("pointer ") + word + " " + std::to_string(pointerId) + " " + exact(pixel.x) + " " +
         exact(pixel.y));
}

void Recorder::recordCancelPointers() {
    line("pointer-cancel");
}

void Recorder::recordKey(Key key, bool down) {
    if (key == Key::Unknown || key == Key::Count) return; // the router drops them too
    line(std::string("key ") + (down ? "down " : "up ") + keyWord(key));
}

void Recorder::recordReleaseKeys() {
    line("release-keys");
}

void Recorder::recordGamepad(const GamepadState& pad) {
    if (pad.connected == pad_.connected && pad.buttons == pad_.buttons && pad.axes == pad_.axes) return;
    pad_ = pad;
    if (!pad.connected) {
        line("gamepad off");
        return;
    }
    std::string text = "gamepad on ";
    // One digit per button in array order, then the axes separated by spaces.
    for (bool b : pad.buttons)
        text += b ? '1' : '0';
    for (float a : pad.axes)
        text += " " + exact(a);
    line(text);
}

void Recorder::recordViewport(const glm::ivec2& pixels) {
    if (pixels == viewport_) return;
    viewport_ = pixels;
    line("viewport " + std::to_string(pixels.x) + " " + std::to_string(pixels.y));
}

} // namespace rc::app
