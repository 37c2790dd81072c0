/*
 * Opens real installed faces through the system font lookup and checks what FreeTypeFont measures,
 * lays out and draws into its atlas. The fixture opens DejaVu Sans before each test, and
 * max_alpha_under reads the atlas image behind a quad, so a test can tell a quad over drawn pixels
 * from one over an empty area. Two agreements run through the tests: the advance layout_line
 * returns equals string_width, and an outline changes quads but not advances. Other tests cover
 * kerning, filling more than one atlas page, and a face opened from bytes in memory. They depend
 * on the machine having the DejaVu fonts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/text/font_freetype.h"
#include "engine/text/font_lookup.h"
#include "engine/text/utf8.h"

namespace {

using engine::FreeTypeFont;
using engine::GlyphQuad;

// Turns a failed lookup into an empty path, so callers can assert on the string instead of
// unwrapping an optional.
std::string system_font_path(const std::string& family, int weight = 400) {
    const auto found = engine::fonts::lookup_system_font({family}, weight);
    return found ? found->path : std::string();
}

// A fresh face per test, so atlas pages start empty.
class FreeTypeFontTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use font without a
    // null check.
    void SetUp() override {
        const std::string path = system_font_path("DejaVu Sans");
        ASSERT_FALSE(path.empty()) << "fonts-dejavu-core is expected to be installed";
        font = FreeTypeFont::open_file(path);
        ASSERT_NE(font, nullptr);
    }

    // The atlas texels under a quad's uv rectangle.
    static float max_alpha_under(const GlyphQuad& q) {
        // Uv coordinates are fractions of the page, so multiplying by the page size gives texels:
        // 0.25 on a page 1000 wide is texel 250. The products are rounded, not truncated, because
        // a float product can land just under the whole number and would shift the rectangle by a
        // texel.
        const engine::Image& image = q.atlas->image();
        const int x0 = static_cast<int>(std::lround(q.uv.position.x * static_cast<float>(image.width())));
        const int y0 = static_cast<int>(std::lround(q.uv.position.y * static_cast<float>(image.height())));
        const int w = static_cast<int>(std::lround(q.uv.size.x * static_cast<float>(image.width())));
        const int h = static_cast<int>(std::lround(q.uv.size.y * static_cast<float>(image.height())));
        // An empty rectangle leaves this at 0, which fails the callers' checks for more than 0.5.
        float best = 0.0f;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) best = std::max(best, image.get_pixel(x, y).a);
        return best;
    }

    std::shared_ptr<FreeTypeFont> font;
};

// Checks bounds rather than exact values, so the test doesn't depend on how the face rounds its
// metrics at a given size.
TEST_F(FreeTypeFontTest, MetricsAreSaneAtEverySize) {
    float previous_ascent = 0.0f;
    // The sizes must stay in rising order, since each ascent is compared with the one before it.
    for (int size : {1, 6, 12, 16, 24, 48, 100, 256, 512}) {
        const float ascent = font->ascent(size);
        const float descent = font->descent(size);
        EXPECT_GT(ascent, 0.0f) << size;
        EXPECT_GT(descent, 0.0f) << size;
        // One pixel of slack lets the line height and the two metrics be rounded separately.
        EXPECT_GE(font->line_height(size), ascent + descent - 1.0f) << size;
        EXPECT_GE(ascent, previous_ascent) << size;
        // The added 2 px matters at tiny sizes, where rounding outweighs the scale: the limit is
        // 3.5 px at size 1 and 26 px at size 16.
        EXPECT_LT(ascent, 1.5f * static_cast<float>(size) + 2.0f) << size;
        previous_ascent = ascent;
    }
    // Above the range the largest size stands in.
    EXPECT_EQ(font->ascent(100000), font->ascent(512));
    EXPECT_EQ(font->string_width("Hello", 100000), font->string_width("Hello", 512));
}

// Zero and negative sizes must give zero everywhere, with and without an outline, instead of being
// raised to the smallest usable size.
TEST_F(FreeTypeFontTest, SizesBelowOneLayOutNothing) {
    for (int size : {0, -1, -300}) {
        std::vector<GlyphQuad> quads;
        EXPECT_EQ(font->string_width("Hello", size), 0.0f) << size;
        EXPECT_EQ(font->layout_line("Hello", size, 0, quads), 0.0f) << size;
        EXPECT_EQ(font->layout_line("Hello", size, 2, quads), 0.0f) << size;
        EXPECT_TRUE(quads.empty()) << size;
        EXPECT_EQ(font->ascent(size), 0.0f) << size;
        EXPECT_EQ(font->descent(size), 0.0f) << size;
        EXPECT_EQ(font->line_height(size), 0.0f) << size;
    }
    // SetUp lays out no text, so a count of zero shows that the calls above did not open a page
    // either.
    EXPECT_EQ(font->atlas_page_count(), 0);
}

// Measures every prefix of each text, then compares the whole width with the advance from
// layout_line, which must agree exactly because both walk the same code points.
TEST_F(FreeTypeFontTest, StringWidthGrowsAndEqualsTheLayoutAdvance) {
    // The texts cover kerned pairs, multi-byte characters, malformed bytes and blanks alone. The
    // literal with \xFF is split because a hex escape takes in every hex digit after it, and the b
    // would become part of it.
    const std::string texts[] = {"Hello, world", "AVATAR Wave", "h\xC3\xA9llo \xE2\x80\xA6",
                                 "a\xFF"
                                 "b \xE2\x80",
                                 "   "};
    for (int size : {9, 16, 33}) {
        for (const std::string& text : texts) {
            float previous = 0.0f;
            // n counts code points, not bytes, so no prefix ends inside a character. The third
            // text is 10 bytes long but gives 7 prefixes.
            for (size_t n = 1; n <= engine::utf8::count(text); ++n) {
                const float w = font->string_width(engine::utf8::shorten(text, n), size);
                // Kerning may pull a glyph back, but never by more than the advance it adds, so a
                // longer prefix is never narrower.
                EXPECT_GE(w, previous) << text << " prefix " << n << " at " << size;
                previous = w;
            }
            // This holds for the three blanks too: they take up width although a blank produces no
            // quad.
            EXPECT_GT(previous, 0.0f) << text;
            for (int outline : {0, 3}) {
                std::vector<GlyphQuad> quads;
                // An outline of 3 must not widen the advance, or outlined text would drift away
                // from the fill drawn over it.
                EXPECT_EQ(font->layout_line(text, size, outline, quads), font->string_width(text, size))
                    << text << " at " << size << " outline " << outline;
            }
        }
    }
    EXPECT_EQ(font->string_width("", 16), 0.0f);
    // Bad bytes measure as the replacement character.
    EXPECT_EQ(font->string_width("a\xFF"
                                 "b",
                                 16),
              font->string_width("a\xEF\xBF\xBD"
                                 "b",
                                 16));
    EXPECT_GT(font->string_width("Hello", 32), font->string_width("Hello", 16));
}

// Compares the width of a pair with the sum of its single letters; the difference is the kerning.
// The fixture's own font is not used here, since each case opens its own face.
TEST_F(FreeTypeFontTest, KerningChangesPairsOnlyWhenTheFaceHasIt) {
    struct Case {
        const char* family;
        bool expect_kerning;
    };
    const Case cases[] = {{"DejaVu Sans", true}, {"DejaVu Sans Mono", false}};
    for (const Case& c : cases) {
        const auto face = FreeTypeFont::open_file(system_font_path(c.family));
        ASSERT_NE(face, nullptr) << c.family;
        EXPECT_EQ(face->has_kerning(), c.expect_kerning) << c.family;
        const float pair = face->string_width("AV", 24);
        const float apart = face->string_width("A", 24) + face->string_width("V", 24);
        if (face->has_kerning()) {
            EXPECT_LT(pair, apart) << c.family;
        } else {
            // Without kerning the two widths must be exactly equal, so a face that lacks it cannot
            // pick up a stray adjustment.
            EXPECT_EQ(pair, apart) << c.family;
        }
        std::vector<GlyphQuad> quads;
        face->layout_line("AV", 24, 0, quads);
        ASSERT_EQ(quads.size(), 2u) << c.family;
        // The V's pen position is the A's advance plus the pair's kerning.
        const float v_pen_shift = quads[1].rect.position.x - quads[0].rect.position.x;
        std::vector<GlyphQuad> v_alone;
        face->layout_line("V", 24, 0, v_alone);
        std::vector<GlyphQuad> a_alone;
        face->layout_line("A", 24, 0, a_alone);
        EXPECT_FLOAT_EQ(v_pen_shift, face->string_width("A", 24) + (pair - apart) +
                                         v_alone[0].rect.position.x - a_alone[0].rect.position.x)
            << c.family;
    }
}

// Lays out the same text with and without an outline and compares the quads pair by pair, which
// works only while both lists hold the same glyphs in the same order.
TEST_F(FreeTypeFontTest, OutlineQuadsAreTheFillGrownByTheOutline) {
    const std::string text = "HOlo";
    for (int outline : {1, 3, 8}) {
        std::vector<GlyphQuad> fill, ring;
        const float fill_advance = font->layout_line(text, 40, 0, fill);
        const float ring_advance = font->layout_line(text, 40, outline, ring);
        EXPECT_EQ(ring_advance, fill_advance);
        // The text is ASCII without blanks, so there is one quad per byte and text[i] names the
        // glyph in the messages below.
        ASSERT_EQ(fill.size(), text.size());
        ASSERT_EQ(ring.size(), fill.size());
        const float o = static_cast<float>(outline);
        for (size_t i = 0; i < fill.size(); ++i) {
            const engine::Rect2& f = fill[i].rect;
            const engine::Rect2& r = ring[i].rect;
            // The outline is added on both sides, so the size grows by twice its width while the
            // top left corner moves out by it once. For an outline of 8 that is 16 px more in size
            // and 8 px of shift. The tolerances absorb the rounding of glyph edges to whole
            // pixels, which touches two edges for a size and one for a position.
            EXPECT_NEAR(r.size.x - f.size.x, 2.0f * o, 2.5f) << text[i] << " outline " << outline;
            EXPECT_NEAR(r.size.y - f.size.y, 2.0f * o, 2.5f) << text[i] << " outline " << outline;
            EXPECT_NEAR(f.position.x - r.position.x, o, 1.5f) << text[i] << " outline " << outline;
            EXPECT_NEAR(f.position.y - r.position.y, o, 1.5f) << text[i] << " outline " << outline;
            EXPECT_GT(max_alpha_under(ring[i]), 0.5f);
            EXPECT_NE(ring[i].uv, fill[i].uv) << "outlines are cached apart from fills";
        }
    }
}

TEST_F(FreeTypeFontTest, GlyphQuadsPointAtCoverageInTheAtlas) {
    std::vector<GlyphQuad> quads;
    const float advance = font->layout_line("Ag j", 24, 0, quads);
    ASSERT_EQ(quads.size(), 3u) << "the blank has no quad";
    const float ascent = font->ascent(24);
    const float descent = font->descent(24);
    for (const GlyphQuad& q : quads) {
        ASSERT_NE(q.atlas, nullptr);
        // The face is fresh and these few glyphs fit on one page, so all of them must point at the
        // first.
        EXPECT_EQ(q.atlas, font->atlas_page(0));
        EXPECT_EQ(q.atlas->filter(), engine::TextureFilter::LINEAR);
        EXPECT_GE(q.uv.position.x, 0.0f);
        EXPECT_GE(q.uv.position.y, 0.0f);
        EXPECT_LE(q.uv.end().x, 1.0f);
        EXPECT_LE(q.uv.end().y, 1.0f);
        EXPECT_GT(max_alpha_under(q), 0.5f);
        // Glyph pixels are white; the quad sits between the ascender and descender lines.
        const engine::Image& image = q.atlas->image();
        // Samples the texel in the middle of the quad. A glyph with a hole or a hook may have no
        // coverage there, so only the color is checked: it must be white even where alpha is low,
        // or filtering would darken the glyph's edges.
        const int cx =
            static_cast<int>((q.uv.position.x + q.uv.size.x / 2) * static_cast<float>(image.width()));
        const int cy =
            static_cast<int>((q.uv.position.y + q.uv.size.y / 2) * static_cast<float>(image.height()));
        const engine::Color c = image.get_pixel(cx, cy);
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 1.0f);
        EXPECT_EQ(c.b, 1.0f);
        // Y grows downward from a baseline at 0, so the ascender line is at -ascent and the
        // descender line at +descent. The extra pixel allows for antialiased edges.
        EXPECT_GE(q.rect.position.y, -ascent - 1.0f);
        EXPECT_LE(q.rect.end().y, descent + 1.0f);
        EXPECT_LE(q.rect.end().x, advance + 2.0f);
    }
    EXPECT_LT(quads[0].rect.position.x, quads[1].rect.position.x);
    EXPECT_LT(quads[1].rect.position.x, quads[2].rect.position.x);
    EXPECT_GT(quads[1].rect.end().y, 0.0f) << "the g descends below the baseline";

    // Laying out cached glyphs again writes nothing and reuses the caller's buffer.
    const uint64_t revision = font->atlas_page(0)->revision();
    const size_t capacity = quads.capacity();
    // clear() keeps the vector's storage, so three quads fit again without an allocation.
    quads.clear();
    font->layout_line("j gA", 24, 0, quads);
    EXPECT_EQ(quads.size(), 3u);
    EXPECT_EQ(font->atlas_page(0)->revision(), revision);
    EXPECT_EQ(quads.capacity(), capacity);
    // New glyphs mark the page for upload.
    font->layout_line("Q", 24, 0, quads);
    EXPECT_GT(font->atlas_page(0)->revision(), revision);
}

// Draws glyphs at growing sizes until a second page opens, then compares all of them. Checking
// only at the end also catches a later glyph written over an earlier one.
TEST_F(FreeTypeFontTest, FullPagesOpenAnotherAndGlyphsNeverOverlap) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@&%";
    struct Placed {
        GlyphQuad quad;
        std::string what;
    };
    std::vector<Placed> placed;
    // Stops growing once a second page exists, but the inner loop still finishes the alphabet for
    // that size, which puts further glyphs on the new page. Size 200 bounds the loop if no page
    // ever opens.
    for (int size = 40; size <= 200 && font->atlas_page_count() < 2; size += 20) {
        for (char ch : alphabet) {
            std::vector<GlyphQuad> quads;
            font->layout_line(std::string(1, ch), size, 0, quads);
            ASSERT_EQ(quads.size(), 1u);
            placed.push_back({quads[0], std::string(1, ch) + "@" + std::to_string(size)});
        }
    }
    ASSERT_GE(font->atlas_page_count(), 2);
    EXPECT_EQ(font->atlas_page(0)->width(), FreeTypeFont::ATLAS_PAGE_SIZE);
    EXPECT_EQ(font->atlas_page(1)->height(), FreeTypeFont::ATLAS_PAGE_SIZE);
    // An index past the last page gives null, so this also pins the count at exactly two.
    EXPECT_EQ(font->atlas_page(2), nullptr);
    bool on_second_page = false;
    for (size_t i = 0; i < placed.size(); ++i) {
        const GlyphQuad& a = placed[i].quad;
        on_second_page = on_second_page || a.atlas == font->atlas_page(1);
        EXPECT_GT(max_alpha_under(a), 0.5f) << placed[i].what;
        // Starting at i + 1 visits each pair once and never compares a glyph with itself; 65
        // glyphs make 2080 pairs.
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const GlyphQuad& b = placed[j].quad;
            // Uv rectangles are relative to their own page, so equal coordinates on different
            // pages are no overlap.
            if (a.atlas == b.atlas) {
                EXPECT_FALSE(a.uv.intersects(b.uv)) << placed[i].what << " overlaps " << placed[j].what;
            }
        }
    }
    EXPECT_TRUE(on_second_page);
}

TEST_F(FreeTypeFontTest, LargestSizeWithThickestOutlineFits) {
    std::vector<GlyphQuad> quads;
    // Both numbers are far out of range. The size is held at 512, as the metrics test shows, and
    // the outline has to be limited as well for the glyph to fit on a page.
    font->layout_line("W", 100000, 100000, quads);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_GT(quads[0].rect.size.x, 512.0f);
    EXPECT_GT(max_alpha_under(quads[0]), 0.5f);
}

TEST(FreeTypeFontMemory, MemoryFaceMatchesTheFileFace) {
    const std::string path = system_font_path("DejaVu Sans");
    ASSERT_FALSE(path.empty());
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // FreeType reads from the buffer for as long as the face is in use, and bytes.str() is a
    // temporary that ends with this statement. The width and layout checks below therefore need
    // the font to hold the bytes itself.
    const auto from_memory = FreeTypeFont::open_memory(bytes.str(), "packaged DejaVu");
    const auto from_file = FreeTypeFont::open_file(path);
    ASSERT_NE(from_memory, nullptr);
    ASSERT_NE(from_file, nullptr);
    EXPECT_EQ(from_memory->family(), "DejaVu Sans");
    EXPECT_EQ(from_memory->string_width("Memory font", 18), from_file->string_width("Memory font", 18));
    std::vector<GlyphQuad> quads;
    from_memory->layout_line("ok", 18, 2, quads);
    EXPECT_EQ(quads.size(), 2u);

    // Starts capturing only after the good faces are open. The second argument of open_memory is
    // the name the warning shows, since bytes in memory have no path.
    engine::LogCapture log;
    EXPECT_EQ(FreeTypeFont::open_memory("not a font at all", "junk"), nullptr);
    EXPECT_EQ(FreeTypeFont::open_memory("", "empty"), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::WARNING, "font \"junk\" could not be read"));
}

}  // namespace
