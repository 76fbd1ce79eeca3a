/*
 * Holds the layout arithmetic, the value rules and the named field declarations of the widgets.
 * Layout runs from the canvas down, each rectangle computed from the one above it; nothing is
 * cached, so a changed anchor shows in the next query. Fill amounts and slider values go through
 * setters that replace non-finite numbers and clamp, and loading uses those setters too. Clicks
 * and slider changes reach other code through event lists.
 */
#include "platform/ui/Widgets.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace rc {

// --- RectTransform

glm::vec4 RectTransform::rectIn(const glm::vec4& parent) const {
    const glm::vec2 pMin{parent.x, parent.y};
    const glm::vec2 pSize{parent.z, parent.w};
    // In a 1280x720 parent at the origin, both anchors and the pivot at 0.5 and a sizeDelta of 100
    // put the anchor point at (640, 360) and the lower-left corner at (590, 310).
    const glm::vec2 aMin = pMin + pSize * anchorMin;
    const glm::vec2 aMax = pMin + pSize * anchorMax;
    // With anchors apart, sizeDelta is added to their span: anchors 0 and 1 across 1280 units with
    // a delta of -40 give a width of 1240.
    const glm::vec2 size = (aMax - aMin) + sizeDelta;
    // The pivot sits at the anchor reference point plus the anchored position.
    const glm::vec2 anchorRef = aMin + (aMax - aMin) * pivot;
    const glm::vec2 pivotPos = anchorRef + anchoredPosition;
    const glm::vec2 lowerLeft = pivotPos - size * pivot;
    return {lowerLeft.x, lowerLeft.y, size.x, size.y};
}

Canvas* RectTransform::canvas() const {
    // Starts at the object itself, so a Canvas beside this component counts, and the nearest one
    // wins.
    for (Object* o = &object(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

glm::vec4 RectTransform::canvasRect() const {
    // Collect the chain of rectangles up to the canvas, then lay out top-down.
    std::vector<const RectTransform*> chain;
    // Stands in when no canvas is found, with the same size as Canvas's default resolution.
    glm::vec4 root{0.0f, 0.0f, 1280.0f, 720.0f};
    for (Object* o = &object(); o; o = o->parent()) {
        // Tested before the rectangle, so a RectTransform on the canvas object itself does not
        // take part in the layout. Objects without a RectTransform are skipped, and their children
        // use the next rectangle above.
        if (auto* c = o->getComponent<Canvas>()) {
            root = {0.0f, 0.0f, c->referenceResolution.x, c->referenceResolution.y};
            break;
        }
        if (auto* r = o->getComponent<RectTransform>()) chain.push_back(r);
    }
    glm::vec4 rect = root;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = (*it)->rectIn(rect);
    return rect;
}

// --- Image

void Image::setFillAmount(float amount) {
    // NaN would pass through std::clamp, since its comparisons are false. Infinity also becomes 0
    // here, not 1.
    if (!std::isfinite(amount)) amount = 0.0f;
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

// --- Button

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    Runtime& rt = runtime();
    // The path is built only while tracing, and the entry goes out before the handlers run, so it
    // precedes their effects.
    if (rt.tracing()) rt.emit("button", object().path(), "click");
    onClick.invoke();
    return true;
}

// --- Slider

float Slider::clampValue(float v) const {
    if (!std::isfinite(v)) v = minValue;
    // The limits may come in either order, but std::clamp needs them sorted: 10 and 0 clamp to
    // 0..10.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    const float c = clampValue(v);
    // Compares after clamping, so pushing past the end of a slider already at its limit raises no
    // event.
    if (c == value_) return;
    // Stored before the event, so a handler reads the new value, and one that sets the same value
    // again stops at the test above.
    value_ = c;
    onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float v) { value_ = clampValue(v); }

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Reversed limits work, as both differences change sign: 7
    // between 10 and 0 gives 0.3.
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

// --- scene-file declarations

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution);
    t.field("sortingOrder", &Canvas::sortingOrder);
}

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin);
    t.field("anchorMax", &RectTransform::anchorMax);
    t.field("pivot", &RectTransform::pivot);
    t.field("anchoredPosition", &RectTransform::anchoredPosition);
    t.field("sizeDelta", &RectTransform::sizeDelta);
}

void Text::describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.color("color", &Text::color);
    t.enumField("alignment", &Text::alignment,
                {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
    t.field("bold", &Text::bold);
}

void Image::describe(TypeBuilder<Image>& t) {
    t.color("color", &Image::color);
    t.field("sprite", &Image::sprite);
    t.enumField("fillMethod", &Image::fillMethod,
                {{"None", FillMethod::None},
                 {"Horizontal", FillMethod::Horizontal},
                 {"Vertical", FillMethod::Vertical},
                 {"Radial", FillMethod::Radial}});
    // Goes through the setter to get its clamping; a failed read leaves the amount as it was.
    t.custom("fillAmount", [](Image& img, const nlohmann::json& j, LoadContext& ctx) {
        float v = 1.0f;
        Status s = FieldCodec<float>::read(j, v, ctx);
        if (s) img.setFillAmount(v);
        return s;
    });
    t.field("raycastTarget", &Image::raycastTarget);
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("onClick", &Button::onClick);
}

void Slider::describe(TypeBuilder<Slider>& t) {
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("wholeNumbers", &Slider::wholeNumbers);
    t.field("interactable", &Slider::interactable);
    // Loading raises no onValueChanged. The value is clamped to the limits the slider has at this
    // moment, so those must already be in place.
    t.custom("value", [](Slider& s, const nlohmann::json& j, LoadContext& ctx) {
        float v = 0.0f;
        Status st = FieldCodec<float>::read(j, v, ctx);
        if (st) s.setValueWithoutNotify(v);
        return st;
    });
    t.field("onValueChanged", &Slider::onValueChanged);
}

void registerUiTypes(TypeRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Text>("Text");
    registry.add<Image>("Image");
    registry.add<Button>("Button");
    registry.add<Slider>("Slider");
}

} // namespace rc
