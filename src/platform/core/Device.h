/// Device: the services of the device the game runs on.
///
/// - `openUrl`: only "https:", "http:" and "market:" addresses are accepted; they
///   go to the platform's opener: the desktop program installs `openWithDesktop`
///   (xdg-open started without a shell, the address its one argument; the
///   game does not wait for it, and finished openers are reaped on the next
///   open), the web build its own (a new browser tab), tests a recording one;
///   headless runs only log the address. Anything else is refused with a
///   logged error. Returns whether the address was accepted.
/// - `quit`: asks the frame loop to stop after the current frame.
/// - `memoryMegabytes`: physical memory of the device (settable for tests).
/// - screen sleep: -1 never sleep, -2 the system's setting (default), or seconds.
/// - accelerometer: gravity in device axes, in g (x right, y up, z out of screen);
///   fed by the platform, a script or a test.
/// - motion denied: the player (or the browser) refused the game access to the
///   tilt sensor; the sensor may exist but sends nothing, so settings can say
///   why tilt is off rather than that there is no sensor.
/// Owned by the Runtime; main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

class Device {
  public:
    using UrlOpener = std::function<bool(const std::string& url)>;
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    Device();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool openUrl(const std::string& url);
    /// Replaces the opener (the desktop program installs one that launches the browser).
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    /// Whether a URL has an accepted scheme and no control characters.
    static bool isAllowedUrl(const std::string& url);
    /// Opener for desktops: runs `xdg-open <url>` without a shell; false when it could not start.
    bool openWithDesktop(const std::string& url);
    /// The same with another program found on PATH (tests use a recording one).
    bool openWithProgram(const char* program, const std::string& url);
    /// Installs `openWithDesktop` as the opener (the desktop program does).
    void useDesktopOpener();
    /// Collects the openers that have ended.
    void reapOpeners();

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    int memoryMegabytes() const { return memoryMegabytes_; }
    void setMemoryMegabytes(int mb) { memoryMegabytes_ = mb; }

    int screenSleepTimeout() const { return screenSleep_; }
    void setScreenSleepTimeout(int value) { screenSleep_ = value; }

    glm::vec3 accelerometer() const { return accelerometer_; }
    /// A reading from the device's tilt sensor; a device that reports one has one.
    void setAccelerometer(const glm::vec3& g) {
        accelerometer_ = g;
        hasAccelerometer_ = true;
    }
    /// Whether the device has a tilt sensor (false until a reading comes, or set).
    bool hasAccelerometer() const { return hasAccelerometer_; }
    void setHasAccelerometer(bool has) { hasAccelerometer_ = has; }
    /// Whether access to the tilt sensor was refused (set by the web build).
    bool motionDenied() const { return motionDenied_; }
    void setMotionDenied(bool denied) { motionDenied_ = denied; }

  private:
    UrlOpener opener_;
    std::vector<int> openers_; ///< started and not yet reaped (so none stays a zombie)
    bool quitRequested_ = false;
    int memoryMegabytes_ = 0;
    int screenSleep_ = kSystemSetting;
    glm::vec3 accelerometer_{0.0f, -1.0f, 0.0f};
    bool hasAccelerometer_ = false;
    bool motionDenied_ = false;
};

} // namespace rc
