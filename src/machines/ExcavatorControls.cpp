/*
 * Turns two lever positions into four joint axes through a table, and keeps the on-screen widgets
 * in step with the stored choices. Each frame `update` compares the stored layout and pattern with
 * `shownLayout_` and `labelledPattern_` and calls `show` or `label` only on a difference. It then
 * merges gamepad and on-screen sticks, limits them, and passes them through `leverAxes`. The same
 * `levers` table drives both the axis values and the labels, so the two cannot disagree.
 * `written_` remembers the last output, which lets the component release an axis once and then
 * leave it to other writers.
 */
#include "machines/ExcavatorControls.h"

#include "flow/Preferences.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/InputRouter.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace {

enum Axis { kBody, kLBow, kArm, kHand };
enum Stick { kLeft, kRight };
enum StickComponent { kX, kY };

/// A lever position within the unit circle.
glm::vec2 withinCircle(glm::vec2 v) {
    const float length = glm::length(v);
    // A diagonal push of (1, 1) has length 1.41 and becomes (0.71, 0.71). Shorter vectors pass
    // unchanged, so a centred stick is never divided by its zero length.
    return length > 1.0f ? v / length : v;
}

/// The stored integer `key` when it lies in [0, last], else 0 (the default).
int storedChoice(rc::Runtime& runtime, const std::string& key, int last) {
    const int value = runtime.store().getInt(key, 0);
    if (value >= 0 && value <= last) return value;
    return 0;
}

} // namespace

// Every row set must use each of the four axes exactly once, because `leverAxes` assigns its
// results instead of adding them: a repeated axis would overwrite the earlier value and a left-out
// one would stay 0.
std::array<ExcavatorControls::Lever, 4> ExcavatorControls::levers(LeverPattern pattern) {
    // One row per pattern: left x, left y, right x, right y.
    switch (pattern) {
    case LeverPattern::Iso:
        return {{{kLeft, kX, kBody, 1.0f},
                 {kLeft, kY, kArm, 1.0f},
                 {kRight, kX, kHand, 1.0f},
                 {kRight, kY, kLBow, -1.0f}}};
    case LeverPattern::Sae:
        return {{{kLeft, kX, kBody, 1.0f},
                 {kLeft, kY, kLBow, -1.0f},
                 {kRight, kX, kHand, 1.0f},
                 {kRight, kY, kArm, 1.0f}}};
    case LeverPattern::Simple:
        break;
    }
    return {{{kLeft, kX, kBody, 1.0f},
             {kLeft, kY, kLBow, 1.0f},
             {kRight, kX, kHand, 1.0f},
             {kRight, kY, kArm, 1.0f}}};
}

std::array<float, 4> ExcavatorControls::leverAxes(LeverPattern pattern, glm::vec2 left, glm::vec2 right) {
    std::array<float, 4> out{};
    const glm::vec2 sticks[2] = {left, right};
    // Under ISO, for example, a right stick at y = 0.5 meets the row with sign -1 and gives
    // "execLBow" -0.5.
    for (const Lever& lever : levers(pattern))
        out[size_t(lever.axis)] = lever.sign * sticks[lever.stick][lever.component];
    return out;
}

LeverPattern ExcavatorControls::storedPattern(rc::Runtime& runtime) {
    static const std::string key = PrefKeys::kLeverPattern;
    return LeverPattern(storedChoice(runtime, key, int(LeverPattern::Sae)));
}

int ExcavatorControls::storedLayout(rc::Runtime& runtime) {
    static const std::string key = PrefKeys::kExcavatorControls;
    return storedChoice(runtime, key, kSticks);
}

void ExcavatorControls::SetLayout(int layout) {
    // Checked before the store is touched, so a refused number changes neither the saved choice
    // nor the screen.
    if (layout != kButtons && layout != kSticks) {
        rc::logError("ExcavatorControls on \"" + object().path() + "\": no layout " + std::to_string(layout));
        return;
    }
    runtime().store().setInt(PrefKeys::kExcavatorControls, layout);
    // Shown at once instead of waiting for the next `update`, which then finds `shownLayout_`
    // already equal and does nothing.
    show(layout);
}

void ExcavatorControls::ToggleLayout() {
    SetLayout(storedLayout(runtime()) == kSticks ? kButtons : kSticks);
}

void ExcavatorControls::show(int layout) {
    for (const auto& group : buttonGroups)
        if (rc::Object* o = group.get(); o && o->activeSelf() != (layout == kButtons))
            o->setActive(layout == kButtons);
    if (rc::Object* o = sticks.get(); o && o->activeSelf() != (layout == kSticks))
        o->setActive(layout == kSticks);
    if (rc::Text* t = layoutToggleLabel.get(); t && size_t(layout) < toggleTexts.size())
        t->setText(toggleTexts[size_t(layout)]);
    // Recorded even when some references are empty, so `update` does not retry every frame. The
    // starting value -1 matches no layout, which forces the first call.
    shownLayout_ = layout;
}

