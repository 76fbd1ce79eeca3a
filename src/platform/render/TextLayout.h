/// TextLayout: places the glyphs of a text in a rectangle.
///
/// Input: UTF-8 text, a face of the FontAtlas, a font size in pixels per em,
/// a rectangle in pixels (x, y lower-left, y up; z, w size) and an alignment.
/// Lines break at "\n" and, when a line is wider than the rectangle, between
/// words (a word wider than the rectangle breaks between characters). If the
/// lines are taller than the rectangle, the size shrinks step by step (down to
/// `minScale` of the asked size) until they fit. The block is centred
/// vertically; each line is aligned left, centred or right.
///
/// Output quads are in the same pixel space, with atlas texture coordinates
/// (0..1, v down the atlas).
#pragma once

#include "platform/ui/Widgets.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

class FontAtlas;

struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};     ///< pixels, y up
    glm::vec2 uvMin{0.0f}, uvMax{0.0f}; ///< uvMin at the top-left of the glyph
};

struct TextBlock {
    std::vector<GlyphQuad> quads;
    float pixelSize = 0.0f; ///< the size used after shrinking
    int lines = 0;
    float width = 0.0f;  ///< of the widest line, pixels
    float height = 0.0f; ///< of all lines, pixels
};

class TextLayout {
  public:
    static TextBlock layout(FontAtlas& atlas, int face, std::string_view text, float pixelSize,
                            const glm::vec4& rect, TextAlign align, float minScale = 0.5f);
    /// Width in pixels of one line of text (no wrapping).
    static float lineWidth(FontAtlas& atlas, int face, std::string_view text, float pixelSize);
    /// Code points of UTF-8 text; bad bytes become U+FFFD.
    static std::vector<uint32_t> decodeUtf8(std::string_view text);
};

} // namespace rc
