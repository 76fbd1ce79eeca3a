// DrivingHud: the driving readouts and buttons around the touch controls — the
// speedometer, the gear button and the recover button.
//
// - every frame: `speedText` shows the active player machine's speed in whole
//   km/h (its ground speed, as the speed-limit buttons count it); the gear
//   button's `gearLabel` shows `driveText` ("D") or `reverseText` ("R") — R
//   while the reverse gear is in or the machine rolls backwards faster than
//   kReverseShownKmh — and `gearImage` takes `driveColor` / `reverseColor`.
// - `ToggleGear()` (the gear button, key X, gamepad left bumper): puts the
//   touch controls' reverse gear in or out (MobileButtons::reverseGear: gas
//   then drives backwards); the brake reverses from a standstill either way.
// - `Recover()` (the recover button, Backspace, gamepad Back): `fade` goes to
//   black over `fadeSeconds`, the machine is set back on its wheels on the
//   ground where it is (placeUpright), the fade clears over `fadeSeconds`; each
//   recovery counts in `recoveries` (the level's result reads it from
//   `instance`). A press during a recovery does nothing.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

#include <string>

#include <glm/glm.hpp>

namespace rc {
class Image;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

class DrivingHud : public rc::Component {
  public:
    static constexpr float kReverseShownKmh = 0.5f;

    /// The HUD of the scene that ran last (empty when none is live).
    static rc::Handle<DrivingHud> instance;

    rc::Handle<rc::Text> speedText;
    rc::Handle<rc::Text> gearLabel;
    rc::Handle<rc::Image> gearImage;
    rc::Handle<rc::Image> fade;
    std::string driveText = "D";
    std::string reverseText = "R";
    glm::vec4 driveColor{0.13f, 0.15f, 0.18f, 1.0f};
    glm::vec4 reverseColor{0.85f, 0.35f, 0.12f, 1.0f};
    float fadeSeconds = 0.35f; ///< game seconds each way
    int recoveries = 0;        ///< recoveries in this level

    void ToggleGear();
    void Recover();
    bool recovering() const { return recovering_; }

    void onFirstRun() override;
    void update() override;
    static void describe(rc::TypeBuilder<DrivingHud>& t);

  private:
    rc::Routine recover();
    void setFade(float alpha);
    bool recovering_ = false;
};
