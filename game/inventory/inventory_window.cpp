/*
 * Builds the bag window's controls once, then fills them from Session's bag and purse whenever
 * those or the selection change. Slot events arrive through lambdas that carry the slot's index:
 * hover and focus move the selection, while presses and menu choices leave as signals pairing an
 * index with a uid. _refresh is the one place that copies data into slots, labels and tooltip, so
 * a change of state has to be followed by a call to it.
 */
#include "game/inventory/inventory_window.h"

#include <memory>
#include <utility>

#include "engine/core/log.h"
#include "engine/input/actions.h"
#include "engine/input/input.h"
#include "engine/ui/gui.h"
#include "game/items/items.h"
#include "game/session.h"
#include "game/ui/game_overlay_window.h"
#include "game/ui/item_tooltip.h"
#include "game/ui/ui.h"

namespace game {

using engine::Color;
using engine::Side;

namespace {

Color darkened(Color c, float k) {
    return Color{c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a};
}

}  // namespace

// Both references are bound to Session's containers, so later reads see their current contents.
// _build has to run before _refresh, which writes through the slot and label pointers it fills in.
InventoryWindow::InventoryWindow()
    : engine::CanvasLayer("Inventory", LAYER), items(session().bag), currency(session().purse) {
    _build();
    hide();
    _refresh();
}

InventoryWindow::~InventoryWindow() {
    _hook.disconnect();
}

void InventoryWindow::_build() {
    auto* root = emplace_child<engine::Control>("Root");
    root->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    root->set_mouse_filter(engine::MouseFilter::IGNORE);

    _window = root->emplace_child<GameOverlayWindow>("Inventory");
    _window->set_anchors_preset(engine::LayoutPreset::CENTER_RIGHT);
    _window->set_h_grow_direction(engine::GrowDirection::BEGIN);
    _window->set_v_grow_direction(engine::GrowDirection::BOTH);
    // Left and right offsets are equal, as are top and bottom, so the anchored rectangle has no
    // size of its own. The window grows from that point, leftward and both up and down, 24 pixels
    // inside the right edge.
    _window->set_offsets(-24, -40, -24, -40);
    _window->closed.connect([this] { close(); });

    _count = _window->add_header(UI::label("", 15, UI::TEXT_MUTED, 4));
    _count->set_name("Count");

    auto* grid = _window->column->emplace_child<engine::GridContainer>("Grid");
    grid->set_columns(COLUMNS);
    grid->set_h_separation(6);
    grid->set_v_separation(6);
    for (int i = 0; i < CAPACITY; ++i) {
        auto* slot = grid->emplace_child<ItemSlot>(i, SLOT_SIZE);
        slot->set_name("Slot" + std::to_string(i));
        _slots[i] = slot;
        slot->mouse_entered.connect([this, i] { select(i); });
        // Clears only its own selection: if the pointer's entry into slot 4 is reported before its
        // exit from slot 3, the selection is already 4 and must stay.
        slot->mouse_exited.connect([this, i] {
            if (_selected == i) select(-1);
        });
        // open() focuses the first slot itself and raises the flag, so that this focus does not
        // count as picking the item.
        slot->focus_entered.connect([this, i] {
            if (!_setting_focus) select(i);
        });
        slot->activated.connect([this, i] {
            if (i < static_cast<int>(items.size())) item_activated.emit(i, items[i].uid);
        });
        slot->context_requested.connect([this, i](engine::Vec2 at) { open_menu(i, at); });
    }

    auto* purse = _window->column->emplace_child<engine::HBoxContainer>("Purse");
    purse->set_separation(6);
    // Chips are appended in the order of CURRENCIES; _refresh relies on that when it writes
    // amounts by the same index.
    for (const auto& cur : Items::CURRENCIES) {
        auto* chip = purse->emplace_child<engine::PanelContainer>("Chip");
        chip->add_style_override("panel", UI::box(UI::SURFACE_SUNKEN, UI::BORDER, 1, 4, 6, 3));
        chip->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
        chip->set_mouse_filter(engine::MouseFilter::IGNORE);
        auto* center = chip->emplace_child<engine::CenterContainer>("Center");
        center->set_mouse_filter(engine::MouseFilter::IGNORE);
        auto* row = center->emplace_child<engine::HBoxContainer>("Row");
        row->set_separation(6);
        row->set_mouse_filter(engine::MouseFilter::IGNORE);
        const Color tint = Items::currency_tint(cur.id);
        auto* coin = row->emplace_child<CoinMark>();
        coin->tint = tint;
        coin->set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
        _coins.push_back(coin);
        _amounts.push_back(row->add_child(UI::label("0", 15, tint, 3)));
    }

    _tooltip = root->emplace_child<ItemTooltip>();

    _menu = root->emplace_child<engine::PopupMenu>("Menu");
    auto& panel = _menu->panel();
    panel.add_style_override("panel", UI::box(UI::SURFACE_SUNKEN, UI::BORDER, 2, 6, 6, 6));
    panel.add_style_override("hover", UI::box(darkened(UI::ACCENT, 0.6f), UI::ACCENT, 1, 4, 6, 2));
    panel.add_font_size_override("font_size", 16);
    panel.add_color_override("font_color", UI::TEXT);
    panel.add_color_override("font_hover_color", UI::TEXT);
    panel.add_color_override("font_disabled_color", UI::TEXT_MUTED);
    _menu->add_item("Equip", EQUIP);
    _menu->add_item("Discard", DISCARD);
    _menu->id_pressed.connect([this](int id) { choose(static_cast<MenuAction>(id)); });
}

void InventoryWindow::_enter_tree() {
    engine::CanvasLayer::_enter_tree();
    _hook.disconnect();
    _hook = engine::input().dispatcher().add_hook(life(), [this](engine::InputEvent& e) { _input_hook(e); });
    // Unlike the hook, which is renewed on every entry, the Session subscriptions are made once
    // and stay through an exit from the tree.
    if (!_connected) {
        // Tracked by this window's life, so a late signal never reaches a freed window.
        _connected = true;
        session().purse_changed.connect(life(), [this] { _refresh(); });
        session().inventory_changed.connect(life(), [this] { _on_inventory_changed(); });
    }
}

void InventoryWindow::_exit_tree() {
    _hook.disconnect();
    engine::CanvasLayer::_exit_tree();
}

void InventoryWindow::_input_hook(engine::InputEvent& event) {
    if (!is_open || !can_process()) return;
    if (engine::is_action_pressed_event(event, engine::Action::CANCEL, false)) {
        event.set_handled();
        close();
    }
}

// Pulls a selection past the end back to the last item: with index 7 selected and 3 items left it
// becomes 2, and with an empty bag -1, meaning none.
void InventoryWindow::_on_inventory_changed() {
    if (_selected >= static_cast<int>(items.size())) _selected = static_cast<int>(items.size()) - 1;
    _refresh();
}

void InventoryWindow::select(int index) {
    _selected = index;
    _refresh();
}

void InventoryWindow::_refresh() {
    const int size = static_cast<int>(items.size());
    for (int i = 0; i < CAPACITY; ++i) {
        ItemSlot* slot = _slots[i];
        if (i < size) {
            slot->item = items[i];
        } else {
            slot->item.reset();
        }
        slot->selected = i == _selected;
        slot->queue_redraw();
    }
    _count->set_text(engine::strformat("%d / %d", size, CAPACITY));
    _count->set_font_color(is_full() ? UI::WARNING : UI::TEXT_MUTED);
    for (size_t c = 0; c < Items::CURRENCIES.size(); ++c)
        _amounts[c]->set_text(std::to_string(currency_amount(std::string(Items::CURRENCIES[c].id))));
    // select() takes any index it is given, so the range is tested here: hovering slot 12 of a bag
    // with 5 items selects it but shows no tooltip.
    if (is_open && _selected >= 0 && _selected < size) {
        const Item& item = items[_selected];
        _tooltip->show_item(item, _slots[_selected], true,
                            Items::is_usable(item) ? "Click to use" : "Right-click for options");
    } else {
        _tooltip->hide_item();
    }
}

void InventoryWindow::toggle() {
    if (is_open) {
        close();
    } else {
        open();
    }
}

void InventoryWindow::open() {
    if (is_open) return;
    // Set before _refresh, which shows a tooltip only while the window is open.
    is_open = true;
    show();
    _refresh();
    if (!engine::input().connected_gamepads().empty()) {
        _setting_focus = true;
        _slots[0]->grab_focus();
        _setting_focus = false;
    }
    opened.emit();
}

void InventoryWindow::close() {
    if (!is_open) return;
    // Cleared first, so that a nested call returns at once and the refresh inside select(-1) finds
    // the window closed and hides the tooltip.
    is_open = false;
    hide();
    _menu->close();
    _menu_index = -1;
    select(-1);
    engine::Gui& g = engine::gui();
    if (engine::Control* owner = g.focus_owner(); owner && is_ancestor_of(owner)) g.set_focus(nullptr);
    closed.emit();
}

bool InventoryWindow::is_full() const {
    // At least rather than exactly, since nothing here keeps Session's bag from outgrowing the
    // grid.
    return items.size() >= static_cast<size_t>(CAPACITY);
}

bool InventoryWindow::add_item(const Item& item) {
    if (Items::is_fungible(item)) {
        engine::log::error("Currency is credited by the server, not added to the inventory.");
        return false;
    }
    if (is_full()) return false;
    items.push_back(item);
    _refresh();
    return true;
}

// Uses find because currency refers to Session's own map: indexing would insert a zero entry there
// for an unknown id, even from this const method.
int64_t InventoryWindow::currency_amount(const std::string& id) const {
    auto it = currency.find(id);
    return it == currency.end() ? 0 : it->second;
}

bool InventoryWindow::holds(int index, const std::string& uid) const {
    if (uid.empty() || index < 0 || index >= static_cast<int>(items.size())) return false;
    return items[index].uid == uid;
}

// Remembers place and uid together, so that choose can tell when a different item has moved into
// that place. Equip stays listed but disabled for anything that is not equipment.
void InventoryWindow::open_menu(int index, engine::Vec2 at) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    _menu_index = index;
    _menu_uid = items[index].uid;
    _menu->set_item_disabled(_menu->item_index(EQUIP), !Items::is_equipment(items[index]));
    _menu->set_item_disabled(_menu->item_index(DISCARD), false);
    _menu->popup(at);
}

void InventoryWindow::choose(MenuAction action) {
    // The remembered pick is taken out and cleared before any signal goes out, so one opening
    // yields at most one request. Listeners receive this local uid, which outlasts any change they
    // make to the bag.
    const int index = _menu_index;
    const std::string uid = std::move(_menu_uid);
    _menu_index = -1;
    _menu_uid.clear();
    // The bag may have changed while the menu was open: act only on the item it was opened for.
    if (!holds(index, uid)) return;
    if (action == EQUIP) {
        if (Items::is_equipment(items[index])) equip_requested.emit(index, uid);
    } else {
        discard_requested.emit(index, uid);
    }
}

}  // namespace game
