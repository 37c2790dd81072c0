/*
 * Pins down how text is decoded, encoded, cut to a number of code points and cut to a pixel width.
 * The same rule for malformed input underlies decoding, counting and cutting: a bad sequence is
 * one unit, decoded as REPLACEMENT. The width tests use a font with a fixed advance, so their
 * expected cuts can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/utf8.h"

namespace {

using engine::utf8::REPLACEMENT;

// A lead byte takes the continuation bytes that belong to it, up to the length it announces, and
// the whole run becomes one replacement if it is cut short, overlong, a surrogate or too large. A
// byte that is no continuation ends the run and is decoded by itself, so \xC3 followed by A gives
// a replacement and then A. Continuation bytes without a lead become one replacement each.
TEST(Utf8, DecodesValidAndInvalidSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string code_points;
    };
    const char32_t R = REPLACEMENT;
    // Some literals are split because a hex escape would take in a following letter such as A or b
    // as another digit. The case with a nul passes its length, since a plain literal would end at
    // the nul.
    const Case cases[] = {
        {"empty", "", U""},
        {"ascii", "Az 9", U"Az 9"},
        {"two-byte", "h\xC3\xA9llo", U"h\u00E9llo"},
        {"three-byte", "\xE2\x80\xA6", U"\u2026"},
        {"four-byte", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"stray continuation",
         "a\x80"
         "b",
         {U'a', R, U'b'}},
        {"two strays", "\x80\xBF", {R, R}},
        {"bytes that never lead", "\xFE\xFF", {R, R}},
        {"truncated at end", "a\xE2\x80", {U'a', R}},
        {"truncated four-byte at end", "\xF0\x9F\x98", {R}},
        {"lead then ascii",
         "\xC3"
         "A",
         {R, U'A'}},
        {"three-byte cut by ascii",
         "\xE2\x80"
         "x",
         {R, U'x'}},
        {"overlong two-byte", "\xC0\x80", {R}},
        {"overlong slash", "\xC1\xAF", {R}},
        {"overlong three-byte", "\xE0\x80\xAF", {R}},
        {"overlong four-byte", "\xF0\x80\x80\xAF", {R}},
        {"high surrogate", "\xED\xA0\x80", {R}},
        {"low surrogate",
         "\xED\xBF\xBF"
         "z",
         {R, U'z'}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R}},
        {"retired five-byte form",
         "\xF8\x88\x80\x80\x80"
         "k",
         {R, U'k'}},
        {"embedded nul", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::utf8::decode(c.bytes), c.code_points) << c.name;
        // count must agree with decode on bad input as well, because callers use it to bound loops
        // over code points.
        EXPECT_EQ(engine::utf8::count(c.bytes), c.code_points.size()) << c.name;
    }
}

TEST(Utf8, DecodeNextNeverReadsPastTheEnd) {
    // A view into a larger buffer whose next bytes would complete the sequence.
    const std::string buffer = "\xE2\x80\xA6";
    // The byte just past the view is the one that completes U+2026. Reading it would return that
    // character and leave pos at 3 instead of 2.
    const std::string_view cut(buffer.data(), 2);
    size_t pos = 0;
    EXPECT_EQ(engine::utf8::decode_next(cut, pos), REPLACEMENT);
    EXPECT_EQ(pos, 2u);
}

TEST(Utf8, EncodesAndRoundTrips) {
    struct Case {
        char32_t cp;
        std::string bytes;
    };
    // The values sit on both sides of each change in length. For 0x80 the bits above the low six
    // are 2, which gives \xC2, and the low six are 0, which gives \x80.
    const Case cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},    // a surrogate cannot be written
        {0x110000, "\xEF\xBF\xBD"},  // nor a value past Unicode
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::utf8::encode(c.cp), c.bytes) << std::hex << static_cast<uint32_t>(c.cp);
        // Only values that can be written come back unchanged; the surrogate and the value past
        // Unicode were encoded as U+FFFD and would decode to that.
        if (c.cp <= 0x10FFFF && (c.cp < 0xD800 || c.cp > 0xDFFF)) {
            EXPECT_EQ(engine::utf8::decode(c.bytes), std::u32string(1, c.cp));
        }
    }
    const std::u32string mixed = U"h\u00E9 \u2026 \U0001F600";
    EXPECT_EQ(engine::utf8::decode(engine::utf8::encode(mixed)), mixed);
}

// The limit counts code points while the result is a run of the original bytes: 2 from the first
// text keeps 3 bytes. Malformed bytes that fall inside the limit are returned as they were, not
// replaced.
TEST(Utf8, ShortenCutsOnCodePoints) {
    struct Case {
        std::string text;
        size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"h\xC3\xA9llo", 2, "h\xC3\xA9"},
        {"h\xC3\xA9llo", 1, "h"},
        {"h\xC3\xA9llo", 0, ""},
        {"h\xC3\xA9llo", 5, "h\xC3\xA9llo"},
        {"h\xC3\xA9llo", 99, "h\xC3\xA9llo"},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80"},
        // A bad sequence counts as one code point and is kept or dropped whole.
        {"\xE2\x80"
         "ab",
         1, "\xE2\x80"},
        {"\xE2\x80"
         "ab",
         2,
         "\xE2\x80"
         "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::utf8::shorten(c.text, c.max), c.expected) << c.text << " / " << c.max;
    }
}

// Every code point is 10 px wide, the ellipsis included, so the cut points are exact.
class MonoFont : public engine::Font {
public:
    float ascent(int) const override { return 8.0f; }
    float descent(int) const override { return 2.0f; }
    float line_height(int) const override { return 12.0f; }
    // Ignores the size and counts code points, so a malformed sequence is also 10 px wide.
    float string_width(std::string_view utf8, int) const override {
        return 10.0f * static_cast<float>(engine::utf8::count(utf8));
    }
    // Adds no quads, but returns the measured width to keep the advance equal to string_width.
    float layout_line(std::string_view utf8, int size_px, int, std::vector<engine::GlyphQuad>&) override {
        return string_width(utf8, size_px);
    }
    std::string family() const override { return "Mono"; }
};

// A text that fits is returned whole; otherwise the ellipsis takes its width first and characters
// fill the rest. At 49 px the 50 px text has 39 px left beside the ellipsis, which holds 3
// characters and makes 40 px in all. When the ellipsis alone is too wide the result is empty.
TEST(Utf8, TruncateToWidthCutsOnCodePointsAndAddsTheEllipsis) {
    struct Case {
        std::string text;
        float max_width;
        std::string expected;
    };
    const std::string ell = "\xE2\x80\xA6";
    const Case cases[] = {
        {"h\xC3\xA9llo", 50.0f, "h\xC3\xA9llo"},  // fits exactly: unchanged
        {"h\xC3\xA9llo", 49.0f, "h\xC3\xA9l" + ell},
        {"h\xC3\xA9llo", 30.0f, "h\xC3\xA9" + ell},
        {"h\xC3\xA9llo", 20.0f, "h" + ell},
        {"h\xC3\xA9llo", 10.0f, ell},  // no character fits beside it
        {"h\xC3\xA9llo", 9.0f, ""},    // not even the ellipsis
        {"", 0.0f, ""},
    };
    // Being const, the font can only be measured with; layout_line is not const and cannot be
    // called on it.
    const MonoFont font;
    for (const Case& c : cases) {
        const std::string cut = engine::utf8::truncate_to_width(font, c.text, 16, c.max_width);
        EXPECT_EQ(cut, c.expected) << c.text << " in " << c.max_width;
        EXPECT_LE(font.string_width(cut, 16), c.max_width);
    }
    // The ellipsis can be replaced, and its real width counts: three dots take 30 of the 40 px and
    // leave room for one letter.
    EXPECT_EQ(engine::utf8::truncate_to_width(font, "abcdef", 16, 40.0f, "..."), "a...");
}

}  // namespace
