/*
 * Shows the hero's worn gear, numbers and bonuses, and sends the requests that change the gear.
 * The constructor builds the widgets once and leaves them hidden; bind then supplies the stats and
 * the bag. _refresh copies the session's equipped map into the slots and derives the bonus lines
 * and tooltip from it, so gear flows one way, from session to widgets. equip_from_bag and unequip
 * send a request and leave the slots alone: those change when the session emits inventory_changed.
 * _busy and a ticket from the bag gate are held from the sending until the reply.
 */
#include "game/character/character_window.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/log.h"
#include "engine/input/actions.h"
#include "engine/input/input.h"
#include "engine/render/animation_player.h"
#include "engine/render/camera3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/model.h"
#include "engine/render/primitives.h"
#include "engine/render/standard_material.h"
#include "engine/text/font.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"
#include "game/api/economy.h"
#include "game/assets/model_library.h"
#include "game/generated/content.h"
#include "game/inventory/inventory_window.h"
#include "game/inventory/item_slot.h"
#include "game/items/items.h"
#include "game/player/player_stats.h"
#include "game/session.h"
#include "game/ui/game_overlay_window.h"
#include "game/ui/item_tooltip.h"
#include "game/ui/ui.h"
#include "game/world/meshes.h"

namespace game {

using engine::Color;
using engine::MouseFilter;
using engine::SizeFlags::SHRINK_CENTER;

namespace {

constexpr Color LIFE_COLOR{0.95f, 0.4f, 0.34f};
constexpr Color MANA_COLOR{0.45f, 0.65f, 1.0f};
constexpr const char* NO_BONUSES = "No gear bonuses yet.";
constexpr const char* BUSY_TEXT = "Wait for the bag to settle";

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

// Merges the bounds of the meshes under `node` into `box`, in the space `to_root` leads to. The
// transform grows by one step per Node3D on the way down; another kind of node passes its parent's
// on unchanged. `box` stays empty when no mesh with bounds is found.
void gather(const engine::Node* node, const engine::Transform3D& to_root, std::optional<engine::AABB>& box) {
    const auto* n3 = dynamic_cast<const engine::Node3D*>(node);
    const engine::Transform3D here = n3 ? to_root * n3->transform() : to_root;
    if (const auto* mi = dynamic_cast<const engine::MeshInstance3D*>(node); mi && mi->mesh()) {
        if (auto own = mi->local_aabb()) engine::merge_into(box, own->transformed(here));
    }
    for (size_t i = 0; i < node->child_count(); ++i) gather(node->child(i), here, box);
}

}  // namespace

// ---- GearSlot ----

GearSlot::GearSlot(std::string slot_id, float side) : engine::Control("GearSlot"), slot(std::move(slot_id)) {
    set_custom_minimum_size({side, side});
    set_mouse_filter(MouseFilter::STOP);
    set_focus_mode(engine::FocusMode::ALL);
    focus_entered.connect([this] { queue_redraw(); });
    focus_exited.connect([this] { queue_redraw(); });
}

void GearSlot::_draw(engine::DrawList& list) {
    draw_item_slot(list, size(), item, selected || has_focus());
}

void GearSlot::_gui_input(engine::InputEvent& event) {
    if (const auto* mb = event.as<engine::MouseButtonEvent>(); mb && mb->pressed) {
        if (mb->button == engine::MouseButton::LEFT || mb->button == engine::MouseButton::RIGHT) {
            event.set_handled();
            activated.emit();
        }
        return;
    }
    if (has_focus() && engine::is_action_pressed_event(event, engine::Action::ACCEPT, false)) {
        event.set_handled();
        activated.emit();
    }
}

// ---- CharacterWindow ----

CharacterWindow::Requests CharacterWindow::backend_requests() {
    return Requests{[](engine::Node* owner, int64_t index, Client::Done done) {
                        Economy::equip(owner, index, std::move(done));
                    },
                    [](engine::Node* owner, const std::string& slot, Client::Done done) {
                        Economy::unequip(owner, slot, std::move(done));
                    }};
}

// equipped is a reference to the session's own map, so each refresh reads the gear as it stands
// there. _build runs while is_open is still false, so the preview starts with its continuous
// rendering off.
CharacterWindow::CharacterWindow() : engine::CanvasLayer("Character", LAYER), equipped(session().equipped) {
    _build();
    hide();
}

CharacterWindow::~CharacterWindow() {
    _hook.disconnect();
}

void CharacterWindow::_build() {
    auto* root = emplace_child<engine::Control>("Root");
    root->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    root->set_mouse_filter(MouseFilter::IGNORE);

    _window = root->emplace_child<GameOverlayWindow>("Character", 8);
    _window->set_anchors_preset(engine::LayoutPreset::CENTER_LEFT);
    _window->set_h_grow_direction(engine::GrowDirection::END);
    _window->set_v_grow_direction(engine::GrowDirection::BOTH);
    _window->set_offsets(24, -24, 24, -24);
    _window->closed.connect([this] { close(); });
    engine::VBoxContainer* column = _window->column;

    auto* bar = column->emplace_child<engine::HBoxContainer>("Tabs");
    bar->set_separation(6);
    bar->set_h_size_flags(SHRINK_CENTER);
    for (const char* title : {TAB_GEAR, TAB_EQUIPMENT}) {
        auto* button = bar->emplace_child<engine::Button>(title);
        button->set_custom_minimum_size({120, 0});
        button->add_font_size_override("font_size", 16);
        const std::string key = title;
        button->pressed.connect([this, key] { show_tab(key); });
        _tabs[key].button = button;
    }

    std::vector<const Content::Slot*> gear, tools;
    for (const Content::Slot& s : Content::SLOTS) (s.tool ? tools : gear).push_back(&s);

    auto make_slot = [this](engine::Control& parent, const Content::Slot& s) {
        auto* box = parent.emplace_child<engine::VBoxContainer>("SlotBox");
        box->set_separation(3);
        const std::string name = s.name.empty() ? Items::capitalize_id(s.id) : std::string(s.name);
        auto* caption = box->add_child(UI::label(name, 12, UI::TEXT_MUTED));
        caption->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
        auto* gs = box->emplace_child<GearSlot>(std::string(s.id), SLOT_SIZE);
        gs->set_h_size_flags(SHRINK_CENTER);
        const std::string id(s.id);
        gs->mouse_entered.connect([this, id] { hover(id); });
        gs->mouse_exited.connect([this, id] {
            // Moving from slot A to slot B may report B's entry before A's exit; the check keeps
            // that late exit from clearing B.
            if (_hovered == id) hover("");
        });
        gs->focus_entered.connect([this, id] {
            // open() sets the flag while it grabs focus, so the tooltip does not pop up by itself
            // when the window opens.
            if (!_setting_focus) hover(id);
        });
        gs->activated.connect([this, id] { unequip(id); });
        _slots.emplace_back(id, gs);
    };

    // Gear page: slot columns on both sides of the preview, taking the gear slots in turn.
    auto* gear_page = column->emplace_child<engine::HBoxContainer>("GearPage");
    gear_page->set_separation(10);
    gear_page->set_h_size_flags(SHRINK_CENTER);
    auto* left = gear_page->emplace_child<engine::VBoxContainer>("Left");
    // The box lays out its children in the order they are added, so the preview is built between
    // the two columns.
    _build_preview(*gear_page);
    auto* right = gear_page->emplace_child<engine::VBoxContainer>("Right");
    for (auto* side : {left, right}) {
        side->set_separation(14);
        side->set_alignment(engine::BoxAlignment::CENTER);
        side->set_custom_minimum_size({SLOT_SIZE + 8, 0});
    }
    for (size_t i = 0; i < gear.size(); ++i) make_slot(i % 2 == 0 ? *left : *right, *gear[i]);
    _tabs[TAB_GEAR].page = gear_page;

    auto* tool_page = column->emplace_child<engine::CenterContainer>("EquipmentPage");
    tool_page->set_custom_minimum_size({0, PREVIEW_H + 2});
    if (tools.empty()) {
        tool_page->add_child(UI::label("Nothing to equip here yet.", 13, UI::TEXT_FAINT));
    } else {
        auto* row = tool_page->emplace_child<engine::HBoxContainer>("Tools");
        row->set_separation(14);
        for (const Content::Slot* s : tools) make_slot(*row, *s);
    }
    _tabs[TAB_EQUIPMENT].page = tool_page;

    // The numbers.
    auto* stats = column->emplace_child<engine::PanelContainer>("Stats");
    stats->add_style_override("panel", UI::box(UI::SURFACE_SUNKEN, UI::BORDER, 1, 6, 12, 8));
    auto* stats_column = stats->emplace_child<engine::VBoxContainer>("Column");
    stats_column->set_separation(4);
    _name = stats_column->add_child(UI::label("", 17, UI::TEXT, 4));
    auto* grid = stats_column->emplace_child<engine::GridContainer>("Numbers");
    grid->set_columns(4);
    grid->set_h_separation(12);
    grid->set_v_separation(2);
    // Adds a caption and its value as two neighbouring cells. With four columns a row takes two
    // pairs: Level and Experience first, Life and Mana below.
    auto pair = [grid](const char* title, Color color) {
        grid->add_child(UI::label(title, 14, UI::TEXT_MUTED));
        auto* value = grid->add_child(UI::label("", 14, color));
        value->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
        value->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
        return value;
    };
    _level = pair("Level", UI::ACCENT);
    _xp = pair("Experience", UI::TEXT);
    _life = pair("Life", LIFE_COLOR);
    _mana = pair("Mana", MANA_COLOR);
    stats_column->add_child(UI::label("From gear", 12, UI::TEXT_MUTED));

    // Bonus cells of one fixed size, so the grid never changes size with the gear.
    std::vector<std::string> samples{NO_BONUSES};
    for (const Content::Slot& s : Content::SLOTS) {
        for (const Content::StatTemplate& t : s.stats) {
            // Measures each line with 999 as its amount and, for armour, with the suffix bonuses()
            // adds above the cap. A longer suffix there has to be added here too, or it may be cut
            // off.
            std::string text = Items::stat_text(t.id, BONUS_SAMPLE_AMOUNT);
            if (t.id == Content::STAT_ARMOUR)
                text += engine::strformat(" (max %d%%)", static_cast<int>(PlayerStats::ARMOUR_CAP));
            samples.push_back(std::move(text));
        }
    }
    engine::Vec2 cell{160, 20};
    if (auto font = engine::default_font()) {
        float widest = 0;
        // Sample 0 is the "no bonuses" text, which _refresh shows at size 13, so it is measured at
        // that size.
        for (size_t i = 0; i < samples.size(); ++i)
            widest = std::max(widest, font->string_width(samples[i], i == 0 ? 13 : BONUS_FONT));
        // The outline sticks out on both sides: a widest line of 150.2 gives 151 + 2 * 3 = 157.
        cell = {std::ceil(widest) + 2 * BONUS_OUTLINE,
                std::ceil(font->line_height(BONUS_FONT)) + 2 * BONUS_OUTLINE};
    }
    auto* bonus_grid = stats_column->emplace_child<engine::GridContainer>("Bonuses");
    bonus_grid->set_columns(BONUS_COLUMNS);
    bonus_grid->set_h_separation(16);
    bonus_grid->set_v_separation(2);
    // One label per slot and stat, leaving out sample 0; three slots with two stats each give six.
    // bonuses() lists a stat id once, so its lines cannot outnumber the labels. The minimum of one
    // keeps a place for the "no bonuses" text.
    const size_t label_count = std::max<size_t>(1, samples.size() - 1);
    for (size_t i = 0; i < label_count; ++i) {
        auto* l = bonus_grid->add_child(UI::label("", BONUS_FONT, BONUS_COLOR, BONUS_OUTLINE));
        l->set_text_overrun(engine::TextOverrun::ELLIPSIS);
        l->set_custom_minimum_size(cell);
        _bonus_labels.push_back(l);
    }

    auto* hint = column->add_child(UI::hint("Click worn gear to unequip  \u00b7  C or Esc to close", 13));
    hint->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);

