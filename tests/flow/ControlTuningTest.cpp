/*
 * Follows the steering and excavator settings from the panel into the runtime's ControlSettings
 * and the preference store, and back in a later run. A restart is played by destroying one test
 * context and building another on the same directory. Other tests put values straight into the
 * store, or change the device's sensor state, and check what ControlTuning makes of them.
 */
#include "flow/ControlTuning.h"

#include "flow/Preferences.h"
#include "flow/Settings.h"
#include "platform/core/Object.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/ControlSettings.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using rc::test::RuntimeTestContext;

namespace {

/// The settings panel's two steering rows and the no-sensor note.
struct TuningPanel {
    ControlTuning* tuning;
    rc::Slider* sensitivity;
    rc::Slider* deadZone;
    rc::Text* sensitivityText;
    rc::Text* deadZoneText;
    rc::Object* note;
    rc::Object* deniedNote;
    explicit TuningPanel(rc::Scene& s) {
        // The panel stays inactive until every handle is set; activating it earlier would wake
        // ControlTuning with no sliders or texts to work on.
        rc::Object& panel = s.createInactiveObject("SettingsPanel");
        sensitivity = s.createObject("Steering", &panel).addComponent<rc::Slider>();
        deadZone = s.createObject("DeadZone", &panel).addComponent<rc::Slider>();
        sensitivityText = s.createObject("SteeringValue", &panel).addComponent<rc::Text>();
        deadZoneText = s.createObject("DeadZoneValue", &panel).addComponent<rc::Text>();
        note = &s.createObject("NoTiltSensor", &panel);
        deniedNote = &s.createObject("TiltDenied", &panel);
        tuning = panel.addComponent<ControlTuning>();
        tuning->sensitivitySlider = sensitivity->handleAs<rc::Slider>();
        tuning->deadZoneSlider = deadZone->handleAs<rc::Slider>();
        tuning->sensitivityText = sensitivityText->handleAs<rc::Text>();
        tuning->deadZoneText = deadZoneText->handleAs<rc::Text>();
        tuning->noTiltSensor = note->handle();
        tuning->tiltDenied = deniedNote->handle();
        panel.setActive(true);
    }
};

} // namespace

TEST(ControlTuning, TheSteeringSettingsAreKeptAcrossARestart) {
    const auto dir = RuntimeTestContext::makeTempDir("control-tuning");
    {
        // The block ends this context before the next one opens the same directory, which is what
        // puts the settings on disk for the second run to read.
        RuntimeTestContext ctx(rc::RuntimeSettings{dir, {}});
        TuningPanel panel(ctx.scene());
        ctx.stepFrame();
        panel.sensitivity->setValue(150.0f); // the player drags the sliders
        panel.deadZone->setValue(6.0f);
        // The slider works in percent and the setting is a factor: 150 becomes 1.5. The dead zone
        // is in degrees on both sides, so 6 stays 6.
        EXPECT_FLOAT_EQ(rc::ControlSettings::of(ctx.runtime()).steerSensitivity, 1.5f);
        EXPECT_FLOAT_EQ(rc::ControlSettings::of(ctx.runtime()).tiltDeadZoneDegrees, 6.0f);
    }
    {
        RuntimeTestContext ctx(rc::RuntimeSettings{dir, {}});
        TuningPanel panel(ctx.scene());
        ctx.stepFrame();
        const rc::ControlSettings& controls = rc::ControlSettings::of(ctx.runtime());
        EXPECT_FLOAT_EQ(controls.steerSensitivity, 1.5f);
        EXPECT_FLOAT_EQ(controls.tiltDeadZoneDegrees, 6.0f);
        // Nothing has moved this panel's sliders, so 150 can only come from the stored setting.
        EXPECT_FLOAT_EQ(panel.sensitivity->value(), 150.0f);
        EXPECT_EQ(panel.sensitivityText->text, "150%");
        EXPECT_EQ(panel.deadZoneText->text, "6\xC2\xB0");
    }
    std::filesystem::remove_all(dir);
}

TEST(ControlTuning, StoredValuesAreSnappedAndKeptInRange) {
    struct Case {
        const char* what;
        // The stored values use the sliders' units, percent and degrees; the expected sensitivity
        // is the factor, so a stored 80 is expected as 0.8.
        float storedSensitivity, storedDeadZone, sensitivity, deadZone;
    };
    // Sensitivity is held to 50..200 percent and the dead zone to 0..15 degrees: 900 gives 2.0, 10
    // gives 0.5, 40 gives 15 and -3 gives 0. Values between steps are rounded: 123 goes to 120,
    // thus 1.2, and 2.6 goes to 3.
    for (const Case& c :
         {Case{"in range", 80.0f, 4.0f, 0.8f, 4.0f}, Case{"too high", 900.0f, 40.0f, 2.0f, 15.0f},
          Case{"too low", 10.0f, -3.0f, 0.5f, 0.0f}, Case{"between steps", 123.0f, 2.6f, 1.2f, 3.0f}}) {
        RuntimeTestContext ctx;
        // The store is filled before the component exists, because the settings are read when it
        // is added.
        ctx.runtime().store().setFloat(PrefKeys::kSteerSensitivity, c.storedSensitivity);
        ctx.runtime().store().setFloat(PrefKeys::kTiltDeadZone, c.storedDeadZone);
        // There are no sliders, texts or notes here and no frame is stepped: the stored values
        // have to take effect on adding the component alone.
        ctx.scene().createObject("Tuning").addComponent<ControlTuning>();
        const rc::ControlSettings& controls = rc::ControlSettings::of(ctx.runtime());
        EXPECT_FLOAT_EQ(controls.steerSensitivity, c.sensitivity) << c.what;
        EXPECT_FLOAT_EQ(controls.tiltDeadZoneDegrees, c.deadZone) << c.what;
    }
}

