// ControlTuning: the player's steering settings — steering sensitivity and the
// tilt dead zone — kept in the store and handed to the vehicle control
// settings for the run.
//
// - when created: the stored values (PrefKeys::kSteerSensitivity, 50..200 %,
//   default 100; PrefKeys::kTiltDeadZone, 0..15 degrees, default 0; values out
//   of range are brought into it) go to ControlSettings; the sliders, when set,
//   get their ranges and the values (without their change events) and are
//   listened to; the value texts show "100%" and "3°"; `noTiltSensor` is shown
//   exactly while the device has no tilt sensor (its text says that TILT then
//   steers with the buttons, keys and gamepad), `tiltDenied` instead of it
//   while no reading came because access to the sensor was refused (its text
//   says how to allow it). So one instance without
//   sliders applies the settings wherever a scene starts.
// - `SetSensitivity(percent)`, `SetDeadZone(degrees)` (also every slider
//   change): snap to whole steps, clamp, apply, store and show.
// - the excavator's controls: `SetExcavatorControls(layout)` (0 buttons, 1 two
//   sticks) and `SetLeverPattern(pattern)` (0 simple, 1 ISO, 2 SAE) store the
//   choice (PrefKeys::kExcavatorControls, kLeverPattern; the excavator's level
//   reads them every frame) and tint the chosen button of `layoutButtons` /
//   `patternButtons` green, the others white; at creation the stored choice is
//   tinted. A value out of range is refused with an error line.
// - `ResetTuning()`: 100 %, 0°, buttons and the simple pattern.
// Like the other settings, writes reach the disk with the store's next persist.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>
#include <vector>

namespace rc {
class Image;
class Object;
class Slider;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

class ControlTuning : public rc::Component {
  public:
    static constexpr float kMinSensitivity = 50.0f;  ///< percent
    static constexpr float kMaxSensitivity = 200.0f; ///< percent
    static constexpr float kSensitivityStep = 10.0f; ///< percent
    static constexpr float kMaxDeadZone = 15.0f;     ///< degrees

    rc::Handle<rc::Slider> sensitivitySlider;
    rc::Handle<rc::Text> sensitivityText;
    rc::Handle<rc::Slider> deadZoneSlider;
    rc::Handle<rc::Text> deadZoneText;
    rc::Handle<rc::Object> noTiltSensor;
    rc::Handle<rc::Object> tiltDenied;
    std::vector<rc::Handle<rc::Image>> layoutButtons;  ///< by layout: buttons, sticks
    std::vector<rc::Handle<rc::Image>> patternButtons; ///< by pattern: simple, ISO, SAE

    void SetSensitivity(float percent);
    void SetDeadZone(float degrees);
    void SetExcavatorControls(int layout);
    void SetLeverPattern(int pattern);
    void ResetTuning();

    void onCreate() override;
    void onDestroy() override;
    void update() override;
    static void describe(rc::TypeBuilder<ControlTuning>& t);

  private:
    void show();
    /// Stores `value` under `key` when it lies in [0, buttons.size()), then tints `buttons`.
    void choose(const char* key, int value, const std::vector<rc::Handle<rc::Image>>& buttons);
    int listen(const rc::Handle<rc::Slider>& slider, void (ControlTuning::*set)(float));

    int sensitivityListener_ = 0;
    int deadZoneListener_ = 0;
};
