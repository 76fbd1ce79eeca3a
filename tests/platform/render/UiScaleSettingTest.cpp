/*
 * Checks that a UI scale setting carries one number between four places: the runtime's
 * UiScaleSettings, the "uiScale" key in the preference store, the slider and the percentage text.
 * Most tests build a ScaleRow, seed the store or the runtime scale, and only then call create(),
 * because the stored value is read when the setting is created. After that, changes come in
 * through the slider or through SetScale and ResetScale, and the tests look at where the value
 * ends up. The last two tests cover a value passing from one runtime to the next and a slider that
 * lives longer than its setting.
 */
#include "platform/render/UiScaleSetting.h"

#include "platform/core/Object.h"
#include "platform/core/PreferenceStore.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace rc;
using namespace rc::test;

namespace {

/// A settings row: the slider, its value text and the setting, created when `create()` runs.
struct ScaleRow {
    RuntimeTestContext ctx;
    // The holder is inactive from the start, so the setting is not created until create()
    // activates it. A test can therefore still fill the store and change the links. ctx has to
    // stay the first member, since the initialisers below it use the scene.
    Object& holder = ctx.scene().createInactiveObject("Settings");
    Slider* slider = ctx.scene().createObject("UiScaleSlider", &holder).addComponent<Slider>();
    Text* value = ctx.scene().createObject("UiScaleValue", &holder).addComponent<Text>();
    UiScaleSetting* setting = holder.addComponent<UiScaleSetting>();

    ScaleRow() {
        setting->slider = slider->handleAs<Slider>();
        setting->valueText = value->handleAs<Text>();
    }
    void create() { holder.setActive(true); }
    float scale() { return UiScaleSettings::of(ctx.runtime()).uiScale(); }
    PreferenceStore& store() { return ctx.runtime().store(); }
};

} // namespace

TEST(UiScaleSetting, RestoresTheStoredScaleWhenCreated) {
    ScaleRow row;
    row.store().setFloat("uiScale", 0.7f);
    row.create();
    EXPECT_FLOAT_EQ(row.scale(), 0.7f);
    EXPECT_FLOAT_EQ(row.slider->value(), 0.7f);
    EXPECT_FLOAT_EQ(row.slider->minValue, UiScaleSettings::kMinScale);
    EXPECT_FLOAT_EQ(row.slider->maxValue, UiScaleSettings::kMaxScale);
    EXPECT_EQ(row.value->text, "70%");
}

TEST(UiScaleSetting, WithNothingStoredItKeepsTheScaleAndWritesNothing) {
    ScaleRow row;
    // 0.8 differs from the starting scale of 1, so a setting that fell back to a default would be
    // noticed.
    UiScaleSettings::of(row.ctx.runtime()).setUiScale(0.8f);
    row.create();
    EXPECT_FLOAT_EQ(row.scale(), 0.8f);
    EXPECT_FLOAT_EQ(row.slider->value(), 0.8f);
    EXPECT_EQ(row.value->text, "80%");
    // Bringing the slider to 0.8 must not count as a change by the player, or the key would appear
    // here.
    EXPECT_FALSE(row.store().hasKey("uiScale"));
}

TEST(UiScaleSetting, AStoredValueIsSnappedAndClampedAndANonNumberIgnored) {
    struct Case {
        float stored;
        float expected;
    };
    // The steps are 0.1 wide from 0.5. 0.86 lies 3.6 steps up, which rounds to 4 and gives 0.9; 7
    // and -3 lie outside the range and end at 1 and 0.5.
    const Case cases[] = {{7.0f, 1.0f}, {0.1f, 0.5f}, {0.86f, 0.9f}, {-3.0f, 0.5f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        ScaleRow row;
        row.store().setFloat("uiScale", c.stored);
        row.create();
        EXPECT_NEAR(row.scale(), c.expected, 1e-5f) << "stored " << c.stored;
    }
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        ScaleRow row;
        // With 0.8 set beforehand, an ignored value can be told from an infinity clamped to 1 and
        // from a reset to 1.
        UiScaleSettings::of(row.ctx.runtime()).setUiScale(0.8f);
        row.store().setFloat("uiScale", bad);
        row.create();
        EXPECT_FLOAT_EQ(row.scale(), 0.8f);
        EXPECT_TRUE(row.ctx.logged("is no number")) << bad;
    }
    // A string under the key is handled like a non-number: it is logged and the fresh runtime
    // keeps its scale of 1.
    ScaleRow wrongType;
    wrongType.store().setString("uiScale", "big");
    wrongType.create();
    EXPECT_FLOAT_EQ(wrongType.scale(), 1.0f);
    EXPECT_TRUE(wrongType.ctx.logged("is no number"));
}