    _tooltip = root->emplace_child<ItemTooltip>();
    // Comes last: it needs both pages, their buttons and _view to exist.
    show_tab(TAB_GEAR);
}

void CharacterWindow::_build_preview(engine::Control& parent) {
    auto* frame = parent.emplace_child<engine::PanelContainer>("Preview");
    frame->add_style_override("panel", UI::box(UI::SURFACE_SUNKEN, UI::BORDER, 1, 4, 1, 1));
    frame->set_mouse_filter(MouseFilter::IGNORE);
    frame->set_v_size_flags(SHRINK_CENTER);
    // The backdrop behind the model.
    auto* backdrop = frame->emplace_child<engine::ColorRect>(Color{0.09f, 0.08f, 0.11f, 1}, "Backdrop");
    backdrop->set_mouse_filter(MouseFilter::IGNORE);
    backdrop->set_custom_minimum_size({PREVIEW_W, PREVIEW_H});

    _view = frame->emplace_child<engine::OffscreenView3D>("View", engine::Size2i{PREVIEW_W, PREVIEW_H});
    _view->set_antialias_samples(4);
    _picture = frame->emplace_child<engine::TextureRect>(_view->texture(), "Picture");
    _picture->set_mouse_filter(MouseFilter::IGNORE);
    _picture->set_custom_minimum_size({PREVIEW_W, PREVIEW_H});
    _picture->set_stretch_mode(engine::StretchMode::SCALE);

    engine::Environment& env = _view->environment();
    env.ambient_light_color = Color{0.62f, 0.64f, 0.72f};
    env.ambient_light_energy = 0.5f;
    engine::Node3D* world = _view->scene_root();
    auto* key = world->emplace_child<engine::DirectionalLight3D>("KeyLight");
    key->set_rotation({radians(-35), radians(30), 0});
    key->set_energy(1.1f);
    auto* rim = world->emplace_child<engine::DirectionalLight3D>("RimLight");
    rim->set_rotation({radians(-20), radians(200), 0});
    rim->set_color(Color{1.0f, 0.84f, 0.62f});
    rim->set_energy(0.7f);

    _pivot = world->emplace_child<engine::Node3D>("Pivot");
    ModelLibrary library;
    std::unique_ptr<engine::Node3D> model = library.instantiate(MODEL_PATH);
    if (auto* mi = dynamic_cast<engine::ModelInstance*>(model.get())) {
        if (engine::AnimationPlayer* player = mi->animation_player(); player && player->has_clip("Walking")) {
            // Holds the start of the clip as a still pose: playing selects the clip, seeking sets
            // the time, and the pause keeps it there while the pivot turns.
            player->play("Walking");
            player->seek(0);
            player->set_paused(true);
        }
    }
    std::optional<engine::AABB> box;
    // Measured from the model's children with an identity start, so the bounds are in the model's
    // own space. This must happen before the model is moved into the pivot, which leaves `model`
    // null.
    for (size_t i = 0; i < model->child_count(); ++i) gather(model->child(i), engine::Transform3D(), box);
    const engine::AABB bounds = box.value_or(engine::AABB({-0.5f, 0, -0.5f}, {1, 1.8f, 1}));
    _pivot->add_child(std::move(model));
    // The floor of 0.1 keeps the camera off the model's centre when the bounds are flat, as the
    // distance below grows with h.
    const float h = std::max(bounds.size.y, 0.1f);
    const float w = std::max(bounds.size.x, bounds.size.z);

    // A child of the scene root and not of the pivot, so it stays still while the model turns.
    auto* plinth = world->emplace_child<engine::MeshInstance3D>("Plinth");
    plinth->set_mesh(engine::primitives::cylinder(0.55f * w, 0.6f * w, 0.04f, 32));
    auto plinth_mat = engine::StandardMaterial::create(Color{0.16f, 0.15f, 0.18f});
    plinth_mat->roughness = 0.9f;
    plinth->set_material_override(plinth_mat);
    plinth->set_position({0, bounds.position.y - 0.02f, 0});

    const float middle = bounds.position.y + h / 2;
    engine::Camera3D* camera = _view->camera();
    camera->set_fov(30);
    // Half of the 30 degree field is 15 degrees, and the distance fits 0.62 of the height into it,
    // a little over the half that is needed. A height of 1.8 gives 1.116 / 0.268, about 4.17. A
    // change of the field of view needs the 15 changed with it.
    camera->set_position({0, middle + 0.08f * h, 0.62f * h / std::tan(radians(15))});
    camera->look_at({0, middle, 0});
}

