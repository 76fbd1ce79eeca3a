/// UiScaleSettings: how canvases are scaled to the window, for the whole run.
///
/// A canvas is laid out for its reference resolution (default 1280×720) and
/// scaled to the framebuffer keeping its aspect: `Expand` (default) picks the
/// smaller of width and height ratios, so the whole reference area stays
/// visible and the canvas grows along the longer side; `MatchWidth` /
/// `MatchHeight` always follow that side. `uiScale` (0.5..1, the player's
/// UI-scale setting) shrinks every widget on top of that; the canvas then
/// has more units across, and anchors lay it out again (more of the scene shows
/// around the controls on a large screen).
///
/// One per runtime (`UiScaleSettings::of(runtime)`): the renderer draws with it
/// and the input router hit-tests with it, so both always agree. `screen` is
/// the size of the picture the UI is drawn on, in pixels; the input router
/// keeps it current (`InputRouter::setViewportSize`), for widgets that place
/// themselves over the 3D view.
#pragma once

#include <glm/glm.hpp>

namespace rc {

class Runtime;

enum class UiScaleMode { Expand, MatchWidth, MatchHeight };

class UiScaleSettings {
  public:
    explicit UiScaleSettings(Runtime&) {}
    static UiScaleSettings& of(Runtime& runtime);

    UiScaleMode mode = UiScaleMode::Expand;
    glm::ivec2 screen{1280, 720}; ///< pixels

    float uiScale() const { return uiScale_; }
    /// Kept within [kMinScale, kMaxScale]; non-finite values are ignored.
    void setUiScale(float scale);

    static constexpr float kMinScale = 0.5f;
    /// Not above 1: the screens are laid out to fill the reference area, so a
    /// larger scale would push them past the window's edges.
    static constexpr float kMaxScale = 1.0f;

  private:
    float uiScale_ = 1.0f;
};

} // namespace rc
