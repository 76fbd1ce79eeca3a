/// FontAtlas: glyphs of the UI fonts as signed-distance fields in one texture
/// atlas, made on first use of each character (stb_truetype).
///
/// Two faces: 0 regular, 1 bold (DejaVu Sans by default). Each glyph is
/// rendered once at `kBaseSize` pixels per em with a `kPadding` pixel margin;
/// the field stores 0.5 at the outline (128 in the byte), growing inwards, so
/// text stays sharp at any size. Metrics are in base-size pixels (y down, as
/// stb_truetype gives them). A character the font lacks is drawn as "?".
/// When the atlas is full, further new glyphs are drawn as "?" too (logged once).
///
/// The atlas is CPU memory; the UI renderer uploads the rows changed since the
/// last `clearDirty()`. Owned by the UI renderer; main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace rc {

struct Glyph {
    bool valid = false; ///< false: nothing to draw (a space)
    int x = 0, y = 0;   ///< atlas pixel of the bitmap's top-left corner
    int width = 0, height = 0;
    float offsetX = 0.0f; ///< from the pen to the bitmap's left edge, base pixels
    float offsetY = 0.0f; ///< from the baseline to the bitmap's top edge, base pixels, y down
    float advance = 0.0f; ///< pen movement, base pixels
};

class FontAtlas {
  public:
    static constexpr int kBaseSize = 40;
    static constexpr int kPadding = 5;
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 2048;
    static constexpr int kFaces = 2;

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Loads a TrueType file as face 0 (regular) or 1 (bold); logs and returns false on failure.
    bool loadFace(int face, const std::filesystem::path& file);
    /// Whether the face (or, for bold, the regular face standing in) can draw.
    bool hasFace(int face) const;

    const Glyph& glyph(int face, uint32_t codepoint);
    float kerning(int face, uint32_t left, uint32_t right) const;
    float ascent(int face) const;  ///< base pixels above the baseline
    float descent(int face) const; ///< base pixels below the baseline (positive)
    float lineGap(int face) const;

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool dirty() const { return dirtyMax_ >= dirtyMin_; }
    int dirtyMinRow() const { return dirtyMin_; }
    int dirtyMaxRow() const { return dirtyMax_; }
    void clearDirty();
    int glyphCount() const { return glyphCount_; }

  private:
    struct Face;
    int faceIndex(int face) const;
    bool place(int w, int h, int& x, int& y);

    std::unique_ptr<Face> faces_[kFaces];
    std::vector<uint8_t> pixels_;
    int cursorX_ = 0, cursorY_ = 0, rowHeight_ = 0;
    int dirtyMin_ = kHeight, dirtyMax_ = -1;
    int glyphCount_ = 0;
    bool fullReported_ = false;
};

} // namespace rc
