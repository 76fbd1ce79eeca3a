/*
 * Computes a flat list of rectangles for each outermost canvas of a scene. build() picks and sorts
 * the canvases, and buildCanvas() derives the canvas scale and then walks the object tree depth
 * first, passing each rectangle down as the parent of the next level. Nodes are therefore stored
 * parents first, which lets a reader process them in a single forward pass.
 */
#include "platform/render/UiLayout.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/Widgets.h"

#include <algorithm>

namespace rc {

CanvasFrame CanvasFrame::make(const glm::vec2& referenceResolution, const glm::ivec2& framebuffer,
                              const UiScaleSettings& settings) {
    CanvasFrame f;
    // At least one pixel and one unit per side, which keeps the divisions below defined.
    f.framebuffer = glm::max(framebuffer, glm::ivec2(1));
    const glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.0f));
    const float sx = float(f.framebuffer.x) / ref.x;
    const float sy = float(f.framebuffer.y) / ref.y;
    float s = sx;
    switch (settings.mode) {
    case UiScaleMode::Expand:
        // The smaller ratio keeps the whole reference area visible. Reference 1280x720 on
        // 2400x1080 gives 1.875 and 1.5, so 1.5 is used and, with a uiScale() of 1, the canvas
        // spans 1600x720 units.
        s = std::min(sx, sy);
        break;
    case UiScaleMode::MatchWidth:
        s = sx;
        break;
    case UiScaleMode::MatchHeight:
        s = sy;
        break;
    }
    f.scale = std::max(1e-4f, s * settings.uiScale());
    f.size = glm::vec2(f.framebuffer) / f.scale;
    return f;
}

glm::vec2 CanvasFrame::toCanvas(const glm::vec2& p) const {
    return {p.x / scale, (float(framebuffer.y) - p.y) / scale};
}

namespace {

void addSubtree(Object& o, int parent, const glm::vec4& parentRect, std::vector<UiNode>& out) {
    const int index = int(out.size());
    UiNode node;
    node.object = &o;
    node.parent = parent;
    auto* rt = o.getComponent<RectTransform>();
    // The canvas object has no parent node and fills the whole canvas, even if it has a
    // RectTransform.
    node.rect = (rt && parent >= 0) ? rt->rectIn(parentRect) : parentRect;
    out.push_back(node);
    const glm::vec4 rect = node.rect;
    for (auto& child : o.children())
        if (child->activeInHierarchy()) addSubtree(*child, index, rect, out);
    // Set through the index because the recursion grows the vector and may move its elements. With
    // no active children it is index + 1.
    out[size_t(index)].subtreeEnd = int(out.size());
}

} // namespace

UiCanvasLayout UiLayout::buildCanvas(Canvas& canvas, const glm::ivec2& framebuffer,
                                     const UiScaleSettings& settings) {
    UiCanvasLayout layout;
    layout.canvas = &canvas;
    layout.frame = CanvasFrame::make(canvas.referenceResolution, framebuffer, settings);
    addSubtree(canvas.object(), -1, {0.0f, 0.0f, layout.frame.size.x, layout.frame.size.y}, layout.nodes);
    return layout;
}

std::vector<UiCanvasLayout> UiLayout::build(const Scene& scene, const glm::ivec2& framebuffer,
                                            const UiScaleSettings& settings) {
    std::vector<Canvas*> roots;
    for (Canvas* c : scene.findComponents<Canvas>()) {
        if (!c->isActiveAndEnabled()) continue;
        bool nested = false;
        // A canvas below another one is already laid out as part of the outer canvas; taking it as
        // a root too would list its widgets twice.
        for (Object* p = c->object().parent(); p && !nested; p = p->parent())
            nested = p->getComponent<Canvas>() != nullptr;
        if (!nested) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UiCanvasLayout> out;
    out.reserve(roots.size());
    for (Canvas* c : roots)
        out.push_back(buildCanvas(*c, framebuffer, settings));
    return out;
}

} // namespace rc
