/*
 * Links the sliders and scheme buttons to stored preferences, the audio sources and the vehicle
 * controls. First run seeds the defaults, reads the store back and pushes the values out; after
 * that, update previews the sliders each frame without storing anything. Scheme buttons change
 * only controller and the tints until SaveSettings commits them. Sound is applied before music
 * throughout, because the collected sources can include bgSource, which must end up with the music
 * volume.
 */
#include "flow/Settings.h"

#include "ads/AdsController.h"
#include "flow/FrontEndPanels.h"
#include "flow/Preferences.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/vehicle/ControlSettings.h"

#include <string>

rc::Handle<Settings> Settings::Instance;

void Settings::onFirstRun() {
    Instance = handleAs<Settings>();

    // The list is filled only here, so a source created later is not reached by the sound slider.
    sounds.clear();
    for (rc::AudioSource* source : scene().findComponents<rc::AudioSource>())
        sounds.push_back(source->handleAs<rc::AudioSource>());

    rc::PreferenceStore& store = runtime().store();
    // Seeding has to come before the reads below, which pass no default. Once the flag is 1, later
    // runs keep the user's volumes, even a stored 0.
    if (store.getInt(PrefKeys::kFirst, 0) == 0) {
        store.setInt(PrefKeys::kFirst, 1);
        store.setFloat(PrefKeys::kBgMusic, 1.0f);
        store.setFloat(PrefKeys::kSound, 1.0f);
    }

    // Only reported: every use of a slider checks its handle, so the remaining set-up goes on.
    if (!bgMusic || !Sound)
        rc::logError("Settings on \"" + object().path() + "\": the bgMusic and Sound sliders must be set");
    const float music = store.getFloat(PrefKeys::kBgMusic);
    const float sound = store.getFloat(PrefKeys::kSound);
    if (rc::Slider* s = bgMusic.get()) s->setValue(music);
    if (rc::Slider* s = Sound.get()) s->setValue(sound);
    // Uses the stored numbers rather than the sliders, so volumes are applied even when a slider
    // is missing.
    applyVolumes(sound, music);

    adoptStoredScheme();
}

// Without a stored key, the controller value set on the component stays and is only highlighted;
// nothing is handed to the vehicle controls.
void Settings::adoptStoredScheme() {
    rc::PreferenceStore& store = runtime().store();
    if (store.hasKey(PrefKeys::kController)) {
        const int stored = store.getInt(PrefKeys::kController, kTouch);
        // The range check relies on the scheme constants being consecutive, 0 to 2. A stored 7 is
        // logged and leaves controller unchanged.
        if (stored >= kTouch && stored <= kTilt) {
            controller = stored;
            applyScheme(stored);
        } else {
            rc::logWarning("Settings: stored \"" + std::string(PrefKeys::kController) + "\" " +
                           std::to_string(stored) + " is no known scheme; keeping " +
                           std::to_string(controller));
        }
    }
    highlight(controller);
}

void Settings::update() {
    const rc::Slider* sound = Sound.get();
    const rc::Slider* music = bgMusic.get();
    if (sound)
        for (const auto& h : sounds)
            if (rc::AudioSource* s = h.get()) s->setVolume(sound->value());
    // Runs after the loop so that bgSource, if it was collected too, finishes the frame at the
    // music volume.
    if (music)
        if (rc::AudioSource* s = bgSource.get()) s->setVolume(music->value());
}

// Like the other two scheme buttons, this leaves the store and the vehicle controls alone until
// SaveSettings runs.
void Settings::Touch() {
    controller = kTouch;
    highlight(kTouch);
}

void Settings::Steering() {
    controller = kSteering;
    highlight(kSteering);
}

void Settings::Tilt() {
    controller = kTilt;
    highlight(kTilt);
}

