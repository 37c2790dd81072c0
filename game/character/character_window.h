#pragma once
// The character window of the play scene: worn gear round a turning preview of the hero (the
// "Gear" tab), the tool slots ("Equipment"), the character's numbers and the gear bonuses. It is
// the one sender of equip and unequip requests.
//
// One request at a time: `_busy` drops a second equip or unequip silently while one is in
// flight. Requests that name a bag index also take the bag gate of the Inventory window, so none
// is sent beside another window's bag request; such a refusal is shown.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/render/node3d.h"
#include "engine/render/offscreen_view.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/api/client.h"
#include "game/items/item.h"

namespace game {

class GameOverlayWindow;
class InventoryWindow;
class ItemTooltip;
class PlayerStats;

class GearSlot : public engine::Control {
public:
    explicit GearSlot(std::string slot_id, float side = 64);
    std::string slot;
    std::optional<Item> item;
    bool selected = false;
    engine::Signal<> activated;

protected:
    void _draw(engine::DrawList& list) override;
    void _gui_input(engine::InputEvent& event) override;
};

class CharacterWindow : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 31;
    static constexpr float SLOT_SIZE = 64;
    static constexpr int PREVIEW_W = 180;
    static constexpr int PREVIEW_H = 220;
    static constexpr double SPIN_SPEED = 0.5;
    static constexpr engine::Color BONUS_COLOR{0.62f, 0.78f, 1.0f};
    static constexpr int BONUS_COLUMNS = 2;
    static constexpr int BONUS_FONT = 14;
    static constexpr int BONUS_OUTLINE = 3;
    static constexpr int BONUS_SAMPLE_AMOUNT = 999;
    static constexpr const char* TAB_GEAR = "Gear";
    static constexpr const char* TAB_EQUIPMENT = "Equipment";
    static constexpr const char* MODEL_PATH = "models/main_character.glb";

    // The two requests; tests replace them. Both default to the backend's wrappers.
    struct Requests {
        std::function<void(engine::Node* owner, int64_t index, Client::Done done)> equip;
        std::function<void(engine::Node* owner, const std::string& slot, Client::Done done)> unequip;
    };
    static Requests backend_requests();

    CharacterWindow();
    ~CharacterWindow() override;

    bool is_open = false;
    std::map<std::string, Item>& equipped;  // Session's own
    Requests requests = backend_requests();

    engine::Signal<> opened;
    engine::Signal<> closed;
    engine::Signal<> equipment_changed;
    // Text and colour for the HUD's popups.
    engine::Signal<const std::string&, engine::Color> popup_item;

    // `trading` answers whether a trade is open in the town (none outside it).
    void bind(PlayerStats* stats, InventoryWindow* inventory, std::function<bool()> trading = nullptr);
    void toggle();
    void open();
    void close();
    // The bag item at `index`, which must still be the item `uid`.
    void equip_from_bag(int index, const std::string& uid);
    void unequip(const std::string& slot);
    std::vector<std::string> bonuses() const;
    void show_tab(const std::string& tab);

    // For tests and the render harness.
    bool busy() const { return _busy; }
    const std::string& tab() const { return _tab; }
    const std::string& hovered() const { return _hovered; }
    void hover(const std::string& slot);
    GearSlot* slot(const std::string& id) const;
    engine::Label* name_line() const { return _name; }
    engine::Label* level_value() const { return _level; }
    engine::Label* xp_value() const { return _xp; }
    engine::Label* life_value() const { return _life; }
    engine::Label* mana_value() const { return _mana; }
    const std::vector<engine::Label*>& bonus_labels() const { return _bonus_labels; }
    ItemTooltip* tooltip() const { return _tooltip; }
    engine::OffscreenView3D* preview() const { return _view; }
    engine::TextureRect* picture() const { return _picture; }
    engine::Node3D* pivot() const { return _pivot; }
    engine::Button* tab_button(const std::string& tab) const;
    void refresh_vitals();

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    void _build();
    void _build_preview(engine::Control& parent);
    void _refresh();
    void _update_preview_rendering();
    bool _trading() const;
    void _input_hook(engine::InputEvent& event);

    PlayerStats* _stats = nullptr;
    InventoryWindow* _inventory = nullptr;
    std::function<bool()> _trading_fn;
    bool _busy = false;
    std::string _tab = TAB_GEAR;
    std::string _hovered;
    bool _setting_focus = false;
    bool _connected = false;

    GameOverlayWindow* _window = nullptr;
    std::vector<std::pair<std::string, GearSlot*>> _slots;
    struct Tab {
        engine::Button* button = nullptr;
        engine::Control* page = nullptr;
    };
    std::map<std::string, Tab> _tabs;
    engine::Label* _name = nullptr;
    engine::Label* _level = nullptr;
    engine::Label* _xp = nullptr;
    engine::Label* _life = nullptr;
    engine::Label* _mana = nullptr;
    std::vector<engine::Label*> _bonus_labels;
    ItemTooltip* _tooltip = nullptr;
    engine::OffscreenView3D* _view = nullptr;
    engine::TextureRect* _picture = nullptr;
    engine::Node3D* _pivot = nullptr;
    engine::Connection _hook;
};

}  // namespace game
