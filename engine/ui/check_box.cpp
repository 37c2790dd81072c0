/*
 * Draws a toggle button with its check box at the left of the content area and the Button content
 * moved right to make room. One box size serves every state and feeds the minimum size, the box's
 * placement and the shift of the content, so the three stay in step. Replacing an icon can change
 * that size, so it asks for a new minimum size as well as a redraw.
 */
#include "engine/ui/check_box.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/draw_list.h"
#include "engine/ui/style_box.h"

namespace engine {

CheckBox::CheckBox(std::string text, std::string name) : Button(std::move(text), std::move(name)) {
    set_toggle_mode(true);
    set_alignment(HorizontalAlignment::LEFT);
}

void CheckBox::set_check_icon(bool checked, std::shared_ptr<Texture> icon, bool hover) {
    _icons[checked ? 1 : 0][hover ? 1 : 0] = std::move(icon);
    update_minimum_size();
    queue_redraw();
}

const std::shared_ptr<Texture>& CheckBox::check_icon(bool checked, bool hover) const {
    return _icons[checked ? 1 : 0][hover ? 1 : 0];
}

std::shared_ptr<Texture> CheckBox::current_check_icon() const {
    const int checked = button_pressed() ? 1 : 0;
    const DrawMode mode = draw_mode();
    const bool hover = mode == DrawMode::HOVER || mode == DrawMode::HOVER_PRESSED;
    if (hover && _icons[checked][1]) return _icons[checked][1];
    return _icons[checked][0];
}

// Takes the largest width and the largest height over all four icons, so the text does not shift
// when the state changes: icons of 16x16 and 20x18 give 20x18. Without icons the box is a square
// of check_size, or of the font size when that constant is zero or less.
Vec2 CheckBox::_box_size() const {
    float w = 0.0f, h = 0.0f;
    for (const auto& pair : _icons)
        for (const auto& icon : pair)
            if (icon) {
                w = std::max(w, static_cast<float>(icon->width()));
                h = std::max(h, static_cast<float>(icon->height()));
            }
    if (w > 0.0f && h > 0.0f) return {w, h};
    int s = get_constant("check_size");
    if (s <= 0) s = get_font_size();
    return {static_cast<float>(s), static_cast<float>(s)};
}

Rect2 CheckBox::box_rect() const {
    const Rect2 content = state_style()->content_rect(draw_rect());
    const Vec2 bs = _box_size();
    return {std::round(content.position.x), std::round(content.position.y + (content.size.y - bs.y) * 0.5f),
            bs.x, bs.y};
}

Vec2 CheckBox::_minimum_size() const {
    Vec2 m = Button::_minimum_size();
    const Vec2 bs = _box_size();
    const Vec2 margins = state_style()->minimum_size();
    const float sep = text().empty() && !icon() ? 0.0f : static_cast<float>(get_constant("h_separation"));
    m.x += bs.x + sep;
    m.y = std::max(m.y, bs.y + margins.y);
    return m;
}

void CheckBox::_draw(DrawList& list) {
    const Rect2 r = draw_rect();
    const std::shared_ptr<StyleBox> style = state_style();
    if (!flat()) style->draw(list, r);
    const Rect2 box = box_rect();
    if (const std::shared_ptr<Texture> icon = current_check_icon()) {
        list.texture_rect(icon, box);
    } else {
        const Color c = state_font_color();
        list.rect_outline(box.grown(-1.0f), c, 2.0f);
        if (button_pressed()) {
            // A quarter of the box, but at least 3 pixels, so the mark stays apart from the 2
            // pixel outline: a 16 pixel box gives 4, an 8 pixel box gives 3.
            const float inset = std::max(3.0f, std::floor(box.size.x * 0.25f));
            list.rect(box.grown(-inset), c);
        }
    }
    Rect2 content = style->content_rect(r);
    const float sep = static_cast<float>(get_constant("h_separation"));
    const float shift = box.size.x + sep;
    content.position.x += shift;
    content.size.x = std::max(0.0f, content.size.x - shift);
    _draw_content(list, content);
    if (has_focus() && !is_disabled()) get_stylebox("focus")->draw(list, r);
}

}  // namespace engine
