/*
 * Carries the UI scale between the preference store, the run's shared settings and two optional
 * widgets. Creation applies a stored value first, then hooks the slider and shows the scale in
 * force. After that, slider changes and direct calls take one path: snap, apply, store, show.
 */
#include "platform/render/UiScaleSetting.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace rc {

float UiScaleSetting::snapped(float scale) const {
    constexpr float lo = UiScaleSettings::kMinScale, hi = UiScaleSettings::kMaxScale;
    // Steps count from 0.5, not 0: with step 0.1, 0.87 gives 0.5 + round(3.7) × 0.1 = 0.9. The
    // clamp comes last because a step can overshoot: with step 0.3, 0.97 snaps to 1.1 and ends at
    // 1.
    if (std::isfinite(step) && step > 0.0f) scale = lo + std::round((scale - lo) / step) * step;
    return std::clamp(scale, lo, hi);
}

std::string UiScaleSetting::percentText(float scale) {
    return std::to_string(int(std::lround(scale * 100.0f))) + "%";
}

void UiScaleSetting::SetScale(float scale) {
    if (!std::isfinite(scale)) return;
    UiScaleSettings& settings = UiScaleSettings::of(runtime());
    settings.setUiScale(snapped(scale));
    runtime().store().setFloat(storeKey, settings.uiScale());
    // Must not raise the slider's change event, which would run this method again.
    show(settings.uiScale());
}

void UiScaleSetting::ResetScale() {
    SetScale(1.0f);
}

void UiScaleSetting::show(float scale) {
    if (Slider* s = slider.get()) s->setValueWithoutNotify(scale);
    if (Text* t = valueText.get()) t->setText(percentText(scale));
}

void UiScaleSetting::onCreate() {
    UiScaleSettings& settings = UiScaleSettings::of(runtime());
    PreferenceStore& store = runtime().store();
    if (store.hasKey(storeKey)) {
        // The NaN fallback fails the finite check below, so it is never applied as a scale.
        const float stored = store.getFloat(storeKey, std::nanf(""));
        if (std::isfinite(stored))
            settings.setUiScale(snapped(stored));
        else
            logWarning("UiScaleSetting: stored \"" + storeKey + "\" is no number; keeping the scale " +
                       percentText(settings.uiScale()));
    }
    if (Slider* s = slider.get()) {
        s->minValue = UiScaleSettings::kMinScale;
        s->maxValue = UiScaleSettings::kMaxScale;
        s->wholeNumbers = false;
        // Captures a handle, not `this`, so a call after the component is gone does nothing.
        Handle<UiScaleSetting> self = handleAs<UiScaleSetting>();
        listener_ = s->onValueChanged.addListener([self](float v) {
            if (UiScaleSetting* me = self.get()) me->SetScale(v);
        });
        listenedTo_ = slider;
    }
    show(settings.uiScale());
}

void UiScaleSetting::onDestroy() {
    // Uses the remembered slider, since the public `slider` field may have been reassigned.
    if (Slider* s = listenedTo_.get(); s && listener_ != 0) s->onValueChanged.removeListener(listener_);
    listener_ = 0;
    listenedTo_.reset();
}

void UiScaleSetting::describe(TypeBuilder<UiScaleSetting>& t) {
    t.field("slider", &UiScaleSetting::slider);
    t.field("valueText", &UiScaleSetting::valueText);
    t.field("step", &UiScaleSetting::step);
    t.field("storeKey", &UiScaleSetting::storeKey);
    t.op("SetScale", &UiScaleSetting::SetScale);
    t.op("ResetScale", &UiScaleSetting::ResetScale);
}

} // namespace rc
