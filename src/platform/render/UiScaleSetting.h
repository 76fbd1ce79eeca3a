/// UiScaleSetting: the player's UI-scale setting, kept in the preference store
/// and handed to `UiScaleSettings` for the run.
///
/// When created: when the store holds `storeKey` (default "uiScale") as a
/// float, that value is applied (snapped and clamped as below; a value that is
/// not a finite number is ignored with a warning). Then `slider`, when set,
/// gets the range kMinScale..kMaxScale of UiScaleSettings and the scale in
/// force (without its change event), and the component listens to its
/// changes; `valueText`, when set, shows the scale as "125%". So one instance
/// without a slider in the first scene applies the stored scale at start-up,
/// and one with the slider in the settings panel changes it.
///
/// `SetScale(v)`, also run by every change of the slider: snaps `v` to the
/// nearest multiple of `step` above kMinScale (no snapping when `step` <= 0),
/// clamps it to kMinScale..kMaxScale, applies it, writes it to the store and
/// shows it on the slider (without its change event) and `valueText`. A value
/// that is not a finite number is ignored. `ResetScale()` is `SetScale(1)`.
/// Like the other settings, writes reach the disk with the store's next persist
/// (the runtime persists at quit and when the app goes to the background).
///
/// Layout note for the slider: give it a width from horizontal anchors
/// (anchorMin.x < anchorMax.x, sizeDelta.x 0), not a fixed width. The scale it
/// sets changes the canvas units, so a fixed-width slider would move and
/// resize under the pointer while it is dragged; an anchored one keeps its
/// span in pixels at every scale.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>

namespace rc {

class Slider;
class Text;
template <class T> class TypeBuilder;

class UiScaleSetting : public Component {
  public:
    Handle<Slider> slider;
    Handle<Text> valueText;
    float step = 0.1f;
    std::string storeKey = "uiScale";

    void SetScale(float scale);
    void ResetScale();

    /// `scale` snapped to `step` above kMinScale and clamped to the range.
    float snapped(float scale) const;
    /// "125%" for 1.25.
    static std::string percentText(float scale);

    void onCreate() override;
    void onDestroy() override;
    static void describe(TypeBuilder<UiScaleSetting>& t);

  private:
    void show(float scale);

    int listener_ = 0;          ///< id of the listener on `slider`, 0 when none
    Handle<Slider> listenedTo_; ///< the slider that listener is on
};

} // namespace rc
