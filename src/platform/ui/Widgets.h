/// User-interface widgets as retained state: canvas, rectangle, text, image,
/// button, slider. The renderer draws them; input (mouse, touch, scripts)
/// presses them; behaviours read and change them. Nothing here draws.
///
/// Layout: every widget object carries a `RectTransform` (anchors in 0..1 of the
/// parent rectangle, pivot in 0..1 of its own, anchored position and size in
/// canvas units). A `Canvas` at the top of a widget tree defines a reference
/// resolution (default 1280×720) that is scaled to the window.
///
/// Widgets are components; their lifetime is their object's. Events
/// (`Button::onClick`, `Slider::onValueChanged`) are `EventList`s filled from the
/// scene file and by code, invoked on the main thread.
#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

#include <string>

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;

class Canvas : public Component {
  public:
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    int sortingOrder = 0;   ///< canvases draw in ascending order
    static void describe(TypeBuilder<Canvas>& t);
};

class RectTransform : public Component {
  public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f}; ///< pivot offset from the anchor point, canvas units
    glm::vec2 sizeDelta{100.0f, 100.0f}; ///< size beyond the anchors' span, canvas units

    /// Rectangle in canvas units (x, y = lower-left corner; z, w = width, height),
    /// inside the parent rectangle `parent` given the same way.
    glm::vec4 rectIn(const glm::vec4& parent) const;
    /// Rectangle in canvas units of this widget, walking up to its canvas.
    glm::vec4 canvasRect() const;
    /// The canvas this widget belongs to (nullptr when none above it).
    Canvas* canvas() const;

    static void describe(TypeBuilder<RectTransform>& t);
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
  public:
    std::string text;
    float fontSize = 32.0f;  ///< canvas units
    glm::vec4 color{1.0f};
    TextAlign alignment = TextAlign::Center;
    bool bold = false;

    void setText(std::string value) { text = std::move(value); }
    static void describe(TypeBuilder<Text>& t);
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Component {
  public:
    glm::vec4 color{1.0f};   ///< rgba, 0..1
    std::string sprite;       ///< name of a sprite in the content (drawn tinted by color)
    FillMethod fillMethod = FillMethod::None;
    bool raycastTarget = true; ///< blocks touches beneath it

    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }
    float fillAmount() const { return fillAmount_; }
    /// Kept within 0..1.
    void setFillAmount(float amount);

    static void describe(TypeBuilder<Image>& t);

  private:
    float fillAmount_ = 1.0f;
};

class Button : public Component {
  public:
    bool interactable = true;
    EventList onClick;

    /// A full click (press and release on the button): invokes `onClick` when the
    /// button is interactable, enabled and active. Returns whether it was invoked.
    bool click();
    /// Pointer/key held down on the button (drawn pressed).
    bool pressed() const { return pressed_; }
    void setPressed(bool p) { pressed_ = p; }

    static void describe(TypeBuilder<Button>& t);

  private:
    bool pressed_ = false;
};

class Slider : public Component {
  public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    EventList onValueChanged;

    float value() const { return value_; }
    /// Clamps into [minValue, maxValue]; invokes `onValueChanged` when it changed.
    void setValue(float v);
    /// Same, without the event.
    void setValueWithoutNotify(float v);
    /// 0..1 position of the value between min and max.
    float normalizedValue() const;
    void setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }

    static void describe(TypeBuilder<Slider>& t);

  private:
    float clampValue(float v) const;
    float value_ = 0.0f;
};

void registerUiTypes(class TypeRegistry& registry);

} // namespace rc
