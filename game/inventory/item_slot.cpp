/*
 * Draws item slots and coins, and turns presses on a slot into signals. A slot knows nothing of
 * the bag: its owner sets the item and the selected flag and then queues a redraw, while focus
 * changes queue one by themselves.
 */
#include "game/inventory/item_slot.h"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/input/actions.h"
#include "game/items/item_icons.h"
#include "game/items/items.h"
#include "game/ui/ui.h"

namespace game {

using engine::Color;
using engine::Rect2;
using engine::Vec2;

namespace {

Color darkened(Color c, float k) {
    return Color{c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a};
}
Color lightened(Color c, float k) {
    return Color{c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

}  // namespace

void draw_item_slot(engine::DrawList& list, Vec2 size, const std::optional<Item>& item, bool highlighted) {
    const Rect2 square{Vec2{}, size};
    list.rect(square, UI::SURFACE_SUNKEN);
    Color border = UI::BORDER;
    if (item) {
        const Color rarity = Items::rarity_color(*item);
        list.rect(Rect2{Vec2{2, 2}, size - Vec2{4, 4}}, rarity.with_alpha(0.08f));
        // The scale follows the width alone, so a slot twice as wide draws its icon twice as
        // large.
        Items::draw_icon(list, *item, size * 0.5f, size.x / Items::ICON_CELL);
        border = darkened(rarity, 0.35f);
    }
    // Comes after the rarity border so that the highlight wins on filled and empty slots alike.
    if (highlighted) border = UI::ACCENT;
    list.rect_outline(square, border, 2);
}

ItemSlot::ItemSlot(int slot_index, float side) : engine::Control("Slot"), index(slot_index) {
    set_custom_minimum_size({side, side});
    set_mouse_filter(engine::MouseFilter::STOP);
    set_focus_mode(engine::FocusMode::ALL);
    focus_entered.connect([this] { queue_redraw(); });
    focus_exited.connect([this] { queue_redraw(); });
}

void ItemSlot::_draw(engine::DrawList& list) {
    draw_item_slot(list, size(), item, selected || has_focus());
}

void ItemSlot::_gui_input(engine::InputEvent& event) {
    if (const auto* mb = event.as<engine::MouseButtonEvent>(); mb && mb->pressed) {
        if (mb->button == engine::MouseButton::RIGHT) {
            event.set_handled();
            // The event's position is local to the slot, while the listener places a menu on the
            // screen.
            context_requested.emit(global_transform().xform(mb->position));
            return;
        }
        if (mb->button == engine::MouseButton::LEFT) {
            event.set_handled();
            activated.emit();
            return;
        }
        // Other buttons stay unhandled, leaving them to whoever else wants them.
        return;
    }
    if (has_focus() && engine::is_action_pressed_event(event, engine::Action::ACCEPT, false)) {
        event.set_handled();
        activated.emit();
    }
}

CoinMark::CoinMark() : engine::Control("Coin") {
    set_custom_minimum_size({16, 16});
    set_mouse_filter(engine::MouseFilter::IGNORE);
}

void CoinMark::_draw(engine::DrawList& list) {
    const Vec2 c = size() * 0.5f;
    list.circle(c, 7, darkened(tint, 0.45f));
    list.circle(c + Vec2{-0.4f, -0.4f}, 5.6f, tint);
    list.circle(c + Vec2{-1.7f, -1.7f}, 1.8f, lightened(tint, 0.4f));
    // With y down, angles from 0.4 to about 2.94 run along the lower half, giving the coin a
    // shaded inner rim.
    list.arc(c, 4, 0.4f, std::numbers::pi_v<float> - 0.2f, 8, darkened(tint, 0.25f), 1);
}

}  // namespace game
