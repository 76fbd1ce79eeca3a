/*
 * Rasterises characters into one shared byte atlas on demand and answers metric queries for the
 * loaded faces. glyph() looks in the face's cache first, then has stb_truetype make the distance
 * field, finds room with place(), copies the rows in and widens the dirty row range for the next
 * upload. Every query goes through faceIndex(), so a missing bold face falls back to the regular
 * one.
 */
#include "platform/render/FontAtlas.h"

#include "platform/core/FileText.h"
#include "platform/core/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <unordered_map>

namespace rc {

// `info` keeps a pointer into `data`, so the bytes must stay unchanged in place as long as the
// face is used.
struct FontAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1.0f;
    float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;
    std::unordered_map<uint32_t, Glyph> glyphs;
};

FontAtlas::FontAtlas() : pixels_(size_t(kWidth) * size_t(kHeight), 0) {}

FontAtlas::~FontAtlas() = default;

// The new face is stored only after every check has passed, so a failed load leaves the previous
// one working. A successful reload drops the old face with its glyph cache, which ends references
// glyph() returned from it; their atlas space is not reclaimed.
bool FontAtlas::loadFace(int face, const std::filesystem::path& file) {
    if (face < 0 || face >= kFaces) return false;
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) {
        logError("Font " + file.string() + ": " + s.error + "; its text is not drawn");
        return false;
    }
    auto f = std::make_unique<Face>();
    f->data.assign(bytes.begin(), bytes.end());
    const int offset = stbtt_GetFontOffsetForIndex(f->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info, f->data.data(), offset)) {
        logError("Font " + file.string() + " is not a TrueType font");
        return false;
    }
    f->scale = stbtt_ScaleForMappingEmToPixels(&f->info, float(kBaseSize));
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&f->info, &a, &d, &g);
    f->ascent = float(a) * f->scale;
    // The font gives the descent as a negative number below the baseline; the sign is turned to
    // make it a positive distance.
    f->descent = float(-d) * f->scale;
    f->lineGap = float(g) * f->scale;
    faces_[face] = std::move(f);
    return true;
}

int FontAtlas::faceIndex(int face) const {
    if (face >= 0 && face < kFaces && faces_[face]) return face;
    return faces_[0] ? 0 : -1;
}

bool FontAtlas::hasFace(int face) const {
    return faceIndex(face) >= 0;
}

// Fills the atlas in rows from left to right, each as high as its tallest glyph, with one spare
// pixel after each glyph so that neighbours don't touch. With the cursor at 1000, a glyph 30 wide
// would reach 1030 of 1024 and starts a new row. On failure `x` and `y` are left alone.
bool FontAtlas::place(int w, int h, int& x, int& y) {
    if (cursorX_ + w > kWidth) {
        cursorX_ = 0;
        cursorY_ += rowHeight_;
        rowHeight_ = 0;
    }
    if (cursorY_ + h > kHeight || w > kWidth) return false;
    x = cursorX_;
    y = cursorY_;
    cursorX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h + 1);
    return true;
}

// The reference points into the face's map, where later insertions do not move entries.
const Glyph& FontAtlas::glyph(int face, uint32_t codepoint) {
    static const Glyph kNone{};
    const int fi = faceIndex(face);
    if (fi < 0) return kNone;
    Face& f = *faces_[fi];
    if (auto it = f.glyphs.find(codepoint); it != f.glyphs.end()) return it->second;

    const int index = stbtt_FindGlyphIndex(&f.info, int(codepoint));
    // Index 0 is the font's missing glyph. "?" itself is exempt, which ends the recursion when the
    // font lacks that too.
    if (index == 0 && codepoint != '?') {
        const Glyph g = glyph(face, '?');
        return f.glyphs[codepoint] = g;
    }
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &advance, &bearing);
    g.advance = float(advance) * f.scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The value falls by 128 / 5 = 25.6 per pixel away from the outline, so it reaches 0 just at
    // the edge of the padding.
    unsigned char* sdf = stbtt_GetGlyphSDF(&f.info, f.scale, index, kPadding, 128, 128.0f / float(kPadding),
                                           &w, &h, &xoff, &yoff);
    // No bitmap comes back for an empty shape such as a space; the glyph is then cached with its
    // advance alone.
    if (sdf) {
        int x = 0, y = 0;
        if (place(w, h, x, y)) {
            for (int row = 0; row < h; ++row)
                std::copy_n(sdf + size_t(row) * size_t(w), size_t(w),
                            pixels_.begin() + ptrdiff_t(size_t(y + row) * kWidth + size_t(x)));
            g.valid = true;
            g.x = x;
            g.y = y;
            g.width = w;
            g.height = h;
            g.offsetX = float(xoff);
            g.offsetY = float(yoff);
            dirtyMin_ = std::min(dirtyMin_, y);
            dirtyMax_ = std::max(dirtyMax_, y + h - 1);
            ++glyphCount_;
        } else if (!fullReported_) {
            fullReported_ = true;
            logWarning("The font atlas is full; further new characters are drawn as \"?\"");
        }
        stbtt_FreeSDF(sdf, nullptr);
        if (!g.valid && codepoint != '?') {
            const float keepAdvance = g.advance;
            g = glyph(face, '?');
            g.advance = keepAdvance;
        }
    }
    return f.glyphs[codepoint] = g;
}

float FontAtlas::kerning(int face, uint32_t left, uint32_t right) const {
    const int fi = faceIndex(face);
    if (fi < 0) return 0.0f;
    const Face& f = *faces_[fi];
    return float(stbtt_GetCodepointKernAdvance(&f.info, int(left), int(right))) * f.scale;
}

float FontAtlas::ascent(int face) const {
    const int fi = faceIndex(face);
    return fi < 0 ? 0.0f : faces_[fi]->ascent;
}
float FontAtlas::descent(int face) const {
    const int fi = faceIndex(face);
    return fi < 0 ? 0.0f : faces_[fi]->descent;
}
float FontAtlas::lineGap(int face) const {
    const int fi = faceIndex(face);
    return fi < 0 ? 0.0f : faces_[fi]->lineGap;
}

void FontAtlas::clearDirty() {
    // An empty range has its minimum above its maximum; that is what dirty() tests, and it lets
    // the next glyph set both ends through min and max.
    dirtyMin_ = kHeight;
    dirtyMax_ = -1;
}

} // namespace rc
