/*
 * Exercises the settings panel from set-up to close: volumes, control scheme and what reaches the
 * preference store. SettingsScene builds the component inactive, so a test can fill the store or
 * change fields first and then call start(). After that the sliders and scheme buttons change what
 * is heard or highlighted, and SaveSettings or CloseSettings writes it to the store and applies
 * the scheme. The tests compare four places that must agree: store, widgets, audio sources and the
 * runtime's control settings.
 */
#include "flow/Settings.h"

#include "flow/Preferences.h"
#include "platform/core/Object.h"
#include "platform/vehicle/ControlSettings.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rc::MobileControlScheme;
using rc::test::RuntimeTestContext;

namespace {

const glm::vec4 kGreen{0, 1, 0, 1};
const glm::vec4 kWhite{1, 1, 1, 1};

/// A menu with an always-active settings component, an inactive settings panel
/// (two sliders, three scheme images), music and two sound effects.
struct SettingsScene {
    RuntimeTestContext ctx;
    rc::Object* menu = nullptr;
    rc::Object* panel = nullptr;
    rc::Slider* music = nullptr;
    rc::Slider* sound = nullptr;
    rc::AudioSource* bg = nullptr;
    std::vector<rc::AudioSource*> effects;
    // Index 0 is touch, 1 steering and 2 tilt, the same numbers that controller and the stored
    // scheme use.
    rc::Image* images[3] = {};
    Settings* settings = nullptr;

