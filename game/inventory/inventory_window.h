#pragma once
// The bag window of the play scene: the 20 bag slots over Session's bag itself, the purse chips,
// the item tooltip and the right-click menu. It sends nothing: presses become signals that the
// play scene (use, discard) and the Character window (equip) act on. Every signal names the
// item as well as its place, by its uid, so a listener can check right before sending that the
// bag still holds that item there (`holds`).
//
// It also keeps the bag's request gate: every window that sends a bag-changing request takes a
// ticket from `bag_gate` first.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/popup_menu.h"
#include "game/inventory/bag_gate.h"
#include "game/inventory/item_slot.h"
#include "game/items/item.h"

namespace game {

class GameOverlayWindow;
class ItemTooltip;

class InventoryWindow : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 25;
    static constexpr int COLUMNS = 5;
    static constexpr int ROWS = 4;
    static constexpr int CAPACITY = COLUMNS * ROWS;
    static constexpr float SLOT_SIZE = 58;

    enum MenuAction { EQUIP = 0, DISCARD = 1 };

    InventoryWindow();
    ~InventoryWindow() override;

    bool is_open = false;
    // Session's mirrors themselves, never copies.
    std::vector<Item>& items;
    std::map<std::string, int64_t>& currency;
    BagGate bag_gate;

    // Bag index and the uid of the item there when it was picked.
    engine::Signal<> opened;
    engine::Signal<> closed;
    engine::Signal<int, const std::string&> item_activated;
    engine::Signal<int, const std::string&> equip_requested;
    engine::Signal<int, const std::string&> discard_requested;

    void toggle();
    void open();
    void close();
    bool is_full() const;
    // For the debug give-item tool only: straight into the bag mirror, nothing sent.
    bool add_item(const Item& item);
    int64_t currency_amount(const std::string& id) const;
    // Whether the bag holds the item `uid` at `index`; never for an item without a uid.
    bool holds(int index, const std::string& uid) const;

    // For tests and the render harness.
    int selected() const { return _selected; }
    void select(int index);
    const std::array<ItemSlot*, CAPACITY>& slots() const { return _slots; }
    engine::Label* count_label() const { return _count; }
    engine::Label* chip_amount(size_t currency_index) const { return _amounts.at(currency_index); }
    engine::PopupMenu* menu() const { return _menu; }
    ItemTooltip* tooltip() const { return _tooltip; }
    GameOverlayWindow* window() const { return _window; }
    int menu_index() const { return _menu_index; }
    void open_menu(int index, engine::Vec2 at);
    void choose(MenuAction action);

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void _build();
    void _refresh();
    void _on_inventory_changed();
    void _input_hook(engine::InputEvent& event);

    GameOverlayWindow* _window = nullptr;
    engine::Label* _count = nullptr;
    std::array<ItemSlot*, CAPACITY> _slots{};
    std::vector<engine::Label*> _amounts;
    std::vector<CoinMark*> _coins;
    ItemTooltip* _tooltip = nullptr;
    engine::PopupMenu* _menu = nullptr;
    int _selected = -1;
    int _menu_index = -1;
    std::string _menu_uid;
    bool _setting_focus = false;
    bool _connected = false;
    engine::Connection _hook;
};

}  // namespace game
