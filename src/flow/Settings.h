// Settings: the settings panel — music and sound volume sliders and the three
// control-scheme buttons (touch buttons, steering wheel, tilt).
//
// Set-up (first run): becomes `Settings::Instance`; collects every audio source
// on an active object (survivors included) into `sounds`; on the very first run
// stores "First" = 1 and both volumes 1.0; puts the sliders at the stored volumes
// and applies them. It then adopts the stored "Controller" scheme (when one is
// stored): `controller` takes it, its button is highlighted and the vehicle
// control settings get it, so the scheme chosen in an earlier run is in force
// from the menu on and closing the panel without a new choice keeps it.
//
// Every frame while active: the slider values go to the collected sources and
// to `bgSource` (live preview). The scheme buttons only choose and highlight;
// `SaveSettings` (also run by `CloseSettings`) stores scheme and volumes and
// hands the scheme to the vehicle control settings. Nothing here persists the
// store: the values reach the disk with the next persist or at quit.
#pragma once

#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"

#include <vector>

#include <glm/glm.hpp>

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class Settings : public rc::Component {
  public:
    static constexpr int kTouch = 0;
    static constexpr int kSteering = 1;
    static constexpr int kTilt = 2;
    static inline const glm::vec4 kChosenTint{0.0f, 1.0f, 0.0f, 1.0f};
    static inline const glm::vec4 kOtherTint{1.0f, 1.0f, 1.0f, 1.0f};

    /// The settings component that ran last (empty when none is live).
    static rc::Handle<Settings> Instance;

    rc::Handle<rc::Object> menuPanel;
    rc::Handle<rc::Object> settingsPanel;
    rc::Handle<rc::Slider> bgMusic;
    rc::Handle<rc::Slider> Sound;
    rc::Handle<rc::AudioSource> bgSource;
    std::vector<rc::Handle<rc::AudioSource>> sounds;
    rc::Handle<rc::Image> touchBtn;
    rc::Handle<rc::Image> steeringBtn;
    rc::Handle<rc::Image> tiltBtn;
    int controller = kTouch;

    void onFirstRun() override;
    void update() override;

    void Touch();
    void Steering();
    void Tilt();
    void SaveSettings();
    void ResetSettings();
    void CloseSettings();

    static void describe(rc::TypeBuilder<Settings>& t);

  private:
    /// Tints the button of `scheme` green and the others white (all white for an unknown scheme).
    void highlight(int scheme);
    /// Sets the sound volume on every collected source, then the music volume on `bgSource`.
    void applyVolumes(float sound, float music);
    /// Hands `scheme` to the vehicle control settings (touch buttons for an unknown one).
    void applyScheme(int scheme);
    void adoptStoredScheme();
};
