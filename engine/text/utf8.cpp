/*
 * Converts between UTF-8 and code points, and cuts text on code point borders. One decoder decides
 * where each sequence ends, and counting, byte offsets and whole-string decoding all step through
 * it, so they agree on positions even in broken text. Shortening and fitting to a width copy the
 * original bytes up to such an offset, so bad sequences pass through unchanged.
 */
#include "engine/text/utf8.h"

#include "engine/text/font.h"

namespace engine::utf8 {

namespace {

bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// How many bytes a sequence with this lead byte declares; 1 for bytes that cannot lead. The
// old five- and six-byte forms are recognised so they turn into one replacement, not several.
int declared_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC0) return 1;  // stray continuation byte
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    if (lead < 0xFE) return 6;
    return 1;
}

}  // namespace

// Traced with E2 82 AC: the lead declares 3 bytes and leaves 2, the next byte makes 0x82, and the
// last makes 0x20AC.
char32_t decode_next(std::string_view text, size_t& pos) {
    if (pos >= text.size()) {
        pos = text.size();
        return REPLACEMENT;
    }
    const auto lead = static_cast<unsigned char>(text[pos]);
    // The lead is consumed before any check, so loops over the text always advance.
    ++pos;
    if (lead < 0x80) return lead;
    const int length = declared_length(lead);
    if (length == 1) return REPLACEMENT;

    char32_t cp = lead & (0x7F >> length);
    int got = 1;
    // A byte that is not a continuation stays unread and starts the next code point: C3 41 gives
    // REPLACEMENT, then "A".
    while (got < length && pos < text.size() && is_continuation(static_cast<unsigned char>(text[pos]))) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos]) & 0x3F);
        ++pos;
        ++got;
    }
    if (got < length || length > 4) return REPLACEMENT;  // truncated, or a retired long form
    // Indexed by length, which the check above keeps at 4 or less. C0 AF decodes to 0x2F, below
    // the two-byte minimum of 0x80, so it is refused.
    static constexpr char32_t MIN_FOR_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < MIN_FOR_LENGTH[length]) return REPLACEMENT;  // overlong
    if (cp >= 0xD800 && cp <= 0xDFFF) return REPLACEMENT;
    if (cp > 0x10FFFF) return REPLACEMENT;
    return cp;
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) out.push_back(decode_next(text, pos));
    return out;
}

void append(std::string& out, char32_t cp) {
    // Replaced before the length is chosen, so the substitute is written in its three-byte form.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = REPLACEMENT;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode(char32_t cp) {
    std::string out;
    append(out, cp);
    return out;
}

std::string encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) append(out, cp);
    return out;
}

size_t count(std::string_view text) {
    size_t n = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        decode_next(text, pos);
        ++n;
    }
    return n;
}

size_t byte_offset(std::string_view text, size_t code_points) {
    size_t pos = 0;
    for (size_t i = 0; i < code_points && pos < text.size(); ++i) decode_next(text, pos);
    return pos;
}

std::string shorten(std::string_view text, size_t max_code_points) {
    return std::string(text.substr(0, byte_offset(text, max_code_points)));
}

std::string truncate_to_width(const Font& font, std::string_view text, int size_px, float max_width,
                              std::string_view ellipsis) {
    if (font.string_width(text, size_px) <= max_width) return std::string(text);
    if (font.string_width(ellipsis, size_px) > max_width) return {};

    // Widths grow with the prefix, so the longest fitting prefix is found by bisection.
    std::string candidate;
    // Measures prefix and ellipsis as one string, so anything the font adds where they meet is
    // counted.
    auto fits = [&](size_t n) {
        candidate.assign(text.substr(0, byte_offset(text, n)));
        candidate.append(ellipsis);
        return font.string_width(candidate, size_px) <= max_width;
    };
    size_t lo = 0;  // always fits: the ellipsis alone was checked
    size_t hi = count(text);
    while (lo < hi) {
        // Rounds up so that `lo = mid` makes progress: with lo 3 and hi 4, rounding down would
        // pick 3 forever.
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (fits(mid)) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // Built afresh from `lo`, because `candidate` holds the last probe, which may not have fitted.
    std::string out(text.substr(0, byte_offset(text, lo)));
    out.append(ellipsis);
    return out;
}

}  // namespace engine::utf8
