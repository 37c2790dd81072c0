/*
 * Turns a UTF-8 string into measured rows and draws them inside a control's content rectangle.
 * Text passes through case mapping, then wrapping, then cutting, and the widths are measured last,
 * so they describe the rows as drawn. The result is cached in the label, and sizing, listing and
 * drawing the rows all go through that cache. Its key holds just the font, size and width, so any
 * other change that affects the rows has to invalidate it by hand. A wrapped label is measured
 * again after a resize that changed its content width.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

#include "engine/text/font.h"
#include "engine/text/utf8.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/style_box.h"

namespace engine {

namespace text {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t';
}

// The byte length of the longest prefix of `s`, cut between code points, that fits `width`;
// at least one code point when `s` is not empty.
size_t fit_prefix(const Font& font, std::string_view s, int size_px, float width) {
    // Byte offsets after each code point, gathered only as far as the search needs: the probe
    // doubles until it no longer fits, so a long word costs about its row's length per row.
    std::vector<size_t> ends;
    size_t pos = 0;
    // Needs a non-empty `s`: with no offsets gathered the index below would wrap around. A count
    // past the end gives the end of the text.
    auto end_of = [&](size_t count) {  // byte offset after `count` code points (count >= 1)
        while (ends.size() < count && pos < s.size()) {
            utf8::decode_next(s, pos);
            ends.push_back(pos);
        }
        return ends[std::min(count, ends.size()) - 1];
    };
    if (s.empty()) return 0;
    auto fits = [&](size_t count) { return font.string_width(s.substr(0, end_of(count)), size_px) <= width; };
    // Even a single code point that is too wide is returned, so a caller that cuts rows in a loop
    // moves forward each time.
    if (!fits(1)) return end_of(1);
    size_t lo = 1, hi = 2;  // fits(lo); hi is the first probe past it
    while (true) {
        end_of(hi);
        // With 6 code points of which 4 fit, the probe for 8 gathers 6 offsets. Either all 6 fit,
        // or 6 becomes the upper bound for the search below.
        if (ends.size() < hi) {  // ran out of text
            if (fits(ends.size())) return ends.back();
            hi = ends.size();
            break;
        }
        if (!fits(hi)) break;
        lo = hi;
        hi *= 2;
    }
    // Bisects with `lo` fitting and `hi` not. If 5 of 12 code points fit, the doubling stops at lo
    // 4, hi 8; then 6 fails, 5 fits, and the loop ends with lo 5.
    while (lo + 1 < hi) {
        const size_t mid = (lo + hi) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    return end_of(lo);
}

// Adds rows greedily, word by word. `text` holds no line break, and `base` is its offset in the
// full source, added to each range. With room for 5 equal-width characters, "aa bb cc" gives [0,5)
// and [6,8): the space at 5 belongs to neither.
void wrap_paragraph(const Font& font, std::string_view text, size_t base, int size_px, float width,
                    std::vector<ByteRange>& out) {
    // A paragraph taken whole keeps its leading and trailing spaces, unlike one that goes through
    // the loop below.
    if (width <= 0.0f || font.string_width(text, size_px) <= width) {
        out.push_back({base, base + text.size()});
        return;
    }
    size_t line_begin = 0;  // start of the current row in `text`
    size_t line_end = 0;    // end of the row's last word (no trailing spaces)
    bool line_empty = true;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t word_begin = pos;
        while (word_begin < text.size() && is_space(text[word_begin])) ++word_begin;
        if (word_begin == text.size()) break;  // trailing spaces belong to no row
        size_t word_end = word_begin;
        while (word_end < text.size() && !is_space(text[word_end])) ++word_end;

        // An open row is measured from its first word, so the source's own spaces between words
        // count towards the width.
        const size_t candidate_begin = line_empty ? word_begin : line_begin;
        const std::string_view candidate = text.substr(candidate_begin, word_end - candidate_begin);
        if (font.string_width(candidate, size_px) <= width) {
            if (line_empty) line_begin = word_begin;
            line_empty = false;
            line_end = word_end;
            pos = word_end;
            continue;
        }
        // Closes the row without consuming the word. The next pass meets it again with an empty
        // row, where it either fits or gets cut.
        if (!line_empty) {
            out.push_back({base + line_begin, base + line_end});
            line_empty = true;
            pos = word_begin;
            continue;
        }
        // A word wider than a whole row: cut it between code points.
        std::string_view rest = text.substr(word_begin, word_end - word_begin);
        size_t at = word_begin;
        while (!rest.empty()) {
            const size_t n = fit_prefix(font, rest, size_px, width);
            if (n == rest.size()) {
                // The word's tail starts a row that later words may join.
                line_begin = at;
                line_end = at + n;
                line_empty = false;
                break;
            }
            // A 10-character word with room for 4 gives rows of 4 and 4 here, while the last 2
            // stay open as the current row.
            out.push_back({base + at, base + at + n});
            at += n;
            rest.remove_prefix(n);
        }
        pos = word_end;
    }
    if (!line_empty) out.push_back({base + line_begin, base + line_end});
}

// Simple case pairs: Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t upper_of(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c < 0x80) return c;
    // 0xF7 is the division sign, which sits among the letters but has no case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    // The capitals of this letter and the next lie outside Latin-1, so no fixed offset reaches
    // them.
    if (c == 0xFF) return 0x178;
    if (c == 0xB5) return 0x39C;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs (even upper, odd lower) except the stretch 0x139..0x148 and 0x179..0x17E
        // (odd upper, even lower), and a few singles.
        if (c == 0x131) return U'I';
        if (c == 0x138 || c == 0x149) return c;
        if (c == 0x17F) return U'S';
        const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x13A becomes 0x139 here, while in the even-upper stretches 0x101 becomes 0x100.
        if (odd_upper) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    // Final sigma shares its capital with the ordinary sigma; subtracting 32 would land on 0x3A2,
    // which is not a letter.
    if (c == 0x3C2) return 0x3A3;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 37;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 63;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

}  // namespace

std::vector<ByteRange> wrap_ranges(const Font& font, std::string_view text, int size_px, float width) {
    std::vector<ByteRange> out;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        size_t para_end = end;
        // The `start` check keeps an empty paragraph from looking at the byte before it. In
        // "a\r\nb" the rows are [0,1) and [3,4).
        if (para_end > start && text[para_end - 1] == '\r') --para_end;
        const size_t before = out.size();
        wrap_paragraph(font, text.substr(start, para_end - start), start, size_px, width, out);
        // A paragraph of nothing but spaces wider than the row produces no rows above; this keeps
        // it as one blank line.
        if (out.size() == before) out.push_back({start, start});
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> wrap_lines(const Font& font, std::string_view text, int size_px, float width) {
    std::vector<std::string> lines;
    for (const ByteRange& r : wrap_ranges(font, text, size_px, width))
        lines.emplace_back(text.substr(r.begin, r.end - r.begin));
    return lines;
}

std::string to_upper(std::string_view utf8_text) {
    std::string out;
    out.reserve(utf8_text.size());
    for (size_t pos = 0; pos < utf8_text.size();) {
        const size_t begin = pos;
        const char32_t c = utf8::decode_next(utf8_text, pos);
        const char32_t u = upper_of(c);
        if (u == c)
            out.append(utf8_text.substr(begin, pos - begin));  // bytes as they stood
        else
            utf8::append(out, u);
    }
    return out;
}

}  // namespace text

Label::Label(std::string text, std::string name) : Control(std::move(name)), _text(std::move(text)) {
    set_mouse_filter(MouseFilter::IGNORE);
    // A wrapped label's height depends on its width: measure again once the width is known.
    resized.connect([this] {
        queue_redraw();
        if (_autowrap) {
            const Rect2 content = get_stylebox("normal")->content_rect(draw_rect());
            // Comparing with the width last measured stops a change of height alone from asking
            // for another measurement. The initial -1 differs from any laid-out width.
            if (content.size.x != _wrapped_for_width) update_minimum_size();
        }
    });
}

void Label::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _changed();
}

// Alignment is applied while drawing, so the cached rows and widths stay valid.
void Label::set_horizontal_alignment(HorizontalAlignment align) {
    _h_align = align;
    queue_redraw();
}

void Label::set_vertical_alignment(VerticalAlignment align) {
    _v_align = align;
    queue_redraw();
}

void Label::set_autowrap(bool wrap) {
    if (wrap == _autowrap) return;
    _autowrap = wrap;
    _changed();
}

void Label::set_text_overrun(TextOverrun overrun) {
    if (overrun == _overrun) return;
    _overrun = overrun;
    _changed();
}

void Label::set_uppercase(bool upper) {
    if (upper == _uppercase) return;
    _uppercase = upper;
    _changed();
}

void Label::set_outline(int size, Color color) {
    if (size <= 0) {
        remove_constant_override("outline_size");
        remove_color_override("font_outline_color");
        return;
    }
    add_constant_override("outline_size", size);
    add_color_override("font_outline_color", color);
}

void Label::set_shadow(Color color, Vec2 offset) {
    add_color_override("font_shadow_color", color);
    // Theme constants are integers, so a fractional offset is rounded: 1.5 becomes 2 and -1.5
    // becomes -2.
    add_constant_override("shadow_offset_x", static_cast<int>(std::lround(offset.x)));
    add_constant_override("shadow_offset_y", static_cast<int>(std::lround(offset.y)));
}

// The cache is dropped before a new minimum size is requested, so that measurement cannot read the
// old rows.
void Label::_changed() {
    _layout.valid = false;
    update_minimum_size();
    queue_redraw();
}

// The returned reference points into the cache, and a later call with another font, size or width
// overwrites it.
const Label::LineLayout& Label::_layout_for(float content_width) const {
    const std::shared_ptr<Font> font = get_font();
    const int size = get_font_size();
    // Only wrapping and cutting read the width.
    const float width = (_autowrap || _overrun != TextOverrun::NONE) ? content_width : 0.0f;
    LineLayout& l = _layout;
    // A label that neither wraps nor cuts has width 0 here whatever was passed in, so resizing it
    // reuses the rows.
    if (l.valid && l.font == font && l.size == size && l.width == width) return l;
    l.valid = true;
    l.font = font;
    l.size = size;
    l.width = width;
    l.lines.clear();
    l.widths.clear();
    const std::string shown = _uppercase ? text::to_upper(_text) : _text;
    // Without a font the text stays one unsplit line and `widths` stays empty, so callers check
    // the font before indexing it.
    if (!font) {
        l.lines.push_back(shown);
        return l;
    }
    l.lines = text::wrap_lines(*font, shown, size, _autowrap ? width : 0.0f);
    // Skipped while there is no width yet, when every line would be cut away. With wrapping on as
    // well, the wrapped rows are what gets cut.
    if (_overrun != TextOverrun::NONE && width > 0.0f) {
        const std::string_view ellipsis = _overrun == TextOverrun::ELLIPSIS ? "\xE2\x80\xA6" : "";
        for (std::string& line : l.lines) line = utf8::truncate_to_width(*font, line, size, width, ellipsis);
    }
    for (const std::string& line : l.lines) l.widths.push_back(font->string_width(line, size));
    return l;
}

float Label::_text_height(size_t line_count) const {
    const std::shared_ptr<Font> font = get_font();
    // A count of zero must leave here, as `line_count - 1` is unsigned. Three lines of 20 with
    // spacing 2 give 64.
    if (!font || line_count == 0) return 0.0f;
    const float lh = font->line_height(get_font_size());
    const float spacing = static_cast<float>(get_constant("line_spacing"));
    return lh * static_cast<float>(line_count) + spacing * static_cast<float>(line_count - 1);
}

std::vector<std::string> Label::visible_lines() const {
    return _layout_for(get_stylebox("normal")->content_rect(draw_rect()).size.x).lines;
}

Vec2 Label::_minimum_size() const {
    const std::shared_ptr<StyleBox> style = get_stylebox("normal");
    const Vec2 margins = style->minimum_size();
    const std::shared_ptr<Font> font = get_font();
    if (!font) return margins;
    if (_autowrap) {
        const float width = style->content_rect(draw_rect()).size.x;
        // Recorded for the resize handler, which asks for a new measurement once the content width
        // differs from this.
        _wrapped_for_width = width;
        const size_t n = _layout_for(width).lines.size();
        return {margins.x, margins.y + _text_height(n)};
    }
    if (_overrun != TextOverrun::NONE) {
        // The width is left to the layout; the height counts the lines, which cutting keeps.
        const size_t n = _layout_for(style->content_rect(draw_rect()).size.x).lines.size();
        return {margins.x, margins.y + _text_height(n)};
    }
    const LineLayout& l = _layout_for(0.0f);
    float widest = 0.0f;
    for (float w : l.widths) widest = std::max(widest, w);
    // Rounded up so the text is not given less room than it needs: 40.3 asks for 41.
    return {margins.x + std::ceil(widest), margins.y + _text_height(l.lines.size())};
}

void Label::_draw(DrawList& list) {
    const std::shared_ptr<StyleBox> style = get_stylebox("normal");
    style->draw(list, draw_rect());
    const std::shared_ptr<Font> font = get_font();
    // The style box is already drawn, so an empty label still shows its background.
    if (!font || _text.empty()) return;
    const Rect2 content = style->content_rect(draw_rect());
    const int size = get_font_size();
    const LineLayout& layout = _layout_for(content.size.x);
    const std::vector<std::string>& lines = layout.lines;

    TextStyle ts;
    ts.size_px = size;
    ts.color = get_color("font_color");
    ts.outline_px = std::max(0, get_constant("outline_size"));
    ts.outline_color = get_color("font_outline_color");
    ts.shadow_color = get_color("font_shadow_color");
    ts.shadow_offset = {static_cast<float>(get_constant("shadow_offset_x")),
                        static_cast<float>(get_constant("shadow_offset_y"))};
    if (ts.outline_px == 0) ts.outline_color.a = 0.0f;

    const float lh = font->line_height(size);
    const float ascent = font->ascent(size), descent = font->descent(size);
    const float spacing = static_cast<float>(get_constant("line_spacing"));
    const float total = _text_height(lines.size());
    float y = content.position.y;
    if (_v_align == VerticalAlignment::CENTER)
        y += (content.size.y - total) * 0.5f;
    else if (_v_align == VerticalAlignment::BOTTOM)
        y += content.size.y - total;
    // A blank line draws nothing but still advances `y`, keeping its place.
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty()) {
            const float w = layout.widths[i];
            float x = content.position.x;
            if (_h_align == HorizontalAlignment::CENTER)
                x += (content.size.x - w) * 0.5f;
            else if (_h_align == HorizontalAlignment::RIGHT)
                x += content.size.x - w;
            // Centres ascent plus descent within the line height. With height 24, ascent 15 and
            // descent 5, the spare 4 is split and the baseline lies 17 below `y`.
            const float baseline = y + (lh - ascent - descent) * 0.5f + ascent;
            // Rounding applies to the drawn position alone; `y` keeps its fraction, so the error
            // does not build up from line to line.
            list.text(font, {std::round(x), std::round(baseline)}, line, ts);
        }
        y += lh + spacing;
    }
}

}  // namespace engine