void Settings::SaveSettings() {
    rc::PreferenceStore& store = runtime().store();
    switch (controller) {
    case kTilt:
    case kSteering:
    case kTouch:
        store.setInt(PrefKeys::kController, controller);
        applyScheme(controller);
        break;
    // Reached when controller holds a value outside the three schemes, for example one set in the
    // scene; touch is stored and the swap preference is cleared.
    default:
        store.setInt(PrefKeys::kController, kTouch);
        applyScheme(kTouch);
        store.setInt(PrefKeys::kSwapControl, 0);
        break;
    }
    // A missing slider leaves its stored volume as it was, and the read-back below then applies
    // that older value.
    if (const rc::Slider* s = bgMusic.get()) store.setFloat(PrefKeys::kBgMusic, s->value());
    if (const rc::Slider* s = Sound.get()) store.setFloat(PrefKeys::kSound, s->value());
    applyVolumes(store.getFloat(PrefKeys::kSound), store.getFloat(PrefKeys::kBgMusic));
}

// Restores the two volumes only; the chosen scheme and its highlight stay. The values are stored
// immediately, without waiting for SaveSettings.
void Settings::ResetSettings() {
    rc::PreferenceStore& store = runtime().store();
    store.setFloat(PrefKeys::kBgMusic, 1.0f);
    store.setFloat(PrefKeys::kSound, 1.0f);
    const float music = store.getFloat(PrefKeys::kBgMusic);
    const float sound = store.getFloat(PrefKeys::kSound);
    if (rc::Slider* s = bgMusic.get()) s->setValue(music);
    if (rc::Slider* s = Sound.get()) s->setValue(sound);
    applyVolumes(sound, music);
}

// Closing also saves, so there is no way out of the panel here that discards a choice. It also
// sets game time to normal speed, whatever the scale was before.
void Settings::CloseSettings() {
    frontend::setActive(settingsPanel, false, *this, "settingsPanel");
    frontend::setActive(menuPanel, true, *this, "menuPanel");
    SaveSettings();
    runtime().setTimeScale(1.0f);
    if (AdsController* ads = AdsController::Instance.get()) ads->HideBanner_MrectBottomLeft();
}

void Settings::highlight(int scheme) {
    // The array order must match kTouch, kSteering and kTilt, since the scheme number is the
    // index.
    const rc::Handle<rc::Image>* buttons[] = {&touchBtn, &steeringBtn, &tiltBtn};
    for (int k = kTouch; k <= kTilt; ++k)
        if (rc::Image* image = buttons[k]->get()) image->color = k == scheme ? kChosenTint : kOtherTint;
}

void Settings::applyVolumes(float sound, float music) {
    for (const auto& h : sounds)
        if (rc::AudioSource* s = h.get()) s->setVolume(sound);
    if (rc::AudioSource* s = bgSource.get()) s->setVolume(music);
}

void Settings::applyScheme(int scheme) {
    // Starting from touch buttons makes any number other than kSteering or kTilt fall back to
    // them.
    rc::MobileControlScheme mode = rc::MobileControlScheme::TouchButtons;
    if (scheme == kSteering) mode = rc::MobileControlScheme::SteeringWheel;
    if (scheme == kTilt) mode = rc::MobileControlScheme::Tilt;
    rc::ControlSettings::of(runtime()).mobileScheme = mode;
}

void Settings::describe(rc::TypeBuilder<Settings>& t) {
    t.field("menuPanel", &Settings::menuPanel);
    t.field("settingsPanel", &Settings::settingsPanel);
    t.field("bgMusic", &Settings::bgMusic);
    t.field("Sound", &Settings::Sound);
    t.field("bgSource", &Settings::bgSource);
    t.field("touchBtn", &Settings::touchBtn);
    t.field("steeringBtn", &Settings::steeringBtn);
    t.field("tiltBtn", &Settings::tiltBtn);
    t.field("controller", &Settings::controller);
    t.op("Touch", &Settings::Touch);
    t.op("Steering", &Settings::Steering);
    t.op("Tilt", &Settings::Tilt);
    t.op("SaveSettings", &Settings::SaveSettings);
    t.op("ResetSettings", &Settings::ResetSettings);
    t.op("CloseSettings", &Settings::CloseSettings);
}