// Keeps plain pointers that the window does not own, so both objects have to stay alive while it
// uses them. Without stats the numbers stay blank; without an inventory equip_from_bag does
// nothing and unequip runs without the bag gate. Each call with an inventory connects its signals
// again, so call it once.
void CharacterWindow::bind(PlayerStats* stats, InventoryWindow* inventory, std::function<bool()> trading) {
    _stats = stats;
    _inventory = inventory;
    _trading_fn = std::move(trading);
    if (_inventory) {
        _inventory->item_activated.connect(life(),
                                           [this](int i, const std::string& uid) { equip_from_bag(i, uid); });
        _inventory->equip_requested.connect(
            life(), [this](int i, const std::string& uid) { equip_from_bag(i, uid); });
    }
    _refresh();
}

void CharacterWindow::_enter_tree() {
    engine::CanvasLayer::_enter_tree();
    // The hook lasts for one stay in the tree; dropping an old one first means a press cannot
    // reach _input_hook twice.
    _hook.disconnect();
    _hook = engine::input().dispatcher().add_hook(life(), [this](engine::InputEvent& e) { _input_hook(e); });
    // The session's signal is connected once and kept across later exits from the tree, so coming
    // back does not double the refresh.
    if (!_connected) {
        _connected = true;
        session().inventory_changed.connect(life(), [this] {
            _refresh();
            equipment_changed.emit();
        });
    }
}

