/*
 * Draws the widgets of all canvases, and then the overlays, as batches of coloured quads. draw()
 * walks the laid-out nodes parents first, passing a transform and an opacity from each node to its
 * children, and turns images, joysticks, sliders and text into quads. Overlays add theirs through
 * fill(), ellipse() and text(). Everything passes through addQuad(), which merges quads into as
 * few batches as the drawing order allows; only after that does draw() upload the buffers and
 * issue one draw call per batch. Construction and drawing need the GL context current.
 */
#include "platform/render/UiRenderer.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/render/TextLayout.h"
#include "platform/render/UiLayout.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/render/UiShaders.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/gtc/type_ptr.hpp>

namespace rc {

namespace {

constexpr float kPressedScale = 0.95f;
// Both pressed values hold at full press and are blended in by the press amount: half pressed
// gives a scale of 0.975 and a brightness of 0.89.
constexpr float kPressedShade = 0.78f;
constexpr float kDisabledAlpha = 0.55f;

// Shares its numbering with SpriteKind, because image quads put int(sprite.kind) into the same
// shape slot. Value 5 is free there for text. The number also selects the shader variant, so
// changes must be made in both enums and the shader.
enum ShapeKind { kRect = 0, kRounded = 1, kEllipse = 2, kRing = 3, kText = 5 };

/// The pixel transform and dimming a node passes to its subtree: p' = linear × p + offset.
struct NodeState {
    glm::mat2 linear{1.0f};
    glm::vec2 offset{0.0f};
    // Multiplies down the tree: a disabled widget inside a disabled one ends at 0.55 x 0.55, about
    // 0.30.
    float alpha = 1.0f;

    glm::vec2 apply(const glm::vec2& p) const { return linear * p + offset; }
    /// Then scales about a point (given after this transform).
    void scaleAbout(const glm::vec2& centre, float s) {
        // Leaves the centre where it is: with centre 100 and s 0.95, a point at 120 moves to 0.95
        // x 120 + 5 = 119, while 100 stays 100.
        linear = s * linear;
        offset = s * offset + (1.0f - s) * centre;
    }
    /// Then turns clockwise (on screen) about a point, by degrees.
    void turnAbout(const glm::vec2& centre, float degrees) {
        // y points up here, where a positive angle turns counter-clockwise, hence the minus sign.
        // glm takes the matrix column by column.
        const float a = -glm::radians(degrees);
        const glm::mat2 r{std::cos(a), std::sin(a), -std::sin(a), std::cos(a)};
        linear = r * linear;
        offset = r * offset + centre - r * centre;
    }
    void moveBy(const glm::vec2& d) { offset += d; }
    /// How much lengths grow (for font sizes and corner radii).
    float scale() const { return std::sqrt(std::abs(glm::determinant(linear))); }
};

/// How far a node looks pressed (0..1) and whether it looks disabled.
void pressLook(const Object& o, float& pressed, bool& disabled) {
    // Both outputs are reset first; each enabled control on the object can then only add to the
    // look.
    pressed = 0.0f;
    disabled = false;
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) {
        disabled = !b->interactable;
        if (b->interactable && b->pressed()) pressed = 1.0f;
    }
    if (auto* t = o.getComponent<TouchButton>(); t && t->enabled()) {
        disabled = disabled || !t->interactable;
        // A touch button reports a depth rather than yes or no, and the strongest press among the
        // controls wins.
        pressed = std::max(pressed, std::clamp(t->amount(), 0.0f, 1.0f));
    }
    if (auto* a = o.getComponent<AxisButton>(); a && a->enabled()) {
        disabled = disabled || !a->interactable;
        if (a->held()) pressed = 1.0f;
    }
}

// The code travels to the shader in the third shape value, and addQuad() picks the shader variant
// from it.
float fillCode(FillMethod m) {
    switch (m) {
    case FillMethod::Horizontal:
        return 1.0f;
    case FillMethod::Vertical:
        return 2.0f;
    case FillMethod::Radial:
        return 3.0f;
    case FillMethod::None:
        break;
    }
    return 0.0f;
}

glm::vec3 greyed(const glm::vec3& c) {
    // Moves the colour 60 % of the way to its brightness: pure red has luma 0.299 and becomes
    // about (0.58, 0.18, 0.18).
    const float luma = glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f));
    return glm::mix(c, glm::vec3(luma), 0.6f);
}

} // namespace

