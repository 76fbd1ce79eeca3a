/*
 * Checks how text becomes positioned glyph quads and how glyphs get into the shared atlas, without
 * drawing anything. The layout tests load two real fonts, lay out a string in a rectangle and
 * judge the resulting quads and line counts, mostly with tolerances because glyph shapes come from
 * the font. The atlas tests then look at caching, dirty rows and the stored distance field, which
 * tell a user of the atlas what has to be uploaded again.
 */
#include "platform/render/TextLayout.h"
#include "platform/render/FontAtlas.h"

#include <gtest/gtest.h>

using namespace rc;

namespace {

// Slot 0 holds the regular face and slot 1 the bold one. The tests need the DejaVu fonts installed
// under these paths.
struct Fonts {
    FontAtlas atlas;
    Fonts() {
        atlas.loadFace(0, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        atlas.loadFace(1, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    }
};

glm::vec2 blockMin(const TextBlock& b) {
    // Starts far beyond any real coordinate so the first quad replaces it. A block without quads
    // returns this start value.
    glm::vec2 m{1e9f};
    for (auto& q : b.quads)
        m = glm::min(m, q.min);
    return m;
}
glm::vec2 blockMax(const TextBlock& b) {
    glm::vec2 m{-1e9f};
    for (auto& q : b.quads)
        m = glm::max(m, q.max);
    return m;
}

} // namespace

TEST(TextLayout, Utf8DecodesAndReplacesBadBytes) {
    EXPECT_EQ(TextLayout::decodeUtf8("Az"), (std::vector<uint32_t>{'A', 'z'}));
    // Sequences of two, three and four bytes. For the first, 0xC3 gives the upper bits 3 and 0xA9
    // the lower bits 0x29, so 3 × 64 + 0x29 = 0xE9.
    EXPECT_EQ(TextLayout::decodeUtf8("\xC3\xA9\xE2\x80\x93\xF0\x9F\x9A\x9C"),
              (std::vector<uint32_t>{0xE9, 0x2013, 0x1F69C}));
    // The literal is split because a hex escape takes in all hex digits that follow, and b is one
    // of them.
    EXPECT_EQ(TextLayout::decodeUtf8("a\xFF"
                                     "b"),
              (std::vector<uint32_t>{'a', 0xFFFD, 'b'}));
    // A sequence cut off by the end of the string gives one replacement character and must not
    // read past the end.
    EXPECT_EQ(TextLayout::decodeUtf8("a\xC3"), (std::vector<uint32_t>{'a', 0xFFFD}));
    // 0x28 can't continue the sequence that 0xE2 opens, so only 0xE2 is replaced and the bracket
    // is read again as a character of its own. 0xA1 is a continuation byte with nothing before it
    // and is replaced as well.
    EXPECT_EQ(TextLayout::decodeUtf8("\xE2\x28\xA1"), (std::vector<uint32_t>{0xFFFD, '(', 0xFFFD}));
}

TEST(TextLayout, AlignsEachLineInsideTheRectangle) {
    Fonts f;
    const glm::vec4 rect{100, 50, 600, 100};
    const float width = TextLayout::lineWidth(f.atlas, 0, "Level 1", 40);
    // Makes sure the font gives real advances; with zero widths the alignment checks would mean
    // little.
    ASSERT_GT(width, 80.0f);
    for (TextAlign a : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        const TextBlock b = TextLayout::layout(f.atlas, 0, "Level 1", 40, rect, a);
        EXPECT_EQ(b.lines, 1);
        ASSERT_EQ(b.quads.size(), 6u) << "the space has no quad";
        const float left = blockMin(b).x, right = blockMax(b).x;
        // The rectangle runs from x = 100 to 100 + 600 = 700, with its middle at 400. The
        // tolerance below is needed because a glyph's quad doesn't start exactly at the pen
        // position.
        const float expected = a == TextAlign::Left ? 100.0f : a == TextAlign::Right ? 700.0f : 400.0f;
        const float actual = a == TextAlign::Left    ? left
                             : a == TextAlign::Right ? right
                                                     : (left + right) * 0.5f;
        EXPECT_NEAR(actual, expected, 6.0f);
        // Vertically centred.
        EXPECT_NEAR((blockMin(b).y + blockMax(b).y) * 0.5f, 100.0f, 8.0f);
    }
}

TEST(TextLayout, WrapsBetweenWordsAndAtLineBreaks) {
    Fonts f;
    const std::string text = "Drive to the marked area and drill the road";
    const float full = TextLayout::lineWidth(f.atlas, 0, text, 30);
    const TextBlock one = TextLayout::layout(f.atlas, 0, text, 30, {0, 0, full + 10, 400}, TextAlign::Left);
    EXPECT_EQ(one.lines, 1);
    const TextBlock wrapped =
        TextLayout::layout(f.atlas, 0, text, 30, {0, 0, full * 0.45f, 400}, TextAlign::Left);
    // Lines of 0.45 of the full width can't hold the text in two, since 2 × 0.45 is less than 1,
    // so three is the fewest possible.
    EXPECT_EQ(wrapped.lines, 3);
    EXPECT_LE(wrapped.width, full * 0.45f + 0.5f);
    // The rectangle is high enough for three lines, so wrapping alone must not shrink the text.
    EXPECT_FLOAT_EQ(wrapped.pixelSize, 30.0f);
    for (auto& q : wrapped.quads)
        EXPECT_LE(q.max.x, full * 0.45f + 2.0f);
    const TextBlock broken =
        TextLayout::layout(f.atlas, 0, "Level\nComplete", 30, {0, 0, 1000, 400}, TextAlign::Left);
    EXPECT_EQ(broken.lines, 2);
    // A word longer than the line breaks between its characters.
    const TextBlock longWord =
        TextLayout::layout(f.atlas, 0, "Congratulations", 30, {0, 0, 60, 400}, TextAlign::Left);
    EXPECT_GE(longWord.lines, 3);
    // One quad for each of the 15 letters: none is lost or doubled where the word is broken.
    EXPECT_EQ(longWord.quads.size(), 15u);
}

TEST(TextLayout, ShrinksToFitTheRectangleHeight) {
    Fonts f;
    const TextBlock b =
        TextLayout::layout(f.atlas, 0, "One\nTwo\nThree\nFour", 40, {0, 0, 400, 100}, TextAlign::Center);
    // Four lines at size 40 need far more than 100 units of height, so the size has to drop until
    // the block fits.
    EXPECT_LT(b.pixelSize, 40.0f);
    EXPECT_LE(b.height, 100.0f);
    EXPECT_GE(blockMin(b).y, -1.0f);
    EXPECT_LE(blockMax(b).y, 101.0f);
    // Not below half the asked size, even when it still does not fit.
    const TextBlock tiny =
        TextLayout::layout(f.atlas, 0, "A\nB\nC\nD\nE\nF", 40, {0, 0, 400, 20}, TextAlign::Center);
    // Six lines can't fit into a height of 20 at any readable size, so the result stops at the
    // lower limit, 40 / 2 = 20, and overflows.
    EXPECT_FLOAT_EQ(tiny.pixelSize, 20.0f);
}

TEST(TextLayout, BoldIsWiderAndMissingGlyphsDrawAsQuestionMarks) {
    Fonts f;
    EXPECT_GT(TextLayout::lineWidth(f.atlas, 1, "ROAD CREW", 40),
              TextLayout::lineWidth(f.atlas, 0, "ROAD CREW", 40));
    const Glyph& question = f.atlas.glyph(0, '?');
    // The first reference is still read after this second lookup, so adding a glyph must not move
    // those handed out before.
    const Glyph& missing = f.atlas.glyph(0, 0x10FFFD);
    EXPECT_TRUE(missing.valid);
    // The same place in the atlas means that the question mark's picture is reused and not stored
    // again.
    EXPECT_EQ(missing.x, question.x);
    EXPECT_EQ(missing.y, question.y);
    EXPECT_FALSE(f.atlas.glyph(0, ' ').valid);
    // A space has nothing to draw but must still move the pen, or words would run together.
    EXPECT_GT(f.atlas.glyph(0, ' ').advance, 0.0f);
}

TEST(FontAtlas, GlyphsAreMadeOnceAndMarkTheirRows) {
    Fonts f;
    // Cleared first, so that the dirty flag seen below can only come from the lookup of the new
    // glyph.
    f.atlas.clearDirty();
    const int before = f.atlas.glyphCount();
    const Glyph& a = f.atlas.glyph(0, 'A');
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(f.atlas.glyphCount(), before + 1);
    EXPECT_TRUE(f.atlas.dirty());
    EXPECT_LE(f.atlas.dirtyMinRow(), a.y);
    // The last dirty row is inclusive, hence the - 1: a glyph at y = 10 with a height of 5 ends in
    // row 14.
    EXPECT_GE(f.atlas.dirtyMaxRow(), a.y + a.height - 1);
    // The distance field crosses the outline: both inside (> 128) and outside values.
    int inside = 0, outside = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) {
            const uint8_t v = f.atlas.pixels()[size_t(y) * FontAtlas::kWidth + size_t(x)];
            // The limits 160 and 96 leave a band around 128 uncounted, so pixels on the outline
            // itself count for neither side.
            inside += v > 160;
            outside += v < 96;
        }
    EXPECT_GT(inside, 20);
    EXPECT_GT(outside, 20);
    f.atlas.clearDirty();
    // The second lookup must come from the cache: no new glyph, and no rows to upload again.
    f.atlas.glyph(0, 'A');
    EXPECT_EQ(f.atlas.glyphCount(), before + 1);
    EXPECT_FALSE(f.atlas.dirty());
}

TEST(FontAtlas, MissingFontFileIsReported) {
    FontAtlas atlas;
    EXPECT_FALSE(atlas.loadFace(0, "/nonexistent/font.ttf"));
    EXPECT_FALSE(atlas.hasFace(0));
    // With no face loaded there is no question mark to fall back on either, so the glyph is
    // returned as invalid.
    EXPECT_FALSE(atlas.glyph(0, 'A').valid);
}