std::string ExcavatorControls::buttonText(const char* axis, float value) const {
    std::string found;
    for (const auto& group : buttonGroups) {
        rc::Object* o = group.get();
        if (!o || !found.empty()) continue;
        o->forEachInSubtree([&](rc::Object& each) {
            const rc::AxisButton* b = each.getComponent<rc::AxisButton>();
            // The exact float comparison works because `label` only asks for 1 or -1. Once a text
            // is found, this test skips the rest of the walk, so the first match in group order
            // wins; a button with an empty text does not end the search.
            if (!found.empty() || !b || b->axis != axis || b->value != value) return;
            rc::Object* labelObject = each.find("Label");
            const rc::Text* text = labelObject ? labelObject->getComponent<rc::Text>() : nullptr;
            if (text) found = text->text;
        });
    }
    return found;
}

void ExcavatorControls::label(LeverPattern pattern) {
    // Directions in the order of the label lists: up, down, left, right.
    static constexpr int kComponent[4] = {kY, kY, kX, kX};
    static constexpr float kDirection[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    const std::vector<rc::Handle<rc::Text>>* lists[2] = {&leftLabels, &rightLabels};
    for (const Lever& lever : levers(pattern))
        for (size_t d = 0; d < 4; ++d) {
            // Each lever row fills only the two directions along its own component. For ISO, the
            // right stick's "up" combines sign -1 with direction 1 and so takes the text of the
            // button that writes -1 to "execLBow". Lists shorter than four are filled as far as
            // they go.
            if (kComponent[d] != lever.component || d >= lists[lever.stick]->size()) continue;
            if (rc::Text* t = (*lists[lever.stick])[d].get())
                t->setText(buttonText(kAxes[size_t(lever.axis)], lever.sign * kDirection[d]));
        }
    if (rc::Text* t = patternLabel.get(); t && size_t(pattern) < patternNames.size())
        t->setText(patternNames[size_t(pattern)]);
    labelledPattern_ = int(pattern);
}

void ExcavatorControls::update() {
    const int layout = storedLayout(runtime());
    if (layout != shownLayout_) show(layout);
    const LeverPattern pattern = storedPattern(runtime());
    if (int(pattern) != labelledPattern_) label(pattern);

    const rc::InputAxes& input = runtime().input();
    glm::vec2 left{input.get(rc::InputRouter::kPadDpadX), input.get(rc::InputRouter::kPadDpadY)};
    glm::vec2 right{input.get(rc::InputRouter::kPadRightX), input.get(rc::InputRouter::kPadRightY)};
    if (layout == kSticks) {
        // Added to the gamepad value before the limit is applied, so pushing both fully the same
        // way still gives 1, while opposite pushes cancel out.
        if (const rc::Joystick* s = leftStick.get()) left += glm::vec2(s->horizontal(), s->vertical());
        if (const rc::Joystick* s = rightStick.get()) right += glm::vec2(s->horizontal(), s->vertical());
    }
    const std::array<float, 4> values = leverAxes(pattern, withinCircle(left), withinCircle(right));
    for (size_t a = 0; a < kAxes.size(); ++a) {
        // For lever values 0.5, 0, 0 over three frames this writes 0.5, then 0, then nothing.
        // Without the `written_` test the joint would keep its last value after release; without
        // the skip, idle levers would overwrite the buttons every frame.
        if (values[a] != 0.0f || written_[a] != 0.0f) runtime().input().set(kAxes[a], values[a]);
        written_[a] = values[a];
    }
}

void ExcavatorControls::onDisable() {
    for (size_t a = 0; a < kAxes.size(); ++a) {
        // Axes whose last lever value was 0 are left alone, since another control may be holding
        // them.
        if (written_[a] != 0.0f) runtime().input().set(kAxes[a], 0.0f);
        written_[a] = 0.0f;
    }
}

void ExcavatorControls::describe(rc::TypeBuilder<ExcavatorControls>& t) {
    t.field("buttonGroups", &ExcavatorControls::buttonGroups);
    t.field("sticks", &ExcavatorControls::sticks);
    t.field("leftStick", &ExcavatorControls::leftStick);
    t.field("rightStick", &ExcavatorControls::rightStick);
    t.field("leftLabels", &ExcavatorControls::leftLabels);
    t.field("rightLabels", &ExcavatorControls::rightLabels);
    t.field("patternLabel", &ExcavatorControls::patternLabel);
    t.field("patternNames", &ExcavatorControls::patternNames);
    t.field("layoutToggleLabel", &ExcavatorControls::layoutToggleLabel);
    t.field("toggleTexts", &ExcavatorControls::toggleTexts);
    t.op("SetLayout", &ExcavatorControls::SetLayout);
    t.op("ToggleLayout", &ExcavatorControls::ToggleLayout);
}