void CharacterWindow::_exit_tree() {
    _hook.disconnect();
    engine::CanvasLayer::_exit_tree();
}

void CharacterWindow::_input_hook(engine::InputEvent& event) {
    // A closed window lets Cancel through to others; an open one marks it handled before closing.
    if (!is_open || !can_process()) return;
    if (engine::is_action_pressed_event(event, engine::Action::CANCEL, false)) {
        event.set_handled();
        close();
    }
}

void CharacterWindow::_process(double delta) {
    if (!is_open) return;
    // SPIN_SPEED is in radians per second: 0.5 makes a full turn in about 12.6 seconds, whatever
    // the frame rate.
    _pivot->set_rotation_y(_pivot->rotation().y + static_cast<float>(SPIN_SPEED * delta));
    refresh_vitals();
}

GearSlot* CharacterWindow::slot(const std::string& id) const {
    for (const auto& [key, gs] : _slots)
        if (key == id) return gs;
    return nullptr;
}

engine::Button* CharacterWindow::tab_button(const std::string& tab) const {
    auto it = _tabs.find(tab);
    return it == _tabs.end() ? nullptr : it->second.button;
}

void CharacterWindow::show_tab(const std::string& tab) {
    // An unknown name stops here; past this point _tabs[tab] would create an entry with null
    // pointers.
    if (!_tabs.count(tab)) return;
    _tab = tab;
    for (auto& [key, t] : _tabs) {
        t.page->set_visible(key == tab);
        UI::style_button(*t.button, key == tab);
    }
    _update_preview_rendering();
    if (!_hovered.empty()) {
        GearSlot* gs = slot(_hovered);
        if (!gs || !_tabs[tab].page->is_ancestor_of(gs)) hover("");
    }
}