// The reading arrives after the panel has started, so the note has to be kept up to date while
// running, not decided once at the start.
TEST(ControlTuning, TheNoSensorNoteShowsExactlyWithoutATiltSensor) {
    RuntimeTestContext ctx;
    TuningPanel panel(ctx.scene());
    ctx.stepFrame();
    EXPECT_TRUE(panel.note->activeSelf()) << "a desktop has none";
    ctx.runtime().device().setAccelerometer({0.0f, -1.0f, 0.0f}); // a phone reports one
    ctx.stepFrame();
    EXPECT_FALSE(panel.note->activeSelf());
}

TEST(ControlTuning, TheNoteSaysWhetherTheSensorIsMissingOrRefused) {
    struct Case {
        const char* what;
        bool reading, denied;
        bool noSensorShown, deniedShown;
    };
    // A reading outweighs a refusal: in the last row both are true and neither note shows. At most
    // one note is visible in any row.
    for (const Case& c : {Case{"a desktop", false, false, true, false},
                          Case{"a phone that refused motion access", false, true, false, true},
                          Case{"a phone that sends readings", true, false, false, false},
                          Case{"readings after all (allowed later)", true, true, false, false}}) {
        // A fresh context per row keeps a reading set for one row from hiding the notes in the
        // next.
        RuntimeTestContext ctx;
        TuningPanel panel(ctx.scene());
        if (c.reading) ctx.runtime().device().setAccelerometer({0.0f, -1.0f, 0.0f});
        ctx.runtime().device().setMotionDenied(c.denied);
        ctx.stepFrame();
        EXPECT_EQ(panel.note->activeSelf(), c.noSensorShown) << c.what;
        EXPECT_EQ(panel.deniedNote->activeSelf(), c.deniedShown) << c.what;
    }
}

TEST(ControlTuning, TheExcavatorControlsChoiceIsKeptAcrossARestart) {
    const auto dir = RuntimeTestContext::makeTempDir("excavator-choice");
    // Builds the choice buttons for one run and refills the caller's lists with their images. An
    // image's index is the choice number passed to SetExcavatorControls or SetLeverPattern. The
    // lists are filled before the object is activated, so the first tinting finds all buttons.
    auto panel = [](rc::Scene& s, std::vector<rc::Image*>& layouts, std::vector<rc::Image*>& patterns) {
        rc::Object& o = s.createInactiveObject("Tuning");
        ControlTuning* tuning = o.addComponent<ControlTuning>();
        layouts.clear();
        patterns.clear();
        for (int i = 0; i < 2; ++i) {
            layouts.push_back(s.createObject("Layout").addComponent<rc::Image>());
            tuning->layoutButtons.push_back(layouts.back()->handleAs<rc::Image>());
        }
        for (int i = 0; i < 3; ++i) {
            patterns.push_back(s.createObject("Pattern").addComponent<rc::Image>());
            tuning->patternButtons.push_back(patterns.back()->handleAs<rc::Image>());
        }
        o.setActive(true);
        return tuning;
    };
    // These outlive both runs. The pointers from the first run dangle once its context ends, so
    // panel() has to refill the lists before the second run uses them.
    std::vector<rc::Image*> layouts, patterns;
    {
        RuntimeTestContext ctx(rc::RuntimeSettings{dir, {}});
        ControlTuning* tuning = panel(ctx.scene(), layouts, patterns);
        ctx.stepFrame();
        EXPECT_EQ(layouts[0]->color, Settings::kChosenTint) << "buttons by default";
        EXPECT_EQ(patterns[0]->color, Settings::kChosenTint) << "the simple pattern by default";
        tuning->SetExcavatorControls(1); // the player taps STICKS, then SAE
        tuning->SetLeverPattern(2);
        // Three patterns give the choices 0 to 2. The refused 3 must leave pattern 2 chosen, on
        // screen here and in the store of the next run.
        tuning->SetLeverPattern(3); // no such pattern: refused
        EXPECT_EQ(patterns[2]->color, Settings::kChosenTint);
        EXPECT_EQ(patterns[0]->color, Settings::kOtherTint);
        EXPECT_TRUE(ctx.logged("no choice 3"));
    }
    {
        RuntimeTestContext ctx(rc::RuntimeSettings{dir, {}}); // a fresh run reads the file written at quit
        // Read before the panel is built, so the numbers come from the file and not from a
        // ControlTuning of this run.
        EXPECT_EQ(ctx.runtime().store().getInt(PrefKeys::kExcavatorControls), 1);
        EXPECT_EQ(ctx.runtime().store().getInt(PrefKeys::kLeverPattern), 2);
        ControlTuning* tuning = panel(ctx.scene(), layouts, patterns);
        ctx.stepFrame();
        EXPECT_EQ(layouts[1]->color, Settings::kChosenTint);
        EXPECT_EQ(layouts[0]->color, Settings::kOtherTint);
        EXPECT_EQ(patterns[2]->color, Settings::kChosenTint);
        tuning->ResetTuning();
        // The fallback of -1 tells a stored 0 from a missing key: the reset has to write the
        // default, not just forget the choice. The tint has to follow without another frame.
        EXPECT_EQ(ctx.runtime().store().getInt(PrefKeys::kExcavatorControls, -1), 0);
        EXPECT_EQ(patterns[0]->color, Settings::kChosenTint);
    }
    std::filesystem::remove_all(dir);
}