    SettingsScene() {
        rc::Scene& s = ctx.scene();
        menu = &s.createObject("MainMenu");
        panel = &s.createObject("SettingsPanel");
        panel->setActive(false);
        music = s.createObject("Music", panel).addComponent<rc::Slider>();
        sound = s.createObject("Sound", panel).addComponent<rc::Slider>();
        const char* names[3] = {"Touch", "Steering", "Tilt"};
        for (int k = 0; k < 3; ++k) {
            images[k] = s.createObject(names[k], panel).addComponent<rc::Image>();
            // A grey that is neither kWhite nor kGreen. Until the component has tinted all three
            // images, highlighted() returns -2.
            images[k]->color = {0.3f, 0.3f, 0.3f, 1.0f};
        }
        bg = s.createObject("BackgroundMusic").addComponent<rc::AudioSource>();
        for (const char* clip : {"click", "engine"}) {
            auto* e = s.createObject(clip).addComponent<rc::AudioSource>();
            e->clip = clip;
            effects.push_back(e);
        }
        // Created inactive so that the handles below are set before the component runs.
        settings = s.createInactiveObject("Settings").addComponent<Settings>();
        settings->menuPanel = menu->handle();
        settings->settingsPanel = panel->handle();
        settings->bgMusic = music->handleAs<rc::Slider>();
        settings->Sound = sound->handleAs<rc::Slider>();
        settings->bgSource = bg->handleAs<rc::AudioSource>();
        settings->touchBtn = images[0]->handleAs<rc::Image>();
        settings->steeringBtn = images[1]->handleAs<rc::Image>();
        settings->tiltBtn = images[2]->handleAs<rc::Image>();
    }
    // Activates the component and runs its first frame. Stored values it should pick up must be
    // written before this call.
    void start() {
        settings->object().setActive(true);
        ctx.stepFrame();
    }
    rc::PreferenceStore& store() { return ctx.runtime().store(); }
    // The scheme in force in the runtime, which can differ from the stored one until the settings
    // are saved.
    MobileControlScheme scheme() { return rc::ControlSettings::of(ctx.runtime()).mobileScheme; }
    /// Index of the green image, -1 when none, -2 when the tints are anything else.
    int highlighted() const {
        // Green, white, white gives 0. A second green turns the result into -2, and it stays there
        // because only -1 can be replaced by an index.
        int green = -1;
        for (int k = 0; k < 3; ++k) {
            if (images[k]->color == kGreen)
                green = green == -1 ? k : -2;
            else if (images[k]->color != kWhite)
                return -2;
        }
        return green;
    }
    /// Both volumes stored at 1, shown on the sliders and applied to every source.
    void expectFullVolumesStoredAndApplied() {
        EXPECT_EQ(store().getFloat(PrefKeys::kBgMusic), 1.0f);
        EXPECT_EQ(store().getFloat(PrefKeys::kSound), 1.0f);
        EXPECT_EQ(music->value(), 1.0f);
        EXPECT_EQ(sound->value(), 1.0f);
        EXPECT_EQ(bg->volume, 1.0f);
        for (auto* e : effects)
            EXPECT_EQ(e->volume, 1.0f);
    }
};

TEST(Settings, FirstRunStoresFullVolumesAndAppliesThem) {
    SettingsScene s;
    s.start();
    EXPECT_EQ(Settings::Instance.get(), s.settings);
    EXPECT_EQ(s.store().getInt(PrefKeys::kFirst), 1);
    s.expectFullVolumesStoredAndApplied();
    // The volumes are stored on a first run, but the scheme is not, since nobody has chosen one
    // yet.
    EXPECT_FALSE(s.store().hasKey(PrefKeys::kController));
    EXPECT_EQ(s.highlighted(), 0); // no stored scheme: the editor's value (touch buttons)
}

TEST(Settings, ALaterSetUpKeepsTheStoredVolumes) {
    SettingsScene s;
    // With this flag set, the component treats the volumes as already stored and does not put them
    // back to 1.
    s.store().setInt(PrefKeys::kFirst, 1);
    s.store().setFloat(PrefKeys::kBgMusic, 0.25f);
    s.store().setFloat(PrefKeys::kSound, 0.5f);
    s.start();
    EXPECT_EQ(s.store().getFloat(PrefKeys::kBgMusic), 0.25f);
    EXPECT_EQ(s.music->value(), 0.25f);
    EXPECT_EQ(s.sound->value(), 0.5f);
    EXPECT_EQ(s.bg->volume, 0.25f);
    for (auto* e : s.effects)
        EXPECT_EQ(e->volume, 0.5f);
}

TEST(Settings, MovingASliderPreviewsAtOnceButStoresOnlyOnClose) {
    SettingsScene s;
    s.start();
    s.panel->setActive(true);
    s.music->setValue(0.3f);
    s.sound->setValue(0.6f);
    s.ctx.stepFrame();
    // The sources follow the sliders without a save: music drives the background source, sound
    // drives the effects.
    EXPECT_FLOAT_EQ(s.bg->volume, 0.3f);
    for (auto* e : s.effects)
        EXPECT_FLOAT_EQ(e->volume, 0.6f);
    // The store still holds the 1 from the first run, so the preview has not been written.
    EXPECT_EQ(s.store().getFloat(PrefKeys::kBgMusic), 1.0f);

    s.settings->CloseSettings();
    EXPECT_FLOAT_EQ(s.store().getFloat(PrefKeys::kBgMusic), 0.3f);
    EXPECT_FLOAT_EQ(s.store().getFloat(PrefKeys::kSound), 0.6f);
    EXPECT_FALSE(s.panel->activeSelf());
    EXPECT_TRUE(s.menu->activeSelf());
}

TEST(Settings, SourcesMadeAfterSetUpKeepTheirOwnVolume) {
    SettingsScene s;
    s.start();
    // Made after set-up, so it is not among the sources the sound slider controls. It keeps 0.8
    // although the slider goes to 0.1.
    auto* late = s.ctx.scene().createObject("Late").addComponent<rc::AudioSource>();
    late->volume = 0.8f;
    s.sound->setValue(0.1f);
    s.ctx.stepFrame();
    EXPECT_EQ(late->volume, 0.8f);
}

TEST(Settings, ResetRestoresFullVolumesAndLeavesTheScheme) {
    SettingsScene s;
    s.start();
    s.settings->Tilt();
    s.settings->SaveSettings();
    s.music->setValue(0.2f);
    s.sound->setValue(0.4f);
    // The low volumes are saved too, so the reset has to correct the store as well as the sliders
    // and sources.
    s.settings->SaveSettings();
    s.settings->ResetSettings();
    s.expectFullVolumesStoredAndApplied();
    // Tilt was saved as 2 and must still be 2 in the store, in the component and in force.
    EXPECT_EQ(s.store().getInt(PrefKeys::kController), 2);
    EXPECT_EQ(s.settings->controller, 2);
    EXPECT_EQ(s.scheme(), MobileControlScheme::Tilt);
}

// One row of the scheme table: the buttons tapped, the image expected to be green, the number
// stored on close and the scheme then in force.
struct SchemeCase {
    const char* name;
    std::vector<void (Settings::*)()> taps;
    int highlighted;
    int stored;
    MobileControlScheme scheme;
};

class SettingsSchemes : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SettingsSchemes, ButtonsOnlyChooseAndCloseStoresAndApplies) {
    const SchemeCase& c = GetParam();
    SettingsScene s;
    s.start();
    for (auto tap : c.taps)
        (s.settings->*tap)();
    EXPECT_EQ(s.highlighted(), c.highlighted);
    // A tap changes the tint and nothing else: no key is written and touch buttons stay in force
    // until the close.
    EXPECT_FALSE(s.store().hasKey(PrefKeys::kController));
    EXPECT_EQ(s.scheme(), MobileControlScheme::TouchButtons);
    s.settings->CloseSettings();
    EXPECT_EQ(s.store().getInt(PrefKeys::kController, -1), c.stored);
    EXPECT_EQ(s.scheme(), c.scheme);
}

