#include "game/ui/item_tooltip.h"

#include <algorithm>
#include <utility>

#include "engine/ui/gui.h"
#include "game/items/items.h"
#include "game/ui/ui.h"

namespace game {

using engine::Vec2;

namespace {

engine::Label* add_line(engine::VBoxContainer& lines, const char* name, int size, engine::Color color,
                        int outline) {
    engine::Label* l = lines.add_child(UI::label("", size, color, outline));
    l->set_name(name);
    l->set_autowrap(true);
    l->set_custom_minimum_size({ItemTooltip::TEXT_WIDTH, 0});
    return l;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace

ItemTooltip::ItemTooltip() : engine::PanelContainer("ItemTooltip") {
    set_mouse_filter(engine::MouseFilter::IGNORE);
    set_panel_style(UI::box(UI::SURFACE_SUNKEN, UI::BORDER_STRONG, 1, 6, 12, 10));
    set_custom_minimum_size({WIDTH, 0});
    auto* lines = emplace_child<engine::VBoxContainer>("Lines");
    lines->set_separation(4);
    lines->set_mouse_filter(engine::MouseFilter::IGNORE);
    _name = add_line(*lines, "Name", 18, UI::TEXT, 4);
    _type = add_line(*lines, "Type", 13, UI::TEXT_MUTED, 3);
    _body = add_line(*lines, "Body", 14, STAT_COLOR, 3);
    hide();
}

void ItemTooltip::show_item(const Item& item, engine::Control* anchor, bool place_left,
                            const std::string& action) {
    _name->set_text(item.name);
    _name->set_font_color(Items::rarity_color(item));
    _type->set_text(Items::type_name(item));

    // Only gear carries stat lines; the other kinds are described.
    std::string body = Items::is_equipment(item) ? join_lines(item.stats) : item.description;
    if (!action.empty()) {
        if (!body.empty()) body += '\n';
        body += action;
    }
    _body->set_text(body);
    _body->set_visible(!body.empty());

    _anchor = anchor;
    _place_left = place_left;
    show();
    set_size({0, 0});
    // The size is known only once the wrapped lines are laid out: place at the end of the frame.
    call_deferred([this] { _place(); });
}

void ItemTooltip::hide_item() {
    hide();
    _anchor.reset();
}

void ItemTooltip::_place() {
    engine::Control* anchor = _anchor.get();
    if (!is_visible() || !anchor) return;

    set_size({0, 0});
    // Wrapped labels measure their height after their width is set: a few passes settle it.
    engine::Control* top = top_level_control();
    for (int pass = 0; pass < 4 && top->is_layout_dirty(); ++pass) engine::Gui::layout_tree(*top);

    const engine::Rect2 at = anchor->screen_rect();
    const Vec2 screen = engine::ui_viewport_size();
    const Vec2 sz = size();
    float x = _place_left ? at.position.x - sz.x - GAP : at.end().x + GAP;
    // Only a tooltip asked on the right flips; one asked on the left stays there.
    if (!_place_left && x + sz.x > screen.x - GAP) x = at.position.x - sz.x - GAP;
    x = std::clamp(x, GAP, std::max(GAP, screen.x - sz.x - GAP));
    const float y = std::clamp(at.position.y, GAP, std::max(GAP, screen.y - sz.y - GAP));

    Vec2 origin;
    if (const engine::Control* parent = parent_control()) origin = parent->screen_rect().position;
    set_position(Vec2{x, y} - origin);
}

}  // namespace game