void CharacterWindow::_update_preview_rendering() {
    // Has to run after each change of is_open or _tab, since both decide the result; the preview
    // renders continuously just while its tab is open to view.
    _view->set_continuous(is_open && _tab == TAB_GEAR);
}

void CharacterWindow::hover(const std::string& id) {
    _hovered = id;
    _refresh();
}

void CharacterWindow::refresh_vitals() {
    if (!_stats) return;
    _level->set_text(std::to_string(_stats->level));
    _xp->set_text(engine::strformat("%lld / %lld", static_cast<long long>(_stats->xp),
                                    static_cast<long long>(_stats->xp_goal())));
    // Life is rounded up and mana down: 0.3 life reads 1, so a living hero does not show 0, and
    // 9.8 mana reads 9, so a cost of 10 does not look payable.
    _life->set_text(engine::strformat("%lld / %lld", static_cast<long long>(std::ceil(_stats->health)),
                                      static_cast<long long>(std::llround(_stats->max_health))));
    _mana->set_text(engine::strformat("%lld / %lld", static_cast<long long>(std::floor(_stats->mana)),
                                      static_cast<long long>(std::llround(_stats->max_mana))));
}

void CharacterWindow::_refresh() {
    for (auto& [id, gs] : _slots) {
        auto it = equipped.find(id);
        if (it != equipped.end()) {
            gs->item = it->second;
        } else {
            gs->item.reset();
        }
        gs->selected = id == _hovered;
        gs->queue_redraw();
    }
    _name->set_text(session().username.empty() ? "Wanderer" : session().username);
    refresh_vitals();
    const std::vector<std::string> lines = bonuses();
    for (size_t i = 0; i < _bonus_labels.size(); ++i) {
        engine::Label* l = _bonus_labels[i];
        if (lines.empty()) {
            l->set_text(i == 0 ? NO_BONUSES : "");
            l->set_font_size(13);
            l->set_font_color(UI::TEXT_FAINT);
        } else {
            l->set_text(i < lines.size() ? lines[i] : "");
            l->set_font_size(BONUS_FONT);
            l->set_font_color(BONUS_COLOR);
        }
    }
    // Looked up after the loop above, so the tooltip sees the current item; when the gear under a
    // resting pointer is taken off, it disappears.
    GearSlot* gs = _hovered.empty() ? nullptr : slot(_hovered);
    if (gs && is_open && gs->item) {
        _tooltip->show_item(*gs->item, gs, false, "Click to unequip");
    } else {
        _tooltip->hide_item();
    }
}