UiRenderer::UiRenderer(const RendererSettings& settings) : sprites_(settings.spriteDir) {
    // Builds the plain rectangle program at once as a test. If it fails, draw() does nothing; the
    // other variants are built when first used.
    ok_ = bool(program(0));
    // Face 0 is regular and face 1 bold; the text code picks faces by these numbers.
    atlas_.loadFace(0, settings.regularFont);
    atlas_.loadFace(1, settings.boldFont);

    vao_ = gl::makeVertexArray();
    vertices_ = gl::makeBuffer();
    indices_ = gl::makeBuffer();
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
    // The index buffer binding is stored in the vertex array, so this must happen while vao_ is
    // bound. draw() relies on it: it binds only the vertex array before uploading indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.id());
    // Each attribute remembers the array buffer bound at the time of the call. The locations and
    // component counts must agree with the vertex shader.
    auto attribute = [](GLuint loc, int n, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, GLsizei(sizeof(Vertex)),
                              reinterpret_cast<void*>(offset));
    };
    attribute(0, 2, offsetof(Vertex, position));
    attribute(1, 2, offsetof(Vertex, uv));
    attribute(2, 2, offsetof(Vertex, local));
    attribute(3, 4, offsetof(Vertex, color));
    attribute(4, 4, offsetof(Vertex, shape));
    attribute(5, 2, offsetof(Vertex, size));
    glBindVertexArray(0);

    fontTexture_ = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, fontTexture_.id());
    // The atlas has one byte per pixel and tightly packed rows; the default alignment of 4 would
    // misread widths that are not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kWidth, FontAtlas::kHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The upload above covered the whole atlas, so nothing is left over for the first draw().
    atlas_.clearDirty();

    whiteTexture_ = gl::makeTexture();
    // Stands in for the picture in batches without one, so the sprite sampler has a complete
    // texture to read.
    const uint8_t white[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, whiteTexture_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl::checkError("UI renderer set-up");
}

UiRenderer::~UiRenderer() = default;

// Returns the shader variant for kind x 3 + fill mode, building it on first use: index 4 is kind 1
// with fill mode 1.
const gl::Program& UiRenderer::program(int index) {
    index = std::clamp(index, 0, kPrograms - 1);
    if (!tried_[index]) {
        // Marked before building, so a variant that fails is not compiled again each frame;
        // callers then get an empty program and must test it.
        tried_[index] = true;
        const std::string kind = std::to_string(index / 3), fill = std::to_string(index % 3);
        const std::string defines = "#define SHAPE_KIND " + kind + "\n#define FILL_MODE " + fill + "\n";
        programs_[index] = gl::buildProgram("ui (shape kind " + kind + ", fill mode " + fill + ")",
                                            defines + shaders::kUiVertex, defines + shaders::kUiFragment);
    }
    return programs_[index];
}

