/*
 * Keeps four views of the steering settings in step: the preference store, the run's
 * `ControlSettings`, the sliders and the value texts. Creation reads the store, applies the values
 * and hooks up the sliders; afterwards a slider move or a bound call goes through a setter that
 * snaps, applies, stores and then calls `show()`, which reads back from `ControlSettings`. The
 * excavator choices take a shorter path: they are only stored and tinted. Each widget handle may
 * be empty, and the code then skips that widget.
 */
#include "flow/ControlTuning.h"

#include "flow/Preferences.h"
#include "flow/Settings.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/ControlSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest step, then clamps: 94 gives 9.4 steps, so 90; 95 gives 100; 20 ends at the
// minimum of 50.
float snappedPercent(float percent) {
    // NaN would pass through both the rounding and the clamp, so non-finite input falls back to
    // the default.
    if (!std::isfinite(percent)) percent = 100.0f;
    const float snapped =
        std::round(percent / ControlTuning::kSensitivityStep) * ControlTuning::kSensitivityStep;
    return std::clamp(snapped, ControlTuning::kMinSensitivity, ControlTuning::kMaxSensitivity);
}

// Whole degrees within the range: 3.4 gives 3, 20 gives 15, -2 gives 0, and non-finite input gives
// 0.
float snappedDegrees(float degrees) {
    if (!std::isfinite(degrees)) degrees = 0.0f;
    return std::clamp(std::round(degrees), 0.0f, ControlTuning::kMaxDeadZone);
}

/// The chosen button green, the others white (as the control-scheme buttons).
void tint(const std::vector<rc::Handle<rc::Image>>& buttons, int chosen) {
    // An index outside the list matches no button, so all of them turn white; empty handles are
    // skipped.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (rc::Image* image = buttons[i].get())
            image->color = int(i) == chosen ? Settings::kChosenTint : Settings::kOtherTint;
}

} // namespace

void ControlTuning::onCreate() {
    rc::PreferenceStore& store = runtime().store();
    rc::ControlSettings& controls = rc::ControlSettings::of(runtime());
    // The store holds percent, the control settings a factor: 130 becomes 1.3. A corrected value
    // is applied here but not written back to the store.
    controls.steerSensitivity = snappedPercent(store.getFloat(PrefKeys::kSteerSensitivity, 100.0f)) / 100.0f;
    controls.tiltDeadZoneDegrees = snappedDegrees(store.getFloat(PrefKeys::kTiltDeadZone, 0.0f));
    if (rc::Slider* s = sensitivitySlider.get()) {
        s->minValue = kMinSensitivity;
        s->maxValue = kMaxSensitivity;
    }
    if (rc::Slider* s = deadZoneSlider.get()) {
        s->minValue = 0.0f;
        s->maxValue = kMaxDeadZone;
    }
    tint(layoutButtons, store.getInt(PrefKeys::kExcavatorControls, 0));
    tint(patternButtons, store.getInt(PrefKeys::kLeverPattern, 0));
    // Listening starts after the ranges are set, so setting them cannot call the setters and
    // overwrite stored values.
    sensitivityListener_ = listen(sensitivitySlider, &ControlTuning::SetSensitivity);
    deadZoneListener_ = listen(deadZoneSlider, &ControlTuning::SetDeadZone);
    show();
}

// Returns the listener's id, or 0 without a slider; `onDestroy()` takes 0 to mean there is nothing
// to remove.
int ControlTuning::listen(const rc::Handle<rc::Slider>& slider, void (ControlTuning::*set)(float)) {
    rc::Slider* s = slider.get();
    if (!s) return 0;
    s->wholeNumbers = true;
    // The callback holds a handle rather than `this`, so a change arriving after the component is
    // gone does nothing.
    rc::Handle<ControlTuning> self = handleAs<ControlTuning>();
    return s->onValueChanged.addListener([self, set](float v) {
        if (ControlTuning* me = self.get()) (me->*set)(v);
    });
}

void ControlTuning::onDestroy() {
    // The slider may have been destroyed first, hence the fresh lookup through the handle.
    if (rc::Slider* s = sensitivitySlider.get(); s && sensitivityListener_)
        s->onValueChanged.removeListener(sensitivityListener_);
    if (rc::Slider* s = deadZoneSlider.get(); s && deadZoneListener_)
        s->onValueChanged.removeListener(deadZoneListener_);
    sensitivityListener_ = deadZoneListener_ = 0;
}

