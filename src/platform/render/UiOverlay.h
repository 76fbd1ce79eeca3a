/// UiOverlay: a layer the UI renderer draws over every canvas, for what is not a scene
/// widget (the sandbox ad network's test ads). The renderer asks each overlay, in the
/// order they were added, to paint itself after the last canvas of every frame; the
/// overlay calls the painter's drawing operations, which take effect in call order
/// (later ones on top).
///
/// Units: pixels of the framebuffer, origin at the top-left corner, y down; rectangles
/// are (x, y, width, height); colours are straight rgba 0..1. The painter is valid only
/// inside `paint`.
///
/// Ownership: the renderer holds plain pointers to its overlays; whoever adds one removes
/// it before destroying it (`Renderer::removeOverlay`). Main thread only.
#pragma once

#include "platform/ui/Widgets.h"

#include <string_view>

#include <glm/glm.hpp>

namespace rc {

class OverlayPainter {
  public:
    virtual ~OverlayPainter() = default;
    /// A filled rectangle, its corners rounded by `cornerRadius` pixels (0: square).
    virtual void fill(const glm::vec4& rect, const glm::vec4& color, float cornerRadius = 0.0f) = 0;
    /// A filled ellipse inside `rect`.
    virtual void ellipse(const glm::vec4& rect, const glm::vec4& color) = 0;
    /// Text in `rect`, aligned and vertically centred, wrapped and shrunk to fit.
    virtual void text(std::string_view utf8, const glm::vec4& rect, float pixelSize, const glm::vec4& color,
                      TextAlign align = TextAlign::Center, bool bold = false) = 0;
};

class UiOverlay {
  public:
    virtual ~UiOverlay() = default;
    virtual void paint(const glm::ivec2& framebuffer, OverlayPainter& painter) = 0;
};

} // namespace rc
