/*
 * Turns the palette into ready-made controls and style boxes. The bordered styles all start from
 * `box`: `panel` and `focus_ring` adjust what it returns, while the two restylers build a separate
 * box for each state and attach it to the control under the toolkit's override names. Restyling a
 * control a second time therefore sets new boxes under the same names.
 */
#include "game/ui/ui.h"

namespace game::UI {

using engine::MouseFilter;
using engine::Side;
using engine::StyleBoxFlat;

std::unique_ptr<engine::Label> label(const std::string& text, int font_size, Color color, int outline) {
    auto l = std::make_unique<engine::Label>(text);
    l->set_font_size(font_size);
    l->set_font_color(color);
    l->set_mouse_filter(MouseFilter::IGNORE);
    if (outline > 0) l->set_outline(outline, OUTLINE);
    return l;
}

std::unique_ptr<engine::Label> hint(const std::string& text, int font_size) {
    return label(text, font_size, TEXT_FAINT, 4);
}

std::unique_ptr<engine::ColorRect> rule(float width) {
    auto r = std::make_unique<engine::ColorRect>(ACCENT_DIM.with_alpha(0.8f));
    r->set_custom_minimum_size({width, 2});
    r->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    r->set_mouse_filter(MouseFilter::IGNORE);
    return r;
}

std::shared_ptr<StyleBoxFlat> box(Color bg, Color border, float border_width, float radius, float margin_x,
                                  float margin_y) {
    auto sb = std::make_shared<StyleBoxFlat>(bg);
    sb->set_border_color(border);
    sb->set_border_width_all(border_width);
    sb->set_corner_radius_all(radius);
    sb->set_content_margin(Side::LEFT, margin_x);
    sb->set_content_margin(Side::RIGHT, margin_x);
    sb->set_content_margin(Side::TOP, margin_y);
    sb->set_content_margin(Side::BOTTOM, margin_y);
    return sb;
}

std::shared_ptr<StyleBoxFlat> panel(float border_width, float radius, float margin_x, float margin_top,
                                    float margin_bottom, Color bg) {
    auto sb = box(bg, BORDER, border_width, radius, margin_x, margin_top);
    // `box` has just put `margin_top` on both the top and the bottom, so the bottom margin must be
    // set after it. With the defaults, 26 and 26 become 26 and 22.
    sb->set_content_margin(Side::BOTTOM, margin_bottom);
    sb->set_shadow_color(SHADOW);
    sb->set_shadow_size(12);
    return sb;
}

std::shared_ptr<StyleBoxFlat> focus_ring() {
    // The fill has alpha 0 and the margins are zero, so the ring neither covers the control nor
    // asks for padding. Its radius of 6 is the one `style_button` gives its state boxes.
    auto sb = box(Color{0, 0, 0, 0}, ACCENT.with_alpha(0.95f), 2, 6, 0, 0);
    sb->set_expand_margin_all(4);
    return sb;
}

void style_button(engine::Button& button, bool primary, float margin_x) {
    // Width, radius and margins are fixed here for the four states, so a change of state alters
    // colours but never moves the caption or resizes the button.
    auto state = [margin_x](Color bg, Color border) { return box(bg, border, 2, 6, margin_x, 8); };
    button.add_style_override("normal", state(SURFACE, primary ? ACCENT_DIM : BORDER_STRONG));
    button.add_style_override("hover", state(SURFACE_HOVER, ACCENT_DIM));
    button.add_style_override("pressed", state(SURFACE_PRESSED, ACCENT));
    button.add_style_override("disabled", state(SURFACE.with_alpha(0.7f), BORDER_DISABLED));
    button.add_style_override("focus", focus_ring());
    button.add_color_override("font_color", TEXT);
    button.add_color_override("font_hover_color", TEXT_BRIGHT);
    button.add_color_override("font_pressed_color", ACCENT);
    button.add_color_override("font_disabled_color", TEXT_DISABLED);
    button.add_color_override("font_focus_color", TEXT_BRIGHT);
}

void style_line_edit(engine::LineEdit& field, float border_width, float radius, float margin_x,
                     float margin_y) {
    field.add_color_override("font_color", TEXT);
    field.add_color_override("font_placeholder_color", TEXT_FAINT);
    field.add_color_override("caret_color", ACCENT);
    // Both boxes take the same width and margins, so the text stays put when the field gains or
    // loses focus; only the border colour changes.
    field.add_style_override("normal", box(SURFACE_SUNKEN, BORDER, border_width, radius, margin_x, margin_y));
    field.add_style_override("focus", box(SURFACE_SUNKEN, ACCENT, border_width, radius, margin_x, margin_y));
}

}  // namespace game::UI