void ControlTuning::SetSensitivity(float percent) {
    const float p = snappedPercent(percent);
    rc::ControlSettings::of(runtime()).steerSensitivity = p / 100.0f;
    runtime().store().setFloat(PrefKeys::kSteerSensitivity, p);
    // Moves the slider to the snapped value: dragged to 94, it goes back to 90.
    show();
}

void ControlTuning::SetDeadZone(float degrees) {
    const float d = snappedDegrees(degrees);
    rc::ControlSettings::of(runtime()).tiltDeadZoneDegrees = d;
    runtime().store().setFloat(PrefKeys::kTiltDeadZone, d);
    show();
}

void ControlTuning::choose(const char* key, int value, const std::vector<rc::Handle<rc::Image>>& buttons) {
    // The list's size is the limit: with two layout buttons, 2 is refused and both store and tints
    // stay as they were. An empty list refuses every value.
    if (value < 0 || size_t(value) >= buttons.size()) {
        rc::logError("ControlTuning on \"" + object().path() + "\": no choice " + std::to_string(value) +
                     " for \"" + key + "\"");
        return;
    }
    runtime().store().setInt(key, value);
    tint(buttons, value);
}

void ControlTuning::SetExcavatorControls(int layout) {
    choose(PrefKeys::kExcavatorControls, layout, layoutButtons);
}

void ControlTuning::SetLeverPattern(int pattern) {
    choose(PrefKeys::kLeverPattern, pattern, patternButtons);
}

void ControlTuning::ResetTuning() {
    SetSensitivity(100.0f);
    SetDeadZone(0.0f);
    // Written directly rather than through `choose()`, so the reset also works on an instance
    // without buttons.
    runtime().store().setInt(PrefKeys::kExcavatorControls, 0);
    runtime().store().setInt(PrefKeys::kLeverPattern, 0);
    tint(layoutButtons, 0);
    tint(patternButtons, 0);
}

void ControlTuning::show() {
    const rc::ControlSettings& controls = rc::ControlSettings::of(runtime());
    // Rounded because the factor times 100 may land just below a whole number, which `int()` would
    // cut to one percent less.
    const float percent = std::round(controls.steerSensitivity * 100.0f);
    // Set without notifying, since a change event would call the setter, which calls `show()`
    // again.
    if (rc::Slider* s = sensitivitySlider.get()) s->setValueWithoutNotify(percent);
    if (rc::Text* t = sensitivityText.get()) t->setText(std::to_string(int(percent)) + "%");
    if (rc::Slider* s = deadZoneSlider.get()) s->setValueWithoutNotify(controls.tiltDeadZoneDegrees);
    if (rc::Text* t = deadZoneText.get())
        t->setText(std::to_string(int(controls.tiltDeadZoneDegrees)) + "\xC2\xB0"); // degree sign
}

void ControlTuning::update() {
    // A refused sensor sends nothing, like a missing one: say which it is.
    const rc::Device& device = runtime().device();
    const bool noReading = !device.hasAccelerometer();
    const auto showOnly = [](const rc::Handle<rc::Object>& handle, bool show) {
        // Runs every frame, so `setActive` is called only when the state really differs.
        if (rc::Object* note = handle.get(); note && note->activeSelf() != show) note->setActive(show);
    };
    showOnly(noTiltSensor, noReading && !device.motionDenied());
    showOnly(tiltDenied, noReading && device.motionDenied());
}

void ControlTuning::describe(rc::TypeBuilder<ControlTuning>& t) {
    t.field("sensitivitySlider", &ControlTuning::sensitivitySlider);
    t.field("sensitivityText", &ControlTuning::sensitivityText);
    t.field("deadZoneSlider", &ControlTuning::deadZoneSlider);
    t.field("deadZoneText", &ControlTuning::deadZoneText);
    t.field("noTiltSensor", &ControlTuning::noTiltSensor);
    t.field("tiltDenied", &ControlTuning::tiltDenied);
    t.op("SetSensitivity", &ControlTuning::SetSensitivity);
    t.op("SetDeadZone", &ControlTuning::SetDeadZone);
    t.field("layoutButtons", &ControlTuning::layoutButtons);
    t.field("patternButtons", &ControlTuning::patternButtons);
    t.op("SetExcavatorControls", &ControlTuning::SetExcavatorControls);
    t.op("SetLeverPattern", &ControlTuning::SetLeverPattern);
    t.op("ResetTuning", &ControlTuning::ResetTuning);
}
