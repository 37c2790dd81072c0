#pragma once
// A scrolling log of lines made of coloured spans (chat, combat and system messages).
//
// Span text is always shown literally: there is no markup of any kind, so text typed by other
// players can never change colours or layout ("[color=red]" is just those eleven characters).
// A "\n" inside a line breaks it; other control characters are drawn as the font draws them.
//
// Lines wrap to the width between words, or between code points for a word wider than the
// width. The view follows the newest line: adding a line scrolls to the bottom unless the user
// has scrolled up (scrolling back down to the bottom follows again). Past `max_lines` the oldest
// lines are dropped; a reader who scrolled up keeps seeing the same lines while that happens.
// A line's text is cut at MAX_LINE_BYTES, so one flood message cannot stall the wrapping.
//
// Theme items (type "RichTextLog"): style normal (background and margins); colour default_color
// (spans without a colour of their own), font_outline_color; constants line_separation (pixels
// between rows), outline_size; font, font_size.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/ui/control.h"

namespace engine {

class Font;

struct TextSpan {
    std::string text;
    std::optional<Color> color;  // none: the log's default_color
};

class RichTextLog : public Control {
public:
    static constexpr size_t DEFAULT_MAX_LINES = 500;
    // Rows moved per wheel notch.
    static constexpr float WHEEL_ROWS = 3.0f;
    // A line's text beyond this many bytes is cut (with "…").
    static constexpr size_t MAX_LINE_BYTES = 4096;

    explicit RichTextLog(std::string name = "");

    void add_line(std::vector<TextSpan> spans);
    // One span in one colour.
    void add_text(std::string text, std::optional<Color> color = std::nullopt);
    void clear();
    size_t line_count() const { return _lines.size(); }
    // A line's text with the spans joined (tests, copying).
    std::string line_text(size_t index) const;
    const std::vector<TextSpan>& line_spans(size_t index) const;

    // At least 1.
    size_t max_lines() const { return _max_lines; }
    void set_max_lines(size_t max_lines);

    // Pixels scrolled from the top of the content; 0..max_scroll().
    float scroll() const { return _scroll; }
    float max_scroll() const;
    void set_scroll(float scroll);
    void scroll_to_bottom();
    // True while the view sticks to the newest line.
    bool following() const { return _follow; }

    // One drawn row: runs of span text with their colours and x offsets.
    struct Run {
        std::string text;
        Color color;
        float x = 0.0f;
    };
    struct Row {
        std::vector<Run> runs;
    };
    // The rows of one line at the current width.
    const std::vector<Row>& rows_of(size_t line) const;
    size_t total_rows() const;
    float row_height() const;

protected:
    void _draw(DrawList& list) override;
    void _gui_input(InputEvent& event) override;
    const char* _theme_type() const override { return "RichTextLog"; }

private:
    struct Line {
        std::vector<TextSpan> spans;
        mutable std::vector<Row> rows;
        mutable float wrapped_width = -1.0f;  // width the rows were made for; -1: not yet
        mutable int wrapped_size = 0;
        mutable const Font* wrapped_font = nullptr;
        mutable Color wrapped_default;
    };
    Rect2 _content_rect() const;
    void _wrap(const Line& line) const;
    float _content_height() const;
    void _clamp_scroll();
    // Drops lines beyond the maximum, then follows the newest line or keeps the reader's place.
    void _drop_oldest();

    std::deque<Line> _lines;
    size_t _max_lines = DEFAULT_MAX_LINES;
    float _scroll = 0.0f;
    bool _follow = true;
};

}  // namespace engine
