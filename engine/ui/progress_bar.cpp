/*
 * Turns a value inside a range into a filled part of the control, with the percentage as text over
 * it if wanted. The range setters pass the value through set_value, so clamping and the
 * value_changed signal have one place. The ratio is worked out anew at each request and feeds both
 * fill_rect and percentage_text, which _draw then paints over the background.
 */
#include "engine/ui/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/text/font.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/style_box.h"

namespace engine {

ProgressBar::ProgressBar(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::PASS);
    resized.connect([this] { queue_redraw(); });
}

void ProgressBar::set_min(double min) {
    if (!std::isfinite(min)) return;
    _min = min;
    // The ends are put in order before set_value runs, because std::clamp needs low <= high. With
    // 0..100 and value 20, set_min(150) gives 150..150, moves the value to 150 and emits it.
    if (_max < _min) _max = _min;
    set_value(_value);
    // set_value returns early for an unchanged value, yet the ratio may have moved: 50 is 0.5 of
    // 0..100 but 0.375 of 20..100.
    queue_redraw();
}

void ProgressBar::set_max(double max) {
    if (!std::isfinite(max)) return;
    _max = std::max(max, _min);
    set_value(_value);
    queue_redraw();
}

// Infinities pass the check and clamp to an end. The signal goes out last and only for a real
// change, so handlers read the new value and two controls that set each other come to rest.
void ProgressBar::set_value(double value) {
    if (std::isnan(value)) return;
    value = std::clamp(value, _min, _max);
    if (value == _value) return;
    _value = value;
    queue_redraw();
    value_changed.emit(value);
}

double ProgressBar::ratio() const {
    const double range = _max - _min;
    return range > 0.0 ? std::clamp((_value - _min) / range, 0.0, 1.0) : 0.0;
}

void ProgressBar::set_fill_mode(FillMode mode) {
    _fill_mode = mode;
    queue_redraw();
}

void ProgressBar::set_show_percentage(bool show) {
    if (show == _show_percentage) return;
    _show_percentage = show;
    update_minimum_size();
    queue_redraw();
}

// Halves round away from zero, so 0.375 reads "38%", and 0.996 already reads "100%".
std::string ProgressBar::percentage_text() const {
    return strformat("%d%%", static_cast<int>(std::lround(ratio() * 100.0)));
}

Rect2 ProgressBar::fill_rect() const {
    const Vec2 s = size();
    const float t = static_cast<float>(ratio());
    switch (_fill_mode) {
        case FillMode::BEGIN_TO_END:
            return {0.0f, 0.0f, s.x * t, s.y};
        // The two reversed modes shift the origin by the unfilled part: at width 200 and ratio
        // 0.25 the fill starts at x 150 and is 50 wide.
        case FillMode::END_TO_BEGIN:
            return {s.x * (1.0f - t), 0.0f, s.x * t, s.y};
        case FillMode::TOP_TO_BOTTOM:
            return {0.0f, 0.0f, s.x, s.y * t};
        case FillMode::BOTTOM_TO_TOP:
            return {0.0f, s.y * (1.0f - t), s.x, s.y * t};
    }
    return {};
}

Vec2 ProgressBar::_minimum_size() const {
    const Vec2 bg = get_stylebox("background")->minimum_size();
    const Vec2 fill = get_stylebox("fill")->minimum_size();
    Vec2 m{std::max(bg.x, fill.x), std::max(bg.y, fill.y)};
    if (_show_percentage) {
        if (const std::shared_ptr<Font> font = get_font()) {
            const int size = get_font_size();
            // Measures the fixed text "100%" and not the current one, so the minimum size does not
            // change with the value.
            m.x = std::max(m.x, bg.x + std::ceil(font->string_width("100%", size)));
            m.y = std::max(m.y, bg.y + font->line_height(size));
        }
    }
    return m;
}

void ProgressBar::_draw(DrawList& list) {
    get_stylebox("background")->draw(list, draw_rect());
    const Rect2 fill = fill_rect();
    if (fill.has_area()) get_stylebox("fill")->draw(list, fill);
    if (!_show_percentage) return;
    const std::shared_ptr<Font> font = get_font();
    if (!font) return;
    const int size = get_font_size();
    const std::string text = percentage_text();
    TextStyle ts;
    ts.size_px = size;
    ts.color = get_color("font_color");
    ts.outline_px = std::max(0, get_constant("outline_size"));
    ts.outline_color = get_color("font_outline_color");
    const Vec2 s = this->size();
    const float x = std::round((s.x - font->string_width(text, size)) * 0.5f);
    // Centres the span from ascent to descent: height 20, ascent 12 and descent 4 put the baseline
    // at 14, with the text from 2 to 18.
    const float baseline = std::round((s.y + font->ascent(size) - font->descent(size)) * 0.5f);
    list.text(font, {x, baseline}, text, ts);
}

}  // namespace engine