// In "SteeringThenTouch" the last tap wins, giving 0. "NoChoice" shows that closing without a tap
// still stores 0.
INSTANTIATE_TEST_SUITE_P(
    Taps, SettingsSchemes,
    ::testing::Values(SchemeCase{"Tilt", {&Settings::Tilt}, 2, 2, MobileControlScheme::Tilt},
                      SchemeCase{"Steering", {&Settings::Steering}, 1, 1, MobileControlScheme::SteeringWheel},
                      SchemeCase{"SteeringThenTouch",
                                 {&Settings::Steering, &Settings::Touch},
                                 0,
                                 0,
                                 MobileControlScheme::TouchButtons},
                      SchemeCase{"NoChoice", {}, 0, 0, MobileControlScheme::TouchButtons}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(Settings, TheStoredSchemeIsAdoptedHighlightedAppliedAndKeptOnClose) {
    SettingsScene s;
    s.store().setInt(PrefKeys::kController, 1);
    s.start();
    EXPECT_EQ(s.settings->controller, 1);
    EXPECT_EQ(s.highlighted(), 1);
    EXPECT_EQ(s.scheme(), MobileControlScheme::SteeringWheel); // in force from set-up on
    // No button was tapped, so closing must write back the adopted 1 rather than the default 0.
    s.settings->CloseSettings();
    EXPECT_EQ(s.store().getInt(PrefKeys::kController), 1);
    EXPECT_EQ(s.scheme(), MobileControlScheme::SteeringWheel);
}

TEST(Settings, AnUnknownStoredSchemeIsNotAdopted) {
    SettingsScene s;
    // 7 lies outside the known schemes 0 to 2. The component keeps its own 0, logs the problem and
    // highlights touch.
    s.store().setInt(PrefKeys::kController, 7);
    s.start();
    EXPECT_EQ(s.settings->controller, 0);
    EXPECT_TRUE(s.ctx.logged("is no known scheme"));
    EXPECT_EQ(s.highlighted(), 0);
}

TEST(Settings, AnUnknownChosenSchemeStoresTouchButtonsAndSwapControl) {
    SettingsScene s;
    // Set on the component, with nothing stored to replace it. Set-up leaves the 5 in place, all
    // three images turn white, and saving falls back to 0.
    s.settings->controller = 5;
    s.start();
    EXPECT_EQ(s.highlighted(), -1); // nothing to highlight
    s.settings->SaveSettings();
    EXPECT_EQ(s.store().getInt(PrefKeys::kController, -1), 0);
    EXPECT_EQ(s.store().getInt(PrefKeys::kSwapControl, -1), 0);
    EXPECT_EQ(s.scheme(), MobileControlScheme::TouchButtons);
}

TEST(Settings, CloseSetsTimeScaleOneAndNeverPersists) {
    SettingsScene s;
    s.start();
    // Time stands still while the settings are open, so the 1 checked below must come from the
    // close.
    s.ctx.runtime().setTimeScale(0.0f);
    s.settings->Tilt();
    s.settings->CloseSettings();
    EXPECT_EQ(s.ctx.time().timeScale, 1.0f);
    // The close has written to the store, but those changes are still waiting to be persisted.
    EXPECT_TRUE(s.store().dirty());
}

} // namespace
