/*
 * Turns UTF-8 text into positioned glyph quads for one rectangle. layout() decodes the text,
 * breaks it into lines at the current size and repeats with a smaller size until the block fits or
 * the minimum is reached, then walks a pen along each baseline. Measuring and breaking work in
 * base pixels, the size the atlas holds its glyphs at; a single factor, size over kBaseSize,
 * converts to output pixels.
 */
#include "platform/render/TextLayout.h"

#include "platform/render/FontAtlas.h"

#include <algorithm>

namespace rc {

std::vector<uint32_t> TextLayout::decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = uint8_t(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            // The lead byte gives its low bits and the number of bytes to follow. For "é", bytes
            // C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + size_t(extra) >= s.size()) {
            out.push_back(0xFFFD); // cut short at the end
            break;
        }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = uint8_t(s[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so the byte that broke the sequence is decoded on its own:
            // C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {

struct Line {
    std::vector<uint32_t> text;
    float width = 0.0f; ///< base pixels
};

// Width in base pixels of the code points [from, to). Kerning counts only between pairs inside the
// range, matching how layout() moves the pen.
float advanceOf(FontAtlas& atlas, int face, const std::vector<uint32_t>& cps, size_t from, size_t to) {
    float w = 0.0f;
    for (size_t i = from; i < to; ++i) {
        w += atlas.glyph(face, cps[i]).advance;
        if (i + 1 < to) w += atlas.kerning(face, cps[i], cps[i + 1]);
    }
    return w;
}

/// Breaks the text into lines no wider than `maxWidth` base pixels (0 or less: no limit).
std::vector<Line> breakLines(FontAtlas& atlas, int face, const std::vector<uint32_t>& cps, float maxWidth) {
    std::vector<Line> lines;
    size_t start = 0;
    // The `<=` lets a newline at the end open one more, empty line: "a\n" gives two lines. Empty
    // input gives one. The break after the last flush ends the loop.
    while (start <= cps.size()) {
        size_t end = start;
        while (end < cps.size() && cps[end] != '\n')
            ++end;
        // One paragraph [start, end): greedy by words.
        std::vector<uint32_t> para(cps.begin() + ptrdiff_t(start), cps.begin() + ptrdiff_t(end));
        Line cur;
        size_t i = 0;
        auto flush = [&] {
            // Trailing spaces are dropped before measuring, so they do not shift centred or
            // right-aligned lines.
            while (!cur.text.empty() && cur.text.back() == ' ')
                cur.text.pop_back();
            cur.width = advanceOf(atlas, face, cur.text, 0, cur.text.size());
            lines.push_back(cur);
            cur = Line{};
        };
        while (i < para.size()) {
            size_t j = i;
            while (j < para.size() && para[j] != ' ')
                ++j;
            size_t k = j;
            while (k < para.size() && para[k] == ' ')
                ++k;
            std::vector<uint32_t> word(para.begin() + ptrdiff_t(i), para.begin() + ptrdiff_t(j));
            std::vector<uint32_t> candidate = cur.text;
            candidate.insert(candidate.end(), word.begin(), word.end());
            // Measures the whole line with the new word, so kerning across the join counts. The
            // spaces after the word are left out and cannot push it to the next line.
            const float w = advanceOf(atlas, face, candidate, 0, candidate.size());
            if (maxWidth > 0.0f && w > maxWidth && !cur.text.empty()) {
                flush();
                continue; // retry the word on the new line
            }
            if (maxWidth > 0.0f && w > maxWidth) {
                // A single word wider than the line: break it between characters.
                size_t n = 1;
                // Starting from one character guarantees progress even when a single glyph is
                // wider than the line.
                while (n < word.size() && advanceOf(atlas, face, word, 0, n + 1) <= maxWidth)
                    ++n;
                cur.text.assign(word.begin(), word.begin() + ptrdiff_t(n));
                flush();
                // What is left of the word stays at index i and is handled as the next word.
                para.erase(para.begin() + ptrdiff_t(i), para.begin() + ptrdiff_t(i + n));
                continue;
            }
            cur.text = candidate;
            cur.text.insert(cur.text.end(), para.begin() + ptrdiff_t(j), para.begin() + ptrdiff_t(k));
            i = k;
        }
        flush();
        if (end >= cps.size()) break;
        start = end + 1;
    }
    return lines;
}

} // namespace

float TextLayout::lineWidth(FontAtlas& atlas, int face, std::string_view text, float pixelSize) {
    const auto cps = decodeUtf8(text);
    // Newlines get no special treatment here; they are measured like other code points.
    return advanceOf(atlas, face, cps, 0, cps.size()) * pixelSize / float(FontAtlas::kBaseSize);
}

TextBlock TextLayout::layout(FontAtlas& atlas, int face, std::string_view text, float pixelSize,
                             const glm::vec4& rect, TextAlign align, float minScale) {
    TextBlock block;
    if (text.empty() || pixelSize <= 0.0f || !atlas.hasFace(face)) return block;
    const auto cps = decodeUtf8(text);
    const float base = float(FontAtlas::kBaseSize);
    float size = pixelSize;
    std::vector<Line> lines;
    float k = 1.0f, lineHeight = 0.0f, height = 0.0f;
    const float minSize = pixelSize * std::clamp(minScale, 0.05f, 1.0f);
    for (;;) {
        k = size / base;
        // The rectangle's width is converted to base pixels. A width of zero turns wrapping off.
        lines = breakLines(atlas, face, cps, rect.z / k);
        lineHeight = (atlas.ascent(face) + atlas.descent(face) + atlas.lineGap(face)) * k;
        // The line gap counts only between lines, not below the last one.
        height = float(lines.size() - 1) * lineHeight + (atlas.ascent(face) + atlas.descent(face)) * k;
        // At the minimum size the text is accepted even if it is still too tall.
        if (height <= rect.w || size <= minSize) break;
        // Landing exactly on minSize makes the exit test succeed. Asking for 20 with minScale 0.5
        // tries 20, 18, 16.2 and so on down to 10.63, then 10.
        size = std::max(minSize, size * 0.9f);
    }
    block.pixelSize = size;
    block.lines = int(lines.size());
    block.height = height;
    // Half the height on either side of the middle, so a block that is too tall sticks out equally
    // above and below.
    const float top = rect.y + rect.w * 0.5f + height * 0.5f;
    float baseline = top - atlas.ascent(face) * k;
    const glm::vec2 atlasSize{float(FontAtlas::kWidth), float(FontAtlas::kHeight)};
    for (const Line& line : lines) {
        const float w = line.width * k;
        block.width = std::max(block.width, w);
        float pen = rect.x;
        if (align == TextAlign::Center) pen = rect.x + (rect.z - w) * 0.5f;
        if (align == TextAlign::Right) pen = rect.x + rect.z - w;
        for (size_t i = 0; i < line.text.size(); ++i) {
            const Glyph& g = atlas.glyph(face, line.text[i]);
            if (g.valid) {
                GlyphQuad q;
                // offsetY runs downwards from the baseline to the glyph's top edge, while y here
                // points up. With offsetY -30, height 30 and k 0.5 the quad reaches from the
                // baseline to 15 pixels above it.
                q.min = {pen + g.offsetX * k, baseline - (g.offsetY + float(g.height)) * k};
                q.max = {pen + (g.offsetX + float(g.width)) * k, baseline - g.offsetY * k};
                q.uvMin = glm::vec2(float(g.x), float(g.y)) / atlasSize;
                q.uvMax = glm::vec2(float(g.x + g.width), float(g.y + g.height)) / atlasSize;
                block.quads.push_back(q);
            }
            // A glyph without a picture draws nothing but still takes up its advance.
            pen += g.advance * k;
            if (i + 1 < line.text.size()) pen += atlas.kerning(face, line.text[i], line.text[i + 1]) * k;
        }
        baseline -= lineHeight;
    }
    return block;
}

} // namespace rc
