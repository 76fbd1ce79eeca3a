/// Recorder: writes the player's input of a session as a script (`--record FILE`)
/// that `--script FILE` plays back headless, frame for frame.
///
/// Every line is a `frame N` command (see docs/scripts.md): N is the frame in
/// which the game handles the input (the one that runs next when it arrives).
/// It writes the frame size at the start and when it changes, each frame's length
/// (`frame-time`, when it changes), raw pointer, key and gamepad input (gamepad
/// states as they change), tilt as it changes, the app going to the background
/// and back, and at `finish()` an `end` in the last frame that ran. Played back,
/// the run sees the same input in the same frames for the same times, so its
/// trace is the same line for line.
///
/// Lifetime: made by the program after the runtime and the input router, and
/// destroyed before either (it withdraws from both). The file is flushed after
/// each line, so a session that crashes leaves its recording. Main thread only.
#pragma once

#include "platform/render/InputRouter.h"

#include <cstdio>
#include <optional>
#include <string>

namespace rc {
class Runtime;
}

namespace rc::app {

class Recorder final : public InputRecorder {
  public:
    Recorder(Runtime& runtime, InputRouter& router, const std::string& path);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool ok() const { return file_ != nullptr; }
    /// Before each frame: its length and the device's tilt.
    void beginFrame(double realSeconds);
    /// The session is over: `end` in the last frame that ran. Nothing is written after it.
    void finish();

    // --- InputRecorder
    void recordPointer(Pointer what, int pointerId, const glm::vec2& pixel) override;
    void recordCancelPointers() override;
    void recordKey(Key key, bool down) override;
    void recordReleaseKeys() override;
    void recordGamepad(const GamepadState& pad) override;
    void recordViewport(const glm::ivec2& pixels) override;

  private:
    /// Writes `frame <next frame> <command>`.
    void line(const std::string& command);

    Runtime& runtime_;
    InputRouter& router_;
    std::FILE* file_ = nullptr;
    int appListener_ = 0;
    std::optional<double> frameTime_;
    glm::vec3 accel_{0.0f};
    GamepadState pad_;
    glm::ivec2 viewport_{0};
};

} // namespace rc::app