// The sums come from Items::stat_totals; the walk over the slot table gives the lines a fixed
// order, and `seen` lists a stat shared by several slots once. A stat absent from the totals has
// no line.
std::vector<std::string> CharacterWindow::bonuses() const {
    const std::map<std::string, int64_t> totals = Items::stat_totals(equipped);
    std::vector<std::string> lines;
    std::vector<std::string_view> seen;
    for (const Content::Slot& s : Content::SLOTS) {
        for (const Content::StatTemplate& t : s.stats) {
            if (std::find(seen.begin(), seen.end(), t.id) != seen.end()) continue;
            seen.push_back(t.id);
            auto it = totals.find(std::string(t.id));
            if (it == totals.end()) continue;
            std::string line = Items::stat_text(t.id, it->second);
            if (t.id == Content::STAT_ARMOUR && static_cast<double>(it->second) > PlayerStats::ARMOUR_CAP)
                line += engine::strformat(" (max %d%%)", static_cast<int>(PlayerStats::ARMOUR_CAP));
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

bool CharacterWindow::_trading() const {
    return _trading_fn && _trading_fn();
}

void CharacterWindow::equip_from_bag(int index, const std::string& uid) {
    // A second request, an unbound bag or an open trade ends here without a message; a refusal by
    // the bag gate below is shown.
    if (_busy || !_inventory || _trading()) return;
    // The bag must still hold that very item there; otherwise the window shows the bag as it is.
    if (!_inventory->holds(index, uid)) return;
    const Item& item = _inventory->items[static_cast<size_t>(index)];
    if (!Items::is_equipment(item) || !Content::find_slot(item.slot)) return;
    BagGate::Ticket ticket = _inventory->bag_gate.try_exclusive();
    if (!ticket) {
        popup_item.emit(BUSY_TEXT, UI::WARNING);
        return;
    }
    if (!requests.equip) return;
    // Set before the call, since a replaced request may answer at once; set afterwards, the flag
    // would stay true.
    _busy = true;
    // The callback may be copied, so its copies share one ticket through the pointer; the reply
    // gives it back.
    auto hold = std::make_shared<BagGate::Ticket>(std::move(ticket));
    requests.equip(this, index, [this, hold](int code, const Client::Json&) {
        // Gate and flag are freed whatever the reply code, and before the popup goes out, so a
        // listener finds the window ready for another request.
        hold->reset();
        _busy = false;
        if (code == 422) popup_item.emit("Inventory full", UI::DANGER);
    });
}

// Names a slot and no bag index, but the item needs room in the bag, so the gate is taken here as
// well when an inventory is bound.
void CharacterWindow::unequip(const std::string& slot_id) {
    if (_busy || _trading()) return;
    if (!equipped.count(slot_id)) return;
    BagGate::Ticket ticket;
    if (_inventory) {
        ticket = _inventory->bag_gate.try_exclusive();
        if (!ticket) {
            popup_item.emit(BUSY_TEXT, UI::WARNING);
            return;
        }
    }
    if (!requests.unequip) return;
    _busy = true;
    auto hold = std::make_shared<BagGate::Ticket>(std::move(ticket));
    requests.unequip(this, slot_id, [this, hold](int code, const Client::Json&) {
        hold->reset();
        _busy = false;
        if (code == 422) popup_item.emit("Inventory full", UI::DANGER);
    });
}

void CharacterWindow::toggle() {
    if (is_open) {
        close();
    } else {
        open();
    }
}

void CharacterWindow::open() {
    if (is_open) return;
    // Set before the two calls below, which both read it: otherwise the preview would stay still
    // and the tooltip hidden.
    is_open = true;
    show();
    _update_preview_rendering();
    _refresh();
    // With a gamepad connected, the first slot of the shown tab takes the focus, so there is a
    // place to move from; without one the focus is left as it was.
    if (!engine::input().connected_gamepads().empty()) {
        for (auto& [id, gs] : _slots) {
            if (!_tabs[_tab].page->is_ancestor_of(gs)) continue;
            _setting_focus = true;
            gs->grab_focus();
            _setting_focus = false;
            break;
        }
    }
    opened.emit();
}

void CharacterWindow::close() {
    if (!is_open) return;
    is_open = false;
    hide();
    _update_preview_rendering();
    // Cleared directly and not through hover(), as a hidden window needs no refresh; open() runs
    // one, which also drops the old highlight.
    _hovered.clear();
    _tooltip->hide_item();
    engine::Gui& g = engine::gui();
    // Focus is given up if it lies inside this window, so keys do not go on reaching a hidden
    // slot; focus elsewhere is left alone.
    if (engine::Control* owner = g.focus_owner(); owner && is_ancestor_of(owner)) g.set_focus(nullptr);
    closed.emit();
}

}  // namespace game
