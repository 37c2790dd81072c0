#pragma once
// UTF-8 text as the UI sees it: a sequence of code points. Bad bytes never stop the text;
// each bad byte sequence reads as one U+FFFD, and cutting always falls between code points.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class Font;

namespace utf8 {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes the code point at `pos` and moves `pos` past it (never beyond `text.size()`).
// Invalid, truncated or overlong sequences, surrogates and values above U+10FFFF give
// REPLACEMENT, consuming the lead byte and the continuation bytes that belong to it.
// Call only while `pos < text.size()`.
char32_t decode_next(std::string_view text, size_t& pos);

std::u32string decode(std::string_view text);
// Appends the UTF-8 form of `cp`; surrogates and values above U+10FFFF append U+FFFD.
void append(std::string& out, char32_t cp);
std::string encode(char32_t cp);
std::string encode(std::u32string_view text);

// Code points as `decode` counts them.
size_t count(std::string_view text);
// Byte offset just past the first `code_points` code points (the whole length if fewer).
size_t byte_offset(std::string_view text, size_t code_points);

// The first `max_code_points` code points of `text`, bytes as they stood.
std::string shorten(std::string_view text, size_t max_code_points);

// `text` unchanged when it fits `max_width` at `size_px`; otherwise its longest prefix (cut on a
// code point) that fits with `ellipsis` appended, or just the ellipsis when no character fits
// beside it, or nothing when not even the ellipsis fits.
std::string truncate_to_width(const Font& font, std::string_view text, int size_px, float max_width,
                              std::string_view ellipsis = "\xE2\x80\xA6");

}  // namespace utf8
}  // namespace engine
