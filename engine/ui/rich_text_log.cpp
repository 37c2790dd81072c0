/*
 * Stores lines of coloured spans, wraps them into rows on demand and draws the rows that meet the
 * content area. A new line goes from add_line through _drop_oldest, which trims the queue and then
 * settles the scroll position. Row counts, scroll range and drawing all get their rows from
 * rows_of, which calls _wrap again when the width, font, font size or default colour differs from
 * the one the rows were made with. The flag _follow decides whether a change of content or size
 * sticks to the bottom or only clamps _scroll.
 */
#include "engine/ui/rich_text_log.h"

#include <algorithm>
#include <cmath>

#include "engine/text/font.h"
#include "engine/text/utf8.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"

namespace engine {

RichTextLog::RichTextLog(std::string name) : Control(std::move(name)) {
    // _draw paints rows that are partly scrolled out in full, so the control has to clip them at
    // its edges.
    set_clip_contents(true);
    // A new width can change the number of rows and a new height the visible part, so the old
    // offset may lie past the new end.
    resized.connect([this] {
        if (_follow)
            scroll_to_bottom();
        else
            _clamp_scroll();
        queue_redraw();
    });
}

void RichTextLog::add_line(std::vector<TextSpan> spans) {
    // A line longer than any reader needs (a flood, a hostile message) is cut on a code point
    // so that wrapping it stays cheap.
    size_t budget = MAX_LINE_BYTES;
    // The budget is shared by the spans of the line: after a span of 4000 bytes, 96 are left for
    // the next. The first span that does not fit is shortened and the spans after it are removed.
    for (auto it = spans.begin(); it != spans.end(); ++it) {
        if (it->text.size() <= budget) {
            budget -= it->text.size();
            continue;
        }
        // The code points that start within the budget (a multibyte one may run a few bytes over).
        it->text = utf8::shorten(it->text, utf8::count(std::string_view(it->text).substr(0, budget)));
        it->text += "\xE2\x80\xA6";
        spans.erase(it + 1, spans.end());
        break;
    }
    Line line;
    line.spans = std::move(spans);
    _lines.push_back(std::move(line));
    _drop_oldest();
}

void RichTextLog::add_text(std::string text, std::optional<Color> color) {
    std::vector<TextSpan> spans;
    spans.push_back({std::move(text), color});
    add_line(std::move(spans));
}

// Following is switched on again, so lines added later are shown even if the reader had scrolled
// up before.
void RichTextLog::clear() {
    _lines.clear();
    _scroll = 0.0f;
    _follow = true;
    queue_redraw();
}

std::string RichTextLog::line_text(size_t index) const {
    std::string out;
    if (index >= _lines.size()) return out;
    for (const TextSpan& span : _lines[index].spans) out += span.text;
    return out;
}

const std::vector<TextSpan>& RichTextLog::line_spans(size_t index) const {
    static const std::vector<TextSpan> none;
    return index < _lines.size() ? _lines[index].spans : none;
}

void RichTextLog::set_max_lines(size_t max_lines) {
    _max_lines = std::max<size_t>(1, max_lines);
    _drop_oldest();
}

// Runs after each added line too, when often nothing is dropped and only the scroll position needs
// settling.
void RichTextLog::_drop_oldest() {
    float removed = 0.0f;
    while (_lines.size() > _max_lines) {
        // The height has to be taken before the pop, while the line's rows still exist. A dropped
        // line of 3 rows at 20 pixels lowers a scroll of 200 to 140, which shows the same text.
        removed += static_cast<float>(rows_of(0).size()) * row_height();
        _lines.pop_front();
    }
    if (_follow) {
        scroll_to_bottom();
    } else {
        // Keep the reader's lines in place while old ones drop off the top.
        _scroll -= removed;
        // If the rows being read were dropped themselves, the subtraction falls below 0 and the
        // clamp shows the oldest line left.
        _clamp_scroll();
    }
    queue_redraw();
}

Rect2 RichTextLog::_content_rect() const {
    return get_stylebox("normal")->content_rect(draw_rect());
}

// The distance from one row's top to the next, separation included. Without a font only the
// separation remains.
float RichTextLog::row_height() const {
    const std::shared_ptr<Font> font = get_font();
    const float lh = font ? font->line_height(get_font_size()) : 0.0f;
    return lh + static_cast<float>(std::max(0, get_constant("line_separation")));
}

void RichTextLog::_wrap(const Line& line) const {
    const std::shared_ptr<Font> font = get_font();
    const int size = get_font_size();
    const float width = _content_rect().size.x;
    const Color fallback = get_color("default_color");
    // The keys that rows_of compares are stored before the font check, so a line without a font
    // keeps an empty row list and is not wrapped again until one of the keys changes.
    line.rows.clear();
    line.wrapped_width = width;
    line.wrapped_size = size;
    line.wrapped_font = font.get();
    line.wrapped_default = fallback;
    if (!font) return;

    // The spans are joined before wrapping, so a word that runs across a colour change is still
    // wrapped as one word. span_end holds the running byte ends: "red " and "fox" give 4 and 7.
    std::string joined;
    std::vector<size_t> span_end;
    for (const TextSpan& span : line.spans) {
        joined += span.text;
        span_end.push_back(joined.size());
    }
    for (const text::ByteRange& r : text::wrap_ranges(*font, joined, size, width)) {
        Row row;
        size_t span_begin = 0;
        // Cuts the row's byte range at the span borders. With span ends 4 and 7, a row of bytes
        // 2..6 gets the runs 2..4 and 4..6. The loop header moves span_begin on, so it stays right
        // when `continue` skips a span that is empty or outside the row.
        for (size_t s = 0; s < line.spans.size(); span_begin = span_end[s], ++s) {
            const size_t b = std::max(r.begin, span_begin), e = std::min(r.end, span_end[s]);
            if (b >= e) continue;
            Run run;
            run.text = joined.substr(b, e - b);
            run.color = line.spans[s].color.value_or(fallback);
            run.x = b > r.begin
                        ? font->string_width(std::string_view(joined).substr(r.begin, b - r.begin), size)
                        : 0.0f;
            row.runs.push_back(std::move(run));
        }
        line.rows.push_back(std::move(row));
    }
}

// Const for callers, but it may refill the line's mutable rows. The returned reference is to the
// line's own storage, so its contents change with the next wrap and it dies with the line.
const std::vector<RichTextLog::Row>& RichTextLog::rows_of(size_t index) const {
    static const std::vector<Row> none;
    if (index >= _lines.size()) return none;
    const Line& line = _lines[index];
    const std::shared_ptr<Font> font = get_font();
    if (line.wrapped_width != _content_rect().size.x || line.wrapped_size != get_font_size() ||
        line.wrapped_font != font.get() || !(line.wrapped_default == get_color("default_color")))
        _wrap(line);
    return line.rows;
}

size_t RichTextLog::total_rows() const {
    size_t n = 0;
    for (size_t i = 0; i < _lines.size(); ++i) n += rows_of(i).size();
    return n;
}

float RichTextLog::_content_height() const {
    const size_t rows = total_rows();
    if (rows == 0) return 0.0f;
    const float sep = static_cast<float>(std::max(0, get_constant("line_separation")));
    // There is no separation below the last row: 3 rows of 16 pixels with a separation of 4 make 3
    // * 20 - 4 = 56.
    return static_cast<float>(rows) * row_height() - sep;
}

float RichTextLog::max_scroll() const {
    return std::max(0.0f, _content_height() - _content_rect().size.y);
}

void RichTextLog::_clamp_scroll() {
    _scroll = std::clamp(_scroll, 0.0f, max_scroll());
}

void RichTextLog::set_scroll(float scroll) {
    if (std::isnan(scroll)) return;
    const float top = max_scroll();
    _scroll = std::clamp(scroll, 0.0f, top);
    // Half a pixel of tolerance lets a position just short of the end count as the bottom: with a
    // maximum of 300, 299.6 follows and 250 does not. When everything fits, the maximum is 0 and
    // the view follows.
    _follow = _scroll >= top - 0.5f;
    queue_redraw();
}

void RichTextLog::scroll_to_bottom() {
    _scroll = max_scroll();
    _follow = true;
    queue_redraw();
}

void RichTextLog::_gui_input(InputEvent& event) {
    const auto* wheel = event.as<MouseWheelEvent>();
    // With nothing to scroll the event is left unhandled.
    if (!wheel || wheel->delta.y == 0.0f || max_scroll() <= 0.0f) return;
    event.set_handled();
    // Up the wheel (away from the reader) shows older lines.
    set_scroll(_scroll - wheel->delta.y * WHEEL_ROWS * row_height());
}

void RichTextLog::_draw(DrawList& list) {
    const std::shared_ptr<StyleBox> style = get_stylebox("normal");
    style->draw(list, draw_rect());
    const std::shared_ptr<Font> font = get_font();
    if (!font) return;
    const Rect2 content = style->content_rect(draw_rect());
    const int size = get_font_size();
    const float lh = font->line_height(size);
    const float stride = row_height();
    const float ascent = font->ascent(size), descent = font->descent(size);
    TextStyle ts;
    ts.size_px = size;
    ts.outline_px = std::max(0, get_constant("outline_size"));
    ts.outline_color = get_color("font_outline_color");

    float top = content.position.y - _scroll;
    const float bottom = content.position.y + content.size.y;
    // Lines above the view are still walked, since their row counts decide where the visible ones
    // begin; the walk ends at the first row below the content.
    for (size_t i = 0; i < _lines.size() && top < bottom; ++i) {
        for (const Row& row : rows_of(i)) {
            if (top >= bottom) break;
            if (top + lh > content.position.y) {
                // Centres ascent plus descent in the line height: 20, 12 and 4 put the baseline 14
                // below the row's top. Rounding keeps it on a whole pixel.
                const float baseline = std::round(top + (lh - ascent - descent) * 0.5f + ascent);
                for (const Run& run : row.runs) {
                    ts.color = run.color;
                    list.text(font, {std::round(content.position.x + run.x), baseline}, run.text, ts);
                }
            }
            top += stride;
        }
    }
}

}  // namespace engine
