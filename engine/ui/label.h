#pragma once
// Labels: one or more lines of text in a control's rectangle, with an outline and a drop shadow.
//
// Theme items (type "Label"): font, font_size, font_color, font_outline_color, outline_size,
// font_shadow_color, shadow_offset_x, shadow_offset_y, line_spacing, and the "normal" style box
// (empty by default) whose content margins the text keeps. The convenience setters below only
// set overrides on this control.
//
// Sizing: without wrapping and overrun the minimum size holds every line ("\n" starts a new
// one; an empty text still keeps one line's height). With `autowrap` the width is left to the
// layout and the height follows the number of lines at the current width. With an overrun
// behaviour the width is left to the layout and each line is cut on a code point to fit.
//
// Labels let the pointer through (mouse filter IGNORE) so they never steal clicks from what they
// sit on; give one another filter to show its tooltip.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/control.h"

namespace engine {

class Font;

enum class HorizontalAlignment { LEFT, CENTER, RIGHT };
enum class VerticalAlignment { TOP, CENTER, BOTTOM };
// What a line wider than the label does: NONE draws it whole (and widens the minimum size),
// CLIP cuts it, ELLIPSIS cuts it and ends it with "…".
enum class TextOverrun { NONE, CLIP, ELLIPSIS };

namespace text {

// A row of wrapped text: bytes [begin, end) of the source.
struct ByteRange {
    size_t begin = 0;
    size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

// Breaks `text` into rows no wider than `width`: at every "\n", then at the last space that
// keeps the row within the width (the spaces at a break belong to no row), and a word wider
// than the width between code points (at least one code point per row, so it always ends).
// A "\r" before "\n" is left out of the row. `width` <= 0 (not laid out yet) splits at "\n" only.
std::vector<ByteRange> wrap_ranges(const Font& font, std::string_view text, int size_px, float width);
// The rows of `wrap_ranges` as strings.
std::vector<std::string> wrap_lines(const Font& font, std::string_view text, int size_px, float width);
// Upper case for Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic letters; every
// other code point is kept as it is.
std::string to_upper(std::string_view utf8);

}  // namespace text

class Label : public Control {
public:
    explicit Label(std::string text = "", std::string name = "");

    const std::string& text() const { return _text; }
    void set_text(std::string text);

    HorizontalAlignment horizontal_alignment() const { return _h_align; }
    void set_horizontal_alignment(HorizontalAlignment align);
    VerticalAlignment vertical_alignment() const { return _v_align; }
    void set_vertical_alignment(VerticalAlignment align);
    bool autowrap() const { return _autowrap; }
    void set_autowrap(bool wrap);
    TextOverrun text_overrun() const { return _overrun; }
    void set_text_overrun(TextOverrun overrun);
    // Draws (and measures) the text in upper case; `text()` keeps what was set.
    bool uppercase() const { return _uppercase; }
    void set_uppercase(bool upper);

    // Overrides of this control's theme items.
    void set_font(std::shared_ptr<Font> font) { add_font_override("font", std::move(font)); }
    void set_font_size(int size) { add_font_size_override("font_size", size); }
    void set_font_color(Color color) { add_color_override("font_color", color); }
    // Size 0 or below removes the outline overrides.
    void set_outline(int size, Color color);
    void set_shadow(Color color, Vec2 offset);

    // The lines as they are drawn at the current size (after case, wrapping and overrun).
    std::vector<std::string> visible_lines() const;

protected:
    Vec2 _minimum_size() const override;
    void _draw(DrawList& list) override;
    const char* _theme_type() const override { return "Label"; }

private:
    // The lines as drawn at a content width, with their widths. Laid out once per change: again
    // only when the text, case, wrapping, overrun, font or size changes, or the width does for
    // a label that wraps or cuts its lines.
    struct LineLayout {
        bool valid = false;
        std::shared_ptr<Font> font;  // held, so another font at the same address is not taken for it
        int size = 0;
        float width = 0.0f;
        std::vector<std::string> lines;
        std::vector<float> widths;  // empty without a font
    };
    const LineLayout& _layout_for(float content_width) const;
    float _text_height(size_t line_count) const;
    void _changed();

    std::string _text;
    HorizontalAlignment _h_align = HorizontalAlignment::LEFT;
    VerticalAlignment _v_align = VerticalAlignment::TOP;
    bool _autowrap = false;
    TextOverrun _overrun = TextOverrun::NONE;
    bool _uppercase = false;
    mutable float _wrapped_for_width = -1.0f;  // the content width the minimum height was measured at
    mutable LineLayout _layout;
};

}  // namespace engine
