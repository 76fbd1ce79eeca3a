/// UiLayout: where every widget of every canvas lies on the framebuffer.
///
/// `CanvasFrame` scales one canvas: canvas units × `scale` = pixels; the canvas
/// spans `size` units (the framebuffer over the scale), origin at the
/// lower-left corner, y up. Pointer positions in pixels from the top-left
/// (window convention) convert with `toCanvas`.
///
/// `UiLayout::build` collects the canvases of a scene that are on active
/// objects, ordered by `sortingOrder` (scene order breaks ties), and under
/// each the active UI objects in drawing order: parents before children,
/// siblings in order — so later nodes lie on top. Each node has its
/// rectangle in canvas units (RectTransform anchors laid out from the canvas
/// down; an object without a RectTransform fills its parent) and the index
/// just past its subtree. The layout is a snapshot: rebuild it after changes.
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace rc {

class Canvas;
class Object;
class RectTransform;
class Scene;
class UiScaleSettings;

struct CanvasFrame {
    float scale = 1.0f;              ///< pixels per canvas unit
    glm::vec2 size{1280.0f, 720.0f}; ///< canvas units
    glm::ivec2 framebuffer{1280, 720};

    static CanvasFrame make(const glm::vec2& referenceResolution, const glm::ivec2& framebuffer,
                            const UiScaleSettings& settings);
    /// A pixel position (origin top-left, y down) in canvas units.
    glm::vec2 toCanvas(const glm::vec2& pixelFromTopLeft) const;
    /// A canvas rectangle (x, y, w, h) in pixels from the lower-left corner.
    glm::vec4 toPixels(const glm::vec4& canvasRect) const { return canvasRect * scale; }
};

struct UiNode {
    Object* object = nullptr;
    glm::vec4 rect{0.0f}; ///< canvas units: x, y lower-left; z, w width, height
    int parent = -1;      ///< index of the parent node in the same canvas, -1 for the canvas
    int subtreeEnd = 0;   ///< index just past this node's descendants
};

struct UiCanvasLayout {
    Canvas* canvas = nullptr;
    CanvasFrame frame;
    std::vector<UiNode> nodes; ///< nodes[0] is the canvas object itself
};

class UiLayout {
  public:
    static std::vector<UiCanvasLayout> build(const Scene& scene, const glm::ivec2& framebuffer,
                                             const UiScaleSettings& settings);
    /// Lays out one canvas (its object and every active descendant).
    static UiCanvasLayout buildCanvas(Canvas& canvas, const glm::ivec2& framebuffer,
                                      const UiScaleSettings& settings);
};

} // namespace rc