// Expects the corners in the order lower-left, lower-right, upper-right, upper-left. Invisible or
// empty quads are dropped here.
void UiRenderer::addQuad(const Quad& q) {
    const glm::vec2 size{glm::length(q.corners[1] - q.corners[0]), glm::length(q.corners[3] - q.corners[0])};
    if (q.color.a <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) return;
    const unsigned texture = q.texture;
    // Adding 0.5 rounds to the nearest whole number, as kind and method travel as floats.
    const int kind = std::clamp(int(q.shape.x + 0.5f), 0, kKinds - 1);
    const int method = int(q.shape.z + 0.5f);
    // Horizontal and vertical fills share variant 1 and radial uses 2; the code in the shape still
    // tells the first two apart.
    const int fill = method == 3 ? 2 : method == 1 || method == 2 ? 1 : 0;
    const int programIndex = kind * 3 + fill;
    const bool plain = programIndex == 0 && texture == 0;
    // lastQuadPlain_ also guarantees that vertexData_ holds at least the four vertices read here.
    if (plain && lastQuadPlain_) {
        // A plain rectangle right over the previous plain rectangle: blend the two colours once.
        Vertex* last = vertexData_.data() + vertexData_.size() - 4;
        bool same = true;
        for (int k = 0; k < 4; ++k)
            same = same && last[k].position[0] == q.corners[k].x && last[k].position[1] == q.corners[k].y;
        if (same) {
            const glm::vec4 under = glm::make_vec4(last[0].color);
            // Ordinary "over" blending of straight colours. Black at 0.5 over opaque white gives
            // alpha 1 and mid grey. The early return for zero alpha keeps the division below
            // defined.
            const float alpha = q.color.a + under.a * (1.0f - q.color.a);
            const glm::vec3 rgb =
                (glm::vec3(q.color) * q.color.a + glm::vec3(under) * under.a * (1.0f - q.color.a)) / alpha;
            for (int k = 0; k < 4; ++k)
                std::copy_n(glm::value_ptr(glm::vec4(rgb, alpha)), 4, last[k].color);
            return;
        }
    }
    // Join the latest batch of the same program and picture that no later batch overlaps here:
    // drawing this quad earlier than those then changes no pixel.
    glm::vec4 bounds{q.corners[0], q.corners[0]};
    for (const glm::vec2& c : q.corners)
        bounds = {glm::min(glm::vec2(bounds), c), glm::max(glm::vec2(bounds.z, bounds.w), c)};
    auto overlaps = [&bounds](const glm::vec4& b) {
        // Strict comparisons: quads that merely share an edge do not overlap.
        return bounds.x < b.z && b.x < bounds.z && bounds.y < b.w && b.y < bounds.w;
    };
    int target = -1;
    for (int i = int(batches_.size()) - 1; i >= 0; --i) {
        const Batch& b = batches_[size_t(i)];
        // Tested before the overlap, since joining a matching batch still draws this quad after
        // everything already in it. With a rectangle, then text on it, then a second rectangle
        // elsewhere, the second joins the first; if it touched the text's area it would start a
        // third batch.
        if (b.program == programIndex && b.texture == texture) {
            target = i;
            break;
        }
        if (overlaps(b.bounds)) break;
    }
    if (target < 0) {
        batches_.push_back({programIndex, texture, 0, 0, bounds, {}});
        target = int(batches_.size()) - 1;
    }
    Batch& batch = batches_[size_t(target)];
    // The bounds must grow with every quad, or later overlap tests would let quads slip behind
    // this one.
    batch.bounds = {glm::min(glm::vec2(batch.bounds), glm::vec2(bounds)),
                    glm::max(glm::vec2(batch.bounds.z, batch.bounds.w), glm::vec2(bounds.z, bounds.w))};
    lastQuadPlain_ = plain;
    // Vertices stay in arrival order, so a batch's vertices may be scattered. Each batch therefore
    // collects its own indices into the shared array.
    const auto base = uint32_t(vertexData_.size());
    const glm::vec2 local[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        const glm::vec2 c = local[k];
        Vertex v{};
        v.position[0] = q.corners[k].x;
        v.position[1] = q.corners[k].y;
        // uvMin is the top-left corner of the picture: v grows downwards.
        v.uv[0] = q.uvMin.x + (q.uvMax.x - q.uvMin.x) * c.x;
        v.uv[1] = q.uvMax.y + (q.uvMin.y - q.uvMax.y) * c.y;
        v.local[0] = c.x;
        v.local[1] = c.y;
        std::copy_n(glm::value_ptr(q.color), 4, v.color);
        std::copy_n(glm::value_ptr(q.shape), 4, v.shape);
        // The size is measured along the transformed edges, so it stays right for turned widgets.
        v.size[0] = size.x;
        v.size[1] = size.y;
        vertexData_.push_back(v);
    }
    batch.indices.insert(batch.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiRenderer::overlayCorners(const glm::vec4& r, glm::vec2 (&out)[4]) const {
    // Overlay y runs down from the top while quads have y up. In a frame 720 high, y 10 and height
    // 50 give bottom 660 and top 710.
    const float bottom = float(frameSize_.y) - (r.y + r.w), top = float(frameSize_.y) - r.y;
    out[0] = {r.x, bottom};
    out[1] = {r.x + r.z, bottom};
    out[2] = {r.x + r.z, top};
    out[3] = {r.x, top};
}

void UiRenderer::fill(const glm::vec4& rect, const glm::vec4& color, float cornerRadius) {
    Quad q;
    overlayCorners(rect, q.corners);
    q.color = color;
    // The shape holds kind, parameter, fill code and fill amount; code 0 with amount 1 means the
    // whole shape.
    q.shape = {float(cornerRadius > 0.0f ? kRounded : kRect), cornerRadius, 0.0f, 1.0f};
    addQuad(q);
}

void UiRenderer::ellipse(const glm::vec4& rect, const glm::vec4& color) {
    Quad q;
    overlayCorners(rect, q.corners);
    q.color = color;
    q.shape = {float(kEllipse), 0.0f, 0.0f, 1.0f};
    addQuad(q);
}

void UiRenderer::text(std::string_view utf8, const glm::vec4& rect, float pixelSize, const glm::vec4& color,
                      TextAlign align, bool bold) {
    glm::vec2 corners[4];
    overlayCorners(rect, corners);
    // TextLayout wants the lower-left corner with y up, which is the first converted corner.
    const glm::vec4 px{corners[0], rect.z, rect.w};
    const TextBlock block = TextLayout::layout(atlas_, bold ? 1 : 0, utf8, pixelSize, px, align);
    for (const GlyphQuad& g : block.quads) {
        Quad q;
        q.corners[0] = g.min;
        q.corners[1] = {g.max.x, g.min.y};
        q.corners[2] = g.max;
        q.corners[3] = {g.min.x, g.max.y};
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        q.color = color;
        q.shape = {float(kText), 0.0f, 0.0f, 1.0f};
        addQuad(q);
    }
}

void UiRenderer::draw(Runtime& runtime, const RendererSettings& settings, const glm::ivec2& size,
                      FrameStats& stats, const std::vector<UiOverlay*>& overlays) {
    if (!ok_) return;
    // Must be set before the overlays paint, because overlayCorners() flips y with it.
    frameSize_ = size;
    vertexData_.clear();
    indexData_.clear();
    batches_.clear();
    // Has to be reset together with vertexData_, since addQuad() would otherwise look for a
    // previous quad in an empty array.
    lastQuadPlain_ = false;
    const auto canvases = UiLayout::build(runtime.scene(), size, UiScaleSettings::of(runtime));
    for (const UiCanvasLayout& canvas : canvases) {
        std::vector<NodeState> states(canvas.nodes.size());
        for (size_t i = 0; i < canvas.nodes.size(); ++i) {
            const UiNode& node = canvas.nodes[i];
            // Parents come earlier in the list, so the parent's state is already final here.
            NodeState st = node.parent >= 0 ? states[size_t(node.parent)] : NodeState{};
            Object& o = *node.object;
            const glm::vec4 px = canvas.frame.toPixels(node.rect);
            const glm::vec2 lo{px.x, px.y}, hi{px.x + px.z, px.y + px.w};
            // Taken in transformed pixels, as scaleAbout() and turnAbout() act after the inherited
            // transform.
            const glm::vec2 centre = st.apply((lo + hi) * 0.5f);
            // A joystick's "Knob" child follows the stick.
            if (node.parent >= 0 && o.name() == "Knob") {
                if (auto* stick = canvas.nodes[size_t(node.parent)].object->getComponent<Joystick>())
                    st.moveBy(st.linear * (stick->knobOffset() * canvas.frame.scale));
            }
            float pressed = 0.0f;
            bool disabled = false;
            pressLook(o, pressed, disabled);
            if (pressed > 0.0f) st.scaleAbout(centre, 1.0f - (1.0f - kPressedScale) * pressed);
            if (auto* wheel = o.getComponent<SteeringWheel>(); wheel && wheel->enabled())
                st.turnAbout(centre, wheel->angle());
            if (disabled) st.alpha *= kDisabledAlpha;
            // Stored after the node's own changes, so its children shrink, turn and fade along
            // with it.
            states[i] = st;
            const float unit = canvas.frame.scale * st.scale(); // pixels per canvas unit here
            auto corners = [&st](glm::vec2 a, glm::vec2 b, glm::vec2(&out)[4]) {
                out[0] = st.apply(a);
                out[1] = st.apply({b.x, a.y});
                out[2] = st.apply(b);
                out[3] = st.apply({a.x, b.y});
            };

            if (auto* image = o.getComponent<Image>(); image && image->enabled()) {
                Quad q;
                corners(lo, hi, q.corners);
                glm::vec3 rgb = glm::vec3(image->color);
                // Darkening applies to this image only; unlike scale and opacity it is not handed
                // to the children.
                rgb *= 1.0f - (1.0f - kPressedShade) * pressed;
                if (disabled) rgb = greyed(rgb);
                q.color = glm::vec4(rgb, image->color.a * st.alpha);
                const Sprite sprite = sprites_.find(image->sprite);
                float parameter = sprite.parameter;
                if (sprite.kind == SpriteKind::Rounded)
                    parameter = parameter < 0.0f ? 1e6f : parameter * unit;
                // A ring's parameter follows the shorter side: 12 pixels for a ring 100 pixels
                // wide.
                if (sprite.kind == SpriteKind::Ring) parameter = 0.12f * std::min(px.z, px.w) * st.scale();
                const float fill = image->fillMethod == FillMethod::None ? 0.0f : fillCode(image->fillMethod);
                q.shape = {float(int(sprite.kind)), parameter, fill, image->fillAmount()};
                q.texture = sprite.kind == SpriteKind::Picture ? sprite.texture : 0;
                addQuad(q);
            }
            if (auto* stick = o.getComponent<Joystick>(); stick && stick->enabled()) {
                // Without an active "Knob" child the stick would be invisible, so a plain one is
                // drawn, its radius 22 % of the shorter side.
                bool hasKnob = false;
                for (auto& child : o.children())
                    hasKnob = hasKnob || (child->name() == "Knob" && child->activeInHierarchy());
                if (!hasKnob) {
                    const glm::vec2 c = (lo + hi) * 0.5f + stick->knobOffset() * canvas.frame.scale;
                    const float r = std::min(px.z, px.w) * 0.22f;
                    Quad q;
                    corners(c - glm::vec2(r), c + glm::vec2(r), q.corners);
                    q.color = {1.0f, 1.0f, 1.0f, 0.85f * st.alpha};
                    q.shape = {float(kEllipse), 0.0f, 0.0f, 1.0f};
                    addQuad(q);
                }
            }
            if (auto* slider = o.getComponent<Slider>(); slider && slider->enabled()) {
                // pressLook() does not look at sliders, so a slider that is not interactable is
                // faded here, without affecting its children.
                const float a = st.alpha * (slider->interactable ? 1.0f : kDisabledAlpha);
                const float t = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
                const float h = px.w;
                // A slider 40 pixels high and wide enough gets a track of 11.2 pixels and a handle
                // radius of 18. Very low ones keep a track of 4 pixels.
                const float trackH = std::max(4.0f, h * 0.28f);
                const float radius = std::min(h * 0.45f, px.z * 0.5f);
                const float cy = lo.y + h * 0.5f;
                // The handle's centre runs from edge to edge, so at both ends half of the handle
                // lies outside the rectangle.
                const float hx = lo.x + px.z * t;
                auto part = [&](glm::vec2 a0, glm::vec2 a1, glm::vec4 color, int kind, float parameter) {
                    Quad q;
                    corners(a0, a1, q.corners);
                    q.color = {glm::vec3(color), color.a * a};
                    q.shape = {float(kind), parameter, 0.0f, 1.0f};
                    addQuad(q);
                };
                // The drawing order matters: track, filled part, handle, then the dark rim on top.
                part({lo.x, cy - trackH * 0.5f}, {hi.x, cy + trackH * 0.5f}, settings.sliderTrackColor,
                     kRounded, 1e6f);
                if (hx > lo.x + 1.0f)
                    part({lo.x, cy - trackH * 0.5f}, {hx, cy + trackH * 0.5f}, settings.sliderFillColor,
                         kRounded, 1e6f);
                part({hx - radius, cy - radius}, {hx + radius, cy + radius}, settings.sliderHandleColor,
                     kEllipse, 0.0f);
                part({hx - radius, cy - radius}, {hx + radius, cy + radius}, {0.0f, 0.0f, 0.0f, 0.22f}, kRing,
                     std::max(1.0f, radius * 0.12f * st.scale()));
            }
            if (auto* text = o.getComponent<Text>(); text && text->enabled() && !text->text.empty()) {
                const int face = text->bold ? 1 : 0;
                // Laid out untransformed, then moved with the widget (pressed, turned).
                const TextBlock block = TextLayout::layout(
                    atlas_, face, text->text, text->fontSize * canvas.frame.scale, px, text->alignment);
                const glm::vec4 color{glm::vec3(text->color), text->color.a * st.alpha};
                for (const GlyphQuad& g : block.quads) {
                    Quad q;
                    corners(g.min, g.max, q.corners);
                    q.uvMin = g.uvMin;
                    q.uvMax = g.uvMax;
                    q.color = color;
                    q.shape = {float(kText), 0.0f, 0.0f, 1.0f};
                    addQuad(q);
                }
            }
        }
    }
    // Runs after the last canvas and before the indices are gathered, so overlay quads lie on top
    // yet can share batches.
    for (UiOverlay* overlay : overlays)
        if (overlay) overlay->paint(size, *this);
    for (Batch& b : batches_) {
        // Joins the index lists in batch order and notes where each batch starts.
        b.firstIndex = int(indexData_.size());
        b.indexCount = int(b.indices.size());
        indexData_.insert(indexData_.end(), b.indices.begin(), b.indices.end());
    }
    // Returns before any GL state changes; new glyphs stay marked dirty and are uploaded by a
    // later call.
    if (indexData_.empty()) return;

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_.id());
    // Has to follow all text layout, so glyphs new in this frame are in the texture before they
    // are drawn. The row range is inclusive: rows 10 to 19 make 10 rows.
    if (atlas_.dirty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const int y0 = atlas_.dirtyMinRow(), rows = atlas_.dirtyMaxRow() - y0 + 1;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, FontAtlas::kWidth, rows, GL_RED, GL_UNSIGNED_BYTE,
                        atlas_.pixels().data() + size_t(y0) * FontAtlas::kWidth);
        atlas_.clearDirty();
    }
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // This blend expects colours already multiplied by alpha, while vertex colours are straight,
    // so the multiplication is left to the fragment shader.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexData_.size() * sizeof(Vertex)), vertexData_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexData_.size() * sizeof(uint32_t)), indexData_.data(),
                 GL_STREAM_DRAW);
    // Unit 0 keeps the font for the whole pass; pictures change on unit 1.
    glActiveTexture(GL_TEXTURE1);
    int inUse = -1;
    for (const Batch& b : batches_) {
        if (b.indexCount == 0) continue;
        // Neighbouring batches with the same program skip the uniform set-up. A batch whose
        // program failed to build is left out and the rest still draw.
        if (b.program != inUse) {
            const gl::Program& p = program(b.program);
            if (!p) continue;
            inUse = b.program;
            glUseProgram(p.id());
            glUniform2f(gl::uniform(p, "uViewport"), float(size.x), float(size.y));
            glUniform1i(gl::uniform(p, "uFont"), 0);
            glUniform1i(gl::uniform(p, "uSprite"), 1);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : whiteTexture_.id());
        // With an index buffer bound, the pointer argument is a byte offset into it.
        glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(b.firstIndex) * sizeof(uint32_t)));
        ++stats.drawCalls;
        ++stats.uiDrawCalls;
    }
    // Six indices make one quad; rectangles blended into the one below are not counted.
    stats.uiQuads += int(indexData_.size() / 6);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Leaves unit 0 active with no vertex array bound and blending off; depth test and culling
    // stay off for whoever draws next.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

} // namespace rc
