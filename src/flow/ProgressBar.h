// ProgressBar: counts finished objects against `totalObjects` and completes the
// level when the count reaches a threshold.
//
// - created: a `totalObjects` below 1 is rejected: an error naming the object is
//   logged and the component does nothing from then on.
// - first run: `percentage` and `currCount` to 0, the label to "0%", the bar empty.
// - `Progress(completeValue)`: one more object; `percentage` = currCount /
//   totalObjects × 100 (single precision). The label shows the exact percentage
//   for at most one frame; the bar's fill amount then tweens to percentage / 100
//   (at most 1) over 2 s (default easing), and every tween update shows the fill
//   amount × 100 cut toward zero with "%". While `percentage` is at least
//   `completeValue`, every update either (level 11) hides `allControls` and
//   `craneConstrols`, or schedules `WaitInComplete` 2 s later (game time); the
//   repeated LevelComplete calls are absorbed by GameManager.
// - `WaitInComplete()`: the scene's GameManager completes the level.
//
// Scene contract (fields): "allControls", "craneConstrols" (objects),
// "progressCount" (Text), "fillImage" (Image), "totalObjects" (int, at least 1).
// Bindable ops: "Progress" (int), "WaitInComplete".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>

namespace rc {
class Image;
class Object;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

class ProgressBar : public rc::Component {
  public:
    static constexpr float kTweenSeconds = 2.0f;
    static constexpr float kCompleteDelaySeconds = 2.0f;
    static constexpr int kControlsLevel = 11;

    rc::Handle<rc::Object> allControls;
    rc::Handle<rc::Object> craneConstrols;
    rc::Handle<rc::Text> progressCount;
    rc::Handle<rc::Image> fillImage;
    int totalObjects = 1;
    float percentage = 0.0f;
    int currCount = 0;

    void onCreate() override;
    void onFirstRun() override;

    void Progress(int completeValue);
    void WaitInComplete();

    /// False when the scene's `totalObjects` was rejected.
    bool accepted() const { return !rejected_; }
    /// `value` in the general number format: 7 significant digits ("33.33334", "0", "100").
    static std::string generalFormat(float value);

    static void describe(rc::TypeBuilder<ProgressBar>& t);

  private:
    void onTweenUpdate(int completeValue);
    bool rejected_ = false;
};