TEST(UiScaleSetting, MovingTheSliderAppliesSnapsAndStoresTheScale) {
    struct Case {
        float slid;
        float expected;
    };
    // The slider's own range keeps it inside 0.5..1; steps of 0.1 from 0.5.
    const Case cases[] = {{0.86f, 0.9f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {0.74f, 0.7f}, {0.96f, 1.0f}};
    ScaleRow row;
    row.create();
    for (const Case& c : cases) {
        // One row serves all cases, and each expected step differs from the one before, so every
        // move has to cause a real change. The setting also writes the snapped step back to the
        // slider: 0.74 is 2.4 steps up, so the thumb goes to 0.7.
        row.slider->setValue(c.slid);
        EXPECT_NEAR(row.scale(), c.expected, 1e-5f) << "slid to " << c.slid;
        // The fallback of -1 lies outside the scale's range, so a missing key cannot pass for a
        // stored value.
        EXPECT_NEAR(row.store().getFloat("uiScale", -1.0f), c.expected, 1e-5f) << "slid to " << c.slid;
        EXPECT_NEAR(row.slider->value(), c.expected, 1e-5f) << "the thumb shows the applied step";
    }
    row.slider->setValue(0.86f);
    EXPECT_EQ(row.value->text, "90%");
}

TEST(UiScaleSetting, SetScaleClampsAndIgnoresNonNumbersAndResetGoesBackToOne) {
    ScaleRow row;
    row.create();
    row.setting->SetScale(3.0f);
    EXPECT_FLOAT_EQ(row.scale(), 1.0f);
    EXPECT_FLOAT_EQ(row.store().getFloat("uiScale"), 1.0f);
    row.setting->SetScale(0.2f);
    EXPECT_FLOAT_EQ(row.scale(), 0.5f);
    row.setting->SetScale(std::nanf(""));
    EXPECT_FLOAT_EQ(row.scale(), 0.5f);
    EXPECT_FLOAT_EQ(row.store().getFloat("uiScale"), 0.5f);
    row.setting->ResetScale();
    EXPECT_FLOAT_EQ(row.scale(), 1.0f);
    EXPECT_FLOAT_EQ(row.store().getFloat("uiScale"), 1.0f);
    EXPECT_FLOAT_EQ(row.slider->value(), 1.0f);
    EXPECT_EQ(row.value->text, "100%");
}

TEST(UiScaleSetting, AValueStoredByOneRunIsAppliedByTheNext) {
    const auto dir = RuntimeTestContext::makeTempDir("uiscale");
    RuntimeSettings settings;
    settings.dataDir = dir;
    {
        // Both runtimes use the same data directory. The first one saves and is destroyed at the
        // end of its block before the second opens.
        RuntimeTestContext first(settings);
        Object& o = first.scene().createInactiveObject("Row");
        auto* slider = first.scene().createObject("Slider", &o).addComponent<Slider>();
        o.addComponent<UiScaleSetting>()->slider = slider->handleAs<Slider>();
        o.setActive(true);
        slider->setValue(0.6f);
        ASSERT_TRUE(first.runtime().store().save());
    }
    {
        RuntimeTestContext second(settings);
        EXPECT_FLOAT_EQ(UiScaleSettings::of(second.runtime()).uiScale(), 1.0f); // a fresh run starts at 1
        // This object is active and has neither slider nor text, so the stored scale is applied as
        // soon as the component is added.
        second.scene().createObject("StartUp").addComponent<UiScaleSetting>();
        EXPECT_NEAR(UiScaleSettings::of(second.runtime()).uiScale(), 0.6f, 1e-5f);
    }
    // The error_code overload keeps a failed clean-up from throwing out of the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(UiScaleSetting, ASliderThatOutlivesTheSettingNoLongerReachesIt) {
    ScaleRow row;
    Object& other = row.ctx.scene().createInactiveObject("Other");
    Slider* slider = other.addComponent<Slider>();
    // This slider replaces the row's own and sits outside the holder, so it stays alive when the
    // holder is destroyed.
    row.setting->slider = slider->handleAs<Slider>();
    other.setActive(true);
    row.create();
    row.ctx.scene().destroy(row.holder);
    row.ctx.stepFrame();
    slider->setValue(1.7f);
    EXPECT_FLOAT_EQ(row.scale(), 1.0f);
    EXPECT_FALSE(row.store().hasKey("uiScale"));
}
