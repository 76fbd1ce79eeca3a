/// UiRenderer: draws the widgets of every canvas over the 3D picture.
///
/// Canvases draw in ascending sorting order; inside one, objects draw parents
/// first, siblings in order (UiLayout). On each active object, in this order:
/// - Image (enabled): its sprite shape or picture in `color`, cut by its fill
///   (Horizontal from the left, Vertical from the bottom, Radial clockwise
///   from the top) to `fillAmount`.
/// - Button looks, on the Image of the same object: pressed (by pointer or key)
///   darker, the whole button drawn 5 % smaller; not interactable greyed and
///   half transparent, with everything under it dimmed. A TouchButton looks
///   pressed by its pressed amount; an AxisButton while held.
/// - SteeringWheel: the object and its children turn by the wheel's angle.
/// - Joystick: its child named "Knob" follows the knob; without one a round
///   knob is drawn over the joystick's Image.
/// - Slider (enabled): a track across its rectangle, the filled part up to the
///   value and a round handle (RendererSettings colours).
/// - Text (enabled): in its rectangle, aligned and vertically centred,
///   wrapped between words and shrunk to fit (TextLayout); bold uses the bold face.
///
/// Vertices are pixels (see the shader): position, atlas uv, position within
/// the widget (0..1), colour, shape (kind, parameter, fill method, fill
/// amount) and the widget's size in pixels. Each shape kind and fill has its own
/// build of the program (see UiShaders.h): neighbouring quads of one kind, fill
/// and picture batch into one draw call; a quad joins an earlier batch of its
/// kind when no quad drawn between them overlaps it (so no pixel changes), so
/// a row of buttons with labels is two draw calls. A plain rectangle (no sprite shape,
/// no fill) laid exactly over the plain rectangle drawn just before it merges
/// with it into one quad of their blended colour, so stacked full-screen tints
/// cost one blend a pixel.
///
/// After the last canvas, each overlay (UiOverlay.h) paints itself on top, through
/// this renderer's own quads and text.
///
/// Used by the Renderer with its GL context current; owns its GL objects.
#pragma once

#include "platform/render/FontAtlas.h"
#include "platform/render/GlObjects.h"
#include "platform/render/RendererSettings.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/UiOverlay.h"

#include <vector>

#include <glm/glm.hpp>

namespace rc {

class Runtime;

class UiRenderer final : private OverlayPainter {
  public:
    explicit UiRenderer(const RendererSettings& settings);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool ok() const { return ok_; }
    /// Draws every canvas, then the overlays, into the framebuffer bound now (of `size` pixels).
    void draw(Runtime& runtime, const RendererSettings& settings, const glm::ivec2& size, FrameStats& stats,
              const std::vector<UiOverlay*>& overlays = {});
    FontAtlas& atlas() { return atlas_; }

    struct Vertex {
        float position[2];
        float uv[2];
        float local[2];
        float color[4];
        float shape[4];
        float size[2];
    };

  private:
    struct Batch {
        int program = 0; ///< shape kind × 3 + fill mode
        unsigned texture = 0;
        int firstIndex = 0; ///< into the frame's index buffer, once every quad is in
        int indexCount = 0;
        glm::vec4 bounds{0.0f}; ///< pixels covered by its quads: min x, min y, max x, max y
        std::vector<uint32_t> indices;
    };
    static constexpr int kKinds = 8;
    static constexpr int kPrograms = kKinds * 3;
    struct Quad {
        glm::vec2 corners[4]; ///< pixels: lower-left, lower-right, upper-right, upper-left of the widget
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
        glm::vec4 color{1.0f};
        glm::vec4 shape{0.0f};
        unsigned texture = 0;
    };
    void addQuad(const Quad& q);
    // OverlayPainter, valid while `draw` paints the overlays
    void fill(const glm::vec4& rect, const glm::vec4& color, float cornerRadius) override;
    void ellipse(const glm::vec4& rect, const glm::vec4& color) override;
    void text(std::string_view utf8, const glm::vec4& rect, float pixelSize, const glm::vec4& color,
              TextAlign align, bool bold) override;
    /// An overlay rectangle (top-left origin, y down) as the quad corners of this renderer.
    void overlayCorners(const glm::vec4& rect, glm::vec2 (&out)[4]) const;
    /// The program of a batch's shape kind and fill (built on first use; empty when it failed).
    const gl::Program& program(int index);

    bool ok_ = false;
    bool lastQuadPlain_ = false; ///< the quad added last is a plain rectangle
    gl::Program programs_[kPrograms];
    bool tried_[kPrograms] = {};
    gl::VertexArray vao_;
    gl::Buffer vertices_, indices_;
    gl::Texture fontTexture_;
    gl::Texture whiteTexture_;
    FontAtlas atlas_;
    SpriteLibrary sprites_;
    std::vector<Vertex> vertexData_;
    std::vector<uint32_t> indexData_;
    std::vector<Batch> batches_;
    glm::ivec2 frameSize_{0}; ///< of the frame being drawn (for overlay rectangles)
};

} // namespace rc
