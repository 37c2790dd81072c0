/*
 * Builds the in-game overlay (globes, skill slots, bars, minimap, messages, window menu) and keeps
 * it in step with the game. Entering the scene builds either the touch or the desktop layout once;
 * bind_skills() then fills in the skill slots. After that the game pushes values in through the
 * setters, while _process() fades the flashes and drives the shader parameters. Player requests
 * leave as signals, and the sticks are read through move_vector() and aim_vector(). Some controls
 * exist in one layout only, so the methods test those pointers before use.
 */
#include "game/hud/hud.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/clock.h"
#include "engine/core/tween.h"
#include "engine/ui/color_rect.h"
#include "game/dungeon/dungeon_map.h"
#include "game/settings.h"
#include "game/ui/ornate.h"
#include "game/ui/ui.h"

namespace game {

using engine::Control;
using engine::Label;
using engine::LayoutPreset;
using engine::MouseFilter;
using engine::Rect2;

namespace {

constexpr Color TEXT_NORMAL{0.97f, 0.94f, 0.9f};
constexpr Color TEXT_CRITICAL{1.0f, 0.62f, 0.5f};

// A control that lets the pointer through and draws nothing.
Control* plain(engine::Node* parent, const std::string& name) {
    auto* c = parent->emplace_child<Control>(name);
    c->set_mouse_filter(MouseFilter::IGNORE);
    return c;
}

// Places `c` by anchors and pixel offsets.
void place(Control* c, float al, float at, float ar, float ab, float l, float t, float r, float b) {
    // Anchors are fractions of the parent and offsets are pixels from them. The target plate's
    // 0.5, 0, 0.5, 0 with -180, 14, 180, 62 makes a box 360 wide and 48 high, centred and 14 below
    // the top edge.
    c->set_anchors(al, at, ar, ab);
    c->set_offsets(l, t, r, b);
}

// The label spans its whole parent and centres the text inside it, so callers position the parent.
// _framed() shifts the offsets afterwards to stack several labels in one globe.
Label* centred_label(engine::Node* parent, const std::string& text, int size, Color color, int outline) {
    auto* l = parent->add_child(UI::label(text, size, color, outline));
    l->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    l->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    l->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    return l;
}

std::shared_ptr<engine::StyleBoxFlat> plate_style(float radius = 4) {
    auto s = UI::box(Color{0.04f, 0.035f, 0.04f, 0.82f}, Color{0.55f, 0.42f, 0.2f}, 1, radius, 10, 4);
    s->set_shadow_size(8);
    s->set_shadow_color(Color{0, 0, 0, 0.45f});
    return s;
}

engine::PanelContainer* plate_panel(engine::Node* parent, const std::string& name, float radius = 4) {
    auto* p = parent->emplace_child<engine::PanelContainer>(name);
    p->set_panel_style(plate_style(radius));
    return p;
}

// Converting a float outside int's range is undefined, so the value is clamped first: 1e12 gives
// 2000000000. NaN and infinities give 0.
int rounded(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::round(std::clamp(v, -2e9f, 2e9f)));
}

// `fmt` must hold exactly three int conversions. Text beyond 95 characters is cut off.
std::string format3(const char* fmt, int a, int b, int c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// A square drawn with a shader program whose parameters the layer changes in place.
class ShaderView : public Control {
public:
    // The parameter object is shared with the HUD, not copied, so a later set() on the HUD's
    // pointer reaches this view without a call to it.
    ShaderView(std::string name, std::shared_ptr<engine::ShaderProgram> program,
               std::shared_ptr<engine::ShaderParams> params)
        : Control(std::move(name)), _program(std::move(program)), _params(std::move(params)) {
        set_mouse_filter(MouseFilter::IGNORE);
    }

protected:
    void _draw(engine::DrawList& l) override { l.shader_rect(_program, Rect2{Vec2{}, size()}, _params); }

private:
    std::shared_ptr<engine::ShaderProgram> _program;
    std::shared_ptr<engine::ShaderParams> _params;
};

// Takes every pointer event while shown; a press closes the menu.
class Catcher : public Control {
public:
    explicit Catcher(WindowMenu* menu) : Control("WindowMenuCatcher"), _menu(menu) {
        set_mouse_filter(MouseFilter::STOP);
    }

protected:
    void _gui_input(engine::InputEvent& e) override {
        // Marked handled before the kind of event is looked at, so moves, releases and other
        // buttons are swallowed too. Only a left press or a touch press goes on to close the menu.
        e.set_handled();
        const auto* m = e.as<engine::MouseButtonEvent>();
        const auto* t = e.as<engine::TouchEvent>();
        const bool press = (m && m->pressed && m->button == engine::MouseButton::LEFT) || (t && t->pressed);
        if (press && _menu) _menu->close();
    }

private:
    // A handle, tested before use, because the menu belongs to another part of the tree.
    engine::Handle<WindowMenu> _menu;
};

}  // namespace

// The parameter objects are made here, not in _build(), because set_resources() and _process()
// write to them without a null check and may run before the controls exist.
HUD::HUD() : engine::CanvasLayer("HUD", LAYER) {
    _life_params = std::make_shared<engine::ShaderParams>();
    _mana_params = std::make_shared<engine::ShaderParams>();
    _vignette_params = std::make_shared<engine::ShaderParams>();
    _vignette_params->set("intensity", 0.0f);
}

// Gives 34 for 33.1 and 1 for 0.2. The cap at 2e9 keeps the conversion within int's range.
int HUD::shown_life(float health) {
    // A living player never reads 0: life rounds up while above 0, as the Character window shows it.
    if (health > 0.0f && std::isfinite(health))
        return std::max(1, static_cast<int>(std::ceil(std::min(health, 2e9f))));
    // Reached by zero, negative and non-finite life: -0.4 and infinity both show 0.
    return rounded(health);
}

// Entering the tree again keeps the controls already built. The touch setting is read just this
// once, so changing it later doesn't switch the layout of an existing HUD.
void HUD::_enter_tree() {
    if (_built) return;
    _built = true;
    set_layer(LAYER);
    touch = settings().touch_ui;
    _build();
}

// ---- Building ----

void HUD::_build() {
    // Siblings with equal z are drawn in the order they are added, so the order below is the
    // stacking: the vignette lies at the bottom, and the banner covers the minimap and the death
    // band.
    _root = emplace_child<Control>("Root");
    _root->set_mouse_filter(MouseFilter::IGNORE);
    _root->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);

    auto* vignette = _root->emplace_child<ShaderView>("Vignette", engine::ShaderProgram::load("hud/vignette"),
                                                      _vignette_params);
    vignette->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);

    _bars = _root->emplace_child<EnemyBars>();
    _bars->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    _plate = _root->emplace_child<TargetPlate>();
    place(_plate, 0.5f, 0, 0.5f, 0, -180, 14, 180, 62);

    if (touch)
        _build_touch();
    else
        _build_desktop();

    _death = _root->emplace_child<engine::ColorRect>(Color{0.3f, 0.02f, 0.02f, 0.72f}, "DeathBand");
    _death->set_mouse_filter(MouseFilter::IGNORE);
    // A band 72 pixels high across the full width, centred vertically. It stays hidden until
    // set_dead(true).
    place(_death, 0, 0.5f, 1, 0.5f, 0, -36, 0, 36);
    centred_label(_death, "YOU DIED", 42, Color{0.9f, 0.16f, 0.12f}, 8);
    _death->set_visible(false);

    _minimap = _root->emplace_child<Minimap>();
    _place_minimap_corner();

    auto* counter = plate_panel(_root, "EnemyCounter");
    counter->set_mouse_filter(MouseFilter::IGNORE);
    _counter = counter;
    // Same width and right margin as the minimap in its corner, starting 6 pixels beneath it.
    // These numbers have to follow _place_minimap_corner().
    place(_counter, 1, 0, 1, 0, -16 - Minimap::SIZE, 14 + Minimap::SIZE + 6, -16,
          14 + Minimap::SIZE + 6 + 28);
    _counter_text = centred_label(_counter, "", 15, Color{0.94f, 0.9f, 0.8f}, 5);
    _counter->add_to_group(Minimap::CORNER_GROUP);
    _counter->set_visible(false);

    _banner = plain(_root, "MapClearedBanner");
    auto* band = _banner->emplace_child<engine::ColorRect>(Color{0.02f, 0.015f, 0.02f, 0.72f}, "Band");
    band->set_mouse_filter(MouseFilter::IGNORE);
    band->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    place(_banner, 0, 0.28f, 1, 0.28f, 0, -48, 0, 48);
    auto* lines = _banner->emplace_child<engine::VBoxContainer>();
    lines->set_mouse_filter(MouseFilter::IGNORE);
    lines->set_separation(2);
    lines->set_anchors_and_offsets_preset(LayoutPreset::CENTER);
    lines->set_alignment(engine::BoxAlignment::CENTER);
    auto* l1 = lines->add_child(UI::label("MAP CLEARED", 42, Color{1.0f, 0.88f, 0.42f}, 8));
    l1->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    auto* l2 = lines->add_child(UI::label("A portal has opened nearby", 18, Color{0.75f, 0.84f, 1.0f}, 5));
    l2->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    // show_map_cleared() scales the banner, and the pivot makes it grow and shrink about its
    // centre. The size comes from layout and changes with the window, so the pivot is recomputed
    // on every resize.
    _banner->resized.connect(life(), [this] { _banner->set_pivot_offset(_banner->size() * 0.5f); });
    _banner->set_visible(false);

    // The touch branch makes its own button row under the root and never reads this argument, so
    // null is fine there.
    _build_window_menu(touch ? nullptr : _root);
}

// Builds one globe under the root and returns its holder; the caller then positions it or moves it
// to another parent. It also stores the value and maximum labels that set_resources() writes to.
engine::Control* HUD::_framed(bool is_life, Vec2 globe_size) {
    // The frame is 1.42 times the globe, so a 100 pixel globe gets a 142 pixel holder. Both layout
    // builders repeat this factor when they reserve space, so the three places must agree.
    const Vec2 frame_size{std::round(globe_size.x * 1.42f), std::round(globe_size.y * 1.42f)};
    const float k = globe_size.y / GLOBE_SIZE.y;
    auto* holder = plain(_root, is_life ? "LifeGlobe" : "ManaGlobe");
    holder->set_custom_minimum_size(frame_size);
    holder->set_v_size_flags(engine::SizeFlags::SHRINK_END);
    const auto style = is_life ? GlobeFrame::Style::IRON : GlobeFrame::Style::GOLD;

    // Frame, globe and rim are added from back to front. The labels are children of the rim, which
    // puts them above the liquid.
    auto* frame = holder->emplace_child<GlobeFrame>();
    frame->style = style;
    frame->globe_radius = globe_size.x * 0.5f;
    frame->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);

    // A reference to the HUD's own pointer: the object filled here is the one set_resources() and
    // _process() keep changing.
    auto& params = is_life ? _life_params : _mana_params;
    params->set("liquid_top", is_life ? Color{0.98f, 0.32f, 0.18f} : Color{0.45f, 0.74f, 1.0f});
    params->set("liquid_bottom", is_life ? Color{0.72f, 0.08f, 0.05f} : Color{0.12f, 0.28f, 0.82f});
    params->set("glass", is_life ? Color{0.1f, 0.02f, 0.02f} : Color{0.02f, 0.04f, 0.1f});
    // The globe shows full until the first set_resources() call; a fill set before the build is
    // overwritten here.
    params->set("fill", 1.0f);
    params->set("pulse", 0.0f);
    params->set("rim", is_life ? Ornate::IRON_DEEP : Ornate::GOLD_DEEP);
    auto* globe =
        holder->emplace_child<ShaderView>("Globe", engine::ShaderProgram::load("hud/globe"), params);
    place(globe, 0.5f, 0.5f, 0.5f, 0.5f, -globe_size.x * 0.5f, -globe_size.y * 0.5f, globe_size.x * 0.5f,
          globe_size.y * 0.5f);

    auto* rim = holder->emplace_child<GlobeRim>();
    rim->style = style;
    rim->globe_radius = globe_size.x * 0.5f;
    rim->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);

    // Sizes and shifts are given for the desktop globe and scaled by k. With k = 0.6, size 32
    // becomes 19 after truncation, so it takes the thinner outline of 5, and a shift of -4 becomes
    // -2.4.
    auto text = [&](const std::string& s, int desk_size, float shift) {
        const int size = static_cast<int>(static_cast<float>(desk_size) * k);
        auto* l = centred_label(rim, s, size, TEXT_NORMAL, size > 20 ? 8 : 5);
        l->set_offsets(0, shift * k, 0, shift * k);
        return l;
    };
    Label* value = text("100", 32, -4);
    Label* max = text("/ 100", 13, 28);
    text(is_life ? "HEALTH" : "MANA", 11, -38);
    (is_life ? _life_value : _mana_value) = value;
    (is_life ? _life_max : _mana_max) = max;
    return holder;
}

void HUD::_build_desktop() {
    auto* row = _root->emplace_child<engine::HBoxContainer>();
    row->set_name("BottomRow");
    row->set_mouse_filter(MouseFilter::IGNORE);
    row->set_separation(0);
    // Spans the bottom edge with a 4 pixel margin and is exactly as high as a globe's frame.
    place(row, 0, 1, 1, 1, 4, -4 - std::round(GLOBE_SIZE.y * 1.42f), -4, -4);
    // Both gaps expand, so they share the spare width equally and keep the deck between the
    // globes. Neither shrinks below 18 pixels.
    auto gap = [&] {
        auto* g = plain(row, "Gap");
        g->set_custom_minimum_size({18, 0});
        g->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    };
    // _framed() attaches the globe to the root. remove_child() gives up that ownership so the row
    // can take the globe over as its next child.
    row->add_child(_root->remove_child(_framed(true, GLOBE_SIZE)));
    gap();
    auto* deck = row->emplace_child<SkillDeck>();
    deck->set_v_size_flags(engine::SizeFlags::SHRINK_END);
    auto* column = deck->emplace_child<engine::VBoxContainer>();
    column->set_mouse_filter(MouseFilter::IGNORE);
    column->set_separation(5);
    auto* slots_row = column->emplace_child<engine::HBoxContainer>();
    slots_row->set_mouse_filter(MouseFilter::IGNORE);
    slots_row->set_separation(7);
    slots_row->emplace_child<SidePanel>();
    auto* skill_row = slots_row->emplace_child<engine::HBoxContainer>();
    skill_row->set_name("SkillRow");
    skill_row->set_mouse_filter(MouseFilter::IGNORE);
    skill_row->set_separation(5);
    skill_row->set_alignment(engine::BoxAlignment::CENTER);
    skill_row->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    // Left empty here; bind_skills() adds the slots.
    _skill_row = skill_row;
    slots_row->emplace_child<SidePanel>();
    _xp = column->emplace_child<XpBar>();
    _xp->ornate = true;
    _xp->set_custom_minimum_size({0, 18});
    _level_text = centred_label(_xp, "Level 1    0 / 1", 12, TEXT_NORMAL, 5);
    gap();
    row->add_child(_root->remove_child(_framed(false, GLOBE_SIZE)));

    auto* tip = plate_panel(_root, "Tip", 6);
    tip->set_mouse_filter(MouseFilter::IGNORE);
    place(tip, 0.5f, 1, 0.5f, 1, -250, -160, 250, -110);
    _tip = tip;
    _tip_text = centred_label(tip, "", 15, TEXT_NORMAL, 5);
    _tip->set_visible(false);
}

void HUD::_build_touch() {
    const float frame = std::round(TOUCH_GLOBE_SIZE.x * 1.42f);
    Control* life_globe = _framed(true, TOUCH_GLOBE_SIZE);
    Control* mana = _framed(false, TOUCH_GLOBE_SIZE);
    // The two frames overlap by 10 pixels. With a frame of 142 the pair is 274 wide: life runs
    // from -137 to 5 and mana from -5 to 137 around the screen's centre.
    const float pair = 2 * frame - 10;
    place(life_globe, 0.5f, 1, 0.5f, 1, -pair * 0.5f, -10 - frame, -pair * 0.5f + frame, -10);
    place(mana, 0.5f, 1, 0.5f, 1, pair * 0.5f - frame, -10 - frame, pair * 0.5f, -10);

    auto* level = plate_panel(_root, "LevelPlate");
    level->set_mouse_filter(MouseFilter::IGNORE);
    place(level, 0.5f, 1, 0.5f, 1, -168, -199, 168, -173);
    _level_text = centred_label(level, "Level 1    0 / 1", 15, TEXT_NORMAL, 5);

    _xp = _root->emplace_child<XpBar>();
    place(_xp, 0, 1, 1, 1, 0, -9, 0, 0);

    _move_stick = _root->emplace_child<Touch::Stick>("MoveStick");
    _move_stick->floating = true;
    _move_stick->radius = STICK_RADIUS;
    // The stick's area is the left half of the screen below 40% of its height. It stops short of
    // the centre to leave room for the life globe, and 11 pixels above the bottom to clear the 9
    // pixel experience bar.
    place(_move_stick, 0, 0.4f, 0.5f, 1, 0, 0, -(TOUCH_GLOBE_SIZE.x + 24), -11);
    // The rest point is measured up from the bottom of the area, so it depends on the height and
    // is set again whenever the size changes.
    _move_stick->resized.connect(life(), [this] {
        _move_stick->set_rest({STICK_RADIUS + 52, _move_stick->size().y - STICK_RADIUS - 30});
    });

    _pad = plain(_root, "SkillPad");
    place(_pad, 1, 1, 1, 1, -360, -330, 0, 0);
    // In the pad's own coordinates: from its bottom right corner, in by AIM_INSET and then by one
    // radius. The 360 and 330 repeat the pad's size from the line above and must change with it.
    _aim_center = Vec2{360, 330} - AIM_INSET - Vec2{STICK_RADIUS, STICK_RADIUS};
    _aim_stick = _pad->emplace_child<Touch::Stick>("AimStick");
    _aim_stick->radius = STICK_RADIUS;
    _aim_stick->label = "FIRE";
    _aim_stick->tint = Color{0.95f, 0.82f, 0.5f};
    // The control reaches 1.35 radii from the centre on each side, so its box is larger than the
    // stick's circle. Resting at {half, half} puts the stick in the middle of that box.
    const float half = 1.35f * STICK_RADIUS;
    place(_aim_stick, 0, 0, 0, 0, _aim_center.x - half, _aim_center.y - half, _aim_center.x + half,
          _aim_center.y + half);
    _aim_stick->set_rest({half, half});
}

void HUD::_build_window_menu(engine::Control* desktop_parent) {
    auto owned = std::make_unique<WindowMenu>();
    owned->set_name("WindowMenu");
    owned->for_touch = touch;
    if (touch) {
        auto* buttons = _root->emplace_child<engine::HBoxContainer>();
        buttons->set_name("ButtonRow");
        buttons->set_mouse_filter(MouseFilter::IGNORE);
        buttons->set_separation(10);
        // Both side anchors and offsets are the same, so the row starts with no width and grows to
        // the left as buttons fill it. Its right end stays 14 pixels left of the minimap's corner
        // position.
        buttons->set_h_grow_direction(engine::GrowDirection::BEGIN);
        place(buttons, 1, 0, 1, 0, -(Minimap::SIZE + 30), 14, -(Minimap::SIZE + 30), 14 + 58);
        _menu = buttons->add_child(std::move(owned));
        // The pairs hold pointers to this HUD's signals. Each handler copies its pointer, which
        // stays valid after the loop, unlike a reference to the loop's temporary list.
        for (const auto& [text, sig] :
             {std::pair{"Chat", &chat_requested}, std::pair{"Pause", &pause_requested}}) {
            auto* b = buttons->emplace_child<Touch::TapButton>(text, text);
            b->set_custom_minimum_size({58, 58});
            b->tapped.connect(life(), [sig] { sig->emit(); });
        }
        _menu_holder = buttons;
    } else {
        _menu = desktop_parent->add_child(std::move(owned));
        place(_menu, 0, 0, 0, 0, 16, 14, 16 + 148, 14 + 36);
        _menu_holder = _menu;
    }
    auto* catcher = _root->add_child(std::make_unique<Catcher>(_menu));
    catcher->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    catcher->set_visible(false);
    _catcher = catcher;
    // The menu is closed before the request goes out, so it is already shut when a listener opens
    // its window. The other two entries keep the same order.
    _menu->inventory_pressed.connect(life(), [this] {
        _menu->close();
        inventory_requested.emit();
    });
    _menu->character_pressed.connect(life(), [this] {
        _menu->close();
        character_requested.emit();
    });
    _menu->party_pressed.connect(life(), [this] {
        _menu->close();
        party_requested.emit();
    });
    // Stacked by z: while open the catcher lies over every element and the menu's holder over it.
    _menu->toggled.connect(life(), [this](bool open) {
        _catcher->set_visible(open);
        _catcher->set_z_index(open ? 10 : 0);
        // On touch the holder is the whole button row, so Chat and Pause also stay above the
        // catcher and can be tapped while the menu is open.
        _menu_holder->set_z_index(open ? 11 : 0);
    });
}

void HUD::_place_minimap_corner() {
    place(_minimap, 1, 0, 1, 0, -16 - Minimap::SIZE, 14, -16, 14 + Minimap::SIZE);
}

// ---- Skills ----

void HUD::_clear_skill_controls() {
    // _skill_nodes lists every control made by a binding, including the potion gap, while `slots`
    // points at some of the same nodes. Both are emptied because their pointers dangle once the
    // nodes are freed.
    for (engine::Node* n : _skill_nodes)
        if (n->parent()) n->parent()->free_child(n);
    _skill_nodes.clear();
    slots.clear();
}

void HUD::bind_skills(const std::vector<SkillRecord>& defs) {
    assert(_built && "bind_skills comes after the HUD entered the scene");
    // The assert vanishes in builds with NDEBUG, so this check still stops a binding that comes
    // too early from using a row or pad that doesn't exist.
    if (!_built) return;
    // A second binding replaces the first set instead of adding another beside it.
    _clear_skill_controls();
    skill_defs = defs;
    if (touch) {
        _bind_touch_skills(defs);
        return;
    }
    for (size_t i = 0; i < defs.size(); ++i) {
        const SkillRecord& d = defs[i];
        if (d.glyph == "potion") {
            // Sets the potion apart from the skill before it. The gap goes into _skill_nodes but
            // not into `slots`, so slot indices still match the definitions.
            auto* g = plain(_skill_row, "PotionGap");
            g->set_custom_minimum_size({8, 0});
            _skill_nodes.push_back(g);
        }
        auto s = std::make_unique<SkillSlot>();
        s->slot_size = DESK_SLOT_SIZE;
        s->index = static_cast<int>(i);
        s->glyph = d.glyph;
        s->key_text = d.key;
        s->tint = d.tint;
        s->mana_cost = d.mana;
        SkillSlot* slot = _skill_row->add_child(std::move(s));
        slot->activated.connect(life(), [this](int index) { skill_requested.emit(index); });
        const int index = static_cast<int>(i);
        slot->mouse_entered.connect(life(), [this, index] { _show_tip(index); });
        slot->mouse_exited.connect(life(), [this] { _hide_tip(); });
        _skill_nodes.push_back(slot);
        slots.push_back(slot);
    }
}

void HUD::_bind_touch_skills(const std::vector<SkillRecord>& defs) {
    size_t ring = 0;
    for (size_t i = 0; i < defs.size(); ++i) {
        const SkillRecord& d = defs[i];
        if (d.glyph == "gun" || ring >= std::size(SKILL_ANGLES)) {
            // A null entry keeps `slots` parallel to the definitions. With gun, A and B the list
            // is null, A, B, so index 1 still means A; code that reads `slots` has to expect null.
            slots.push_back(nullptr);
            continue;
        }
        // Degrees to radians. Since y grows downwards, 180 lies left of the aim stick and -90
        // straight above it.
        const float a = SKILL_ANGLES[ring] * std::numbers::pi_v<float> / 180.0f;
        const Vec2 at = _aim_center + Vec2{std::cos(a), std::sin(a)} * SKILL_RING;
        auto s = std::make_unique<SkillSlot>();
        s->slot_size = TOUCH_SLOT_SIZE;
        s->touch = true;
        s->index = static_cast<int>(i);
        s->glyph = d.glyph;
        s->tint = d.tint;
        s->mana_cost = d.mana;
        SkillSlot* slot = _pad->add_child(std::move(s));
        const float h = TOUCH_SLOT_SIZE * 0.5f;
        place(slot, 0, 0, 0, 0, at.x - h, at.y - h, at.x + h, at.y + h);
        slot->activated.connect(life(), [this](int index) { skill_requested.emit(index); });
        _skill_nodes.push_back(slot);
        slots.push_back(slot);
        // Advances only when a slot was placed, so a skipped gun leaves no hole in the ring.
        ++ring;
    }
}

void HUD::_show_tip(int index) {
    // _tip exists only in the desktop layout. The index is checked against skill_defs, whose mana
    // value set_skill() keeps current, so the tip shows the latest cost.
    if (!_tip || index < 0 || index >= static_cast<int>(skill_defs.size())) return;
    const SkillRecord& d = skill_defs[static_cast<size_t>(index)];
    const std::string cost = d.mana > 0 ? std::to_string(d.mana) + " mana" : "no mana";
    // Built by concatenation: names and blurbs are data, never a format.
    _tip_text->set_text(d.name + "   [" + d.key + "]    " + cost + "\n" + d.blurb);
    _tip->set_visible(true);
}

void HUD::_hide_tip() {
    if (_tip) _tip->set_visible(false);
}

// ---- Feed ----

Vec2 HUD::move_vector() const {
    // Without a stick, as on desktop, the answer is the zero vector; aim_vector() does the same.
    return _move_stick ? _move_stick->value() : Vec2{};
}

Vec2 HUD::aim_vector() const {
    return _aim_stick ? _aim_stick->value() : Vec2{};
}

void HUD::set_resources(float health, float max_health, float mana, float max_mana) {
    auto ratio = [](float v, float max) {
        // Written as a negated comparison so that a NaN maximum also gives 0, along with zero and
        // negative ones.
        if (!(max > 0.0f)) return 0.0f;
        const float r = v / max;
        return std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 0.0f;
    };
    // Kept as a member because _process() derives the low-life pulse and the critical text colour
    // from it. 120 of 100 life clamps to 1 here, though the label still reads 120.
    health_ratio = ratio(health, max_health);
    _life_params->set("fill", health_ratio);
    _mana_params->set("fill", ratio(mana, max_mana));
    // _framed() sets these four labels and both layouts build both globes, so testing one pointer
    // covers them all.
    if (_life_value) {
        _life_value->set_text(std::to_string(shown_life(health)));
        _life_max->set_text("/ " + std::to_string(rounded(max_health)));
        _mana_value->set_text(std::to_string(rounded(mana)));
        _mana_max->set_text("/ " + std::to_string(rounded(max_mana)));
    }
}

void HUD::set_enemy_bars(std::vector<EnemyBar> bars, const target_info& target) {
    // The bars and the plate are created together in _build(), so this test covers both.
    if (!_bars) return;
    _bars->bars = std::move(bars);
    _bars->queue_redraw();
    _plate->show_target(target);
}

void HUD::set_progress(int level, int xp_value, int goal) {
    if (!_xp) return;
    // 150 of 400 fills 0.375 of the bar. A goal of zero or less gives an empty bar instead of a
    // division by zero, while the text still shows the numbers as given.
    const float r = goal > 0 ? static_cast<float>(xp_value) / static_cast<float>(goal) : 0.0f;
    _xp->ratio = std::clamp(r, 0.0f, 1.0f);
    _xp->queue_redraw();
    _level_text->set_text(format3("Level %d    %d / %d", level, xp_value, goal));
}

void HUD::set_skill(int index, float cooldown, float cooldown_max, int mana_cost, bool lacking_mana) {
    if (index < 0 || index >= static_cast<int>(skill_defs.size())) return;
    // Stored before the slot is looked up, so a skill without a slot, such as the gun on touch,
    // still has its current cost on record.
    skill_defs[static_cast<size_t>(index)].mana = mana_cost;
    if (index >= static_cast<int>(slots.size())) return;
    SkillSlot* s = slots[static_cast<size_t>(index)];
    if (!s) return;
    s->mana_cost = mana_cost;
    s->cooldown = cooldown;
    s->cooldown_max = cooldown_max;
    s->lacking_mana = lacking_mana;
    s->queue_redraw();
}

// Out-of-range indices and skills without a slot are ignored, here and in reject_skill(), so
// callers can pass any skill index.
void HUD::confirm_skill(int index) {
    if (index >= 0 && index < static_cast<int>(slots.size()) && slots[static_cast<size_t>(index)])
        slots[static_cast<size_t>(index)]->flash(CONFIRM_FLASH);
}

void HUD::reject_skill(int index) {
    if (index >= 0 && index < static_cast<int>(slots.size()) && slots[static_cast<size_t>(index)])
        slots[static_cast<size_t>(index)]->flash(REJECT_FLASH);
}

void HUD::note_hurt(float amount) {
    // The stronger flash wins instead of adding up: 0.2 during a flash of 0.4 leaves 0.4. An
    // infinite amount would never fade, hence the finite check.
    if (std::isfinite(amount)) hurt_flash = std::max(hurt_flash, amount);
}

void HUD::reject_mana() {
    mana_flash = 1.0f;
}

void HUD::set_dead(bool is_dead) {
    if (_death) _death->set_visible(is_dead);
}

void HUD::popup_xp(int amount) {
    // Experience, level and item texts start at their own heights (214, 262 and 300 above the
    // bottom), so messages from one moment don't begin on the same spot.
    _float_text("+" + std::to_string(amount) + " xp", Color{0.98f, 0.86f, 0.46f}, 18, 214);
}

void HUD::popup_item(const std::string& text, Color color) {
    _float_text(text, color, 20, 300);
}

void HUD::on_level_up(int new_level) {
    if (_xp) _xp->flash = 1.0f;
    _float_text("LEVEL " + std::to_string(new_level), Color{1.0f, 0.88f, 0.42f}, 34, 262);
}

void HUD::show_minimap(const DungeonMap& map, Vec2 screen_right, Vec2 screen_up) {
    if (!_minimap) return;
    _minimap->set_axes(screen_right, screen_up);
    _minimap->set_map(map);
}

void HUD::toggle_minimap_overlay() {
    if (!_minimap) return;
    // The minimap itself holds the current mode; the HUD keeps no second flag that could drift
    // from it.
    const bool to_overlay = !_minimap->overlay();
    _minimap->set_overlay(to_overlay);
    if (to_overlay) {
        _minimap->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
        // Beneath the vignette and everything else of the layer.
        _minimap->set_z_index(-1);
    } else {
        _place_minimap_corner();
        // Its own place in the tree: above the death band, beneath the banner.
        _minimap->set_z_index(0);
    }
}

void HUD::set_enemies_left(int left, int total) {
    if (!_counter) return;
    // The counter first appears with this call. Zero or fewer enemies left reads "Map cleared",
    // whatever the total.
    _counter->set_visible(true);
    if (left > 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Enemies left   %d / %d", left, total);
        _counter_text->set_text(buf);
        // Set in both branches because the override persists: without it the cleared colour would
        // remain if enemies are counted again.
        _counter_text->add_color_override("font_color", Color{0.94f, 0.9f, 0.8f});
    } else {
        _counter_text->set_text("Map cleared");
        _counter_text->add_color_override("font_color", UI::GOOD);
    }
}

void HUD::show_map_cleared() {
    if (!_banner) return;
    // Stops a sequence still running from an earlier call, whose final fade and hide would
    // otherwise cut the new one short. Counting down keeps the remaining indices valid even if a
    // killed tween leaves the list.
    for (size_t i = _banner->child_count(); i-- > 0;)
        if (auto* old = dynamic_cast<engine::Tween*>(_banner->child(i))) old->kill();
    Control* b = _banner;
    b->set_visible(true);
    b->set_opacity(0.0f);
    b->set_scale({1.25f, 1.25f});
    engine::Tween* tw = engine::Tween::create(b);
    tw->tween_property(
        b, [b](float a) { b->set_opacity(a); }, 0.0f, 1.0f, 0.35);
    // Runs alongside the fade-in: the banner shrinks from 1.25, dips slightly below full size and
    // settles at 1.0. It then holds for 4 s and fades out over 0.8 s.
    tw->tween_property(
          b,
          [b](float s) {
              b->set_scale({s, s});
          },
          1.25f, 1.0f, 0.45)
        .set_trans(engine::Transition::BACK)
        .set_ease(engine::Ease::OUT)
        .parallel();
    tw->tween_interval(4.0);
    tw->tween_property(
        b, [b](float a) { b->set_opacity(a); }, 1.0f, 0.0f, 0.8);
    tw->tween_callback(b, [b] { b->set_visible(false); });
}

// Each call replaces all three marker lists. They are taken by value and moved on, so a caller
// that passes temporaries pays for no copy.
void HUD::update_minimap(const glm::vec3& player_pos, const glm::vec3& player_facing,
                         std::vector<glm::vec3> foes, std::vector<glm::vec3> bosses,
                         std::vector<glm::vec3> goals) {
    if (!_minimap) return;
    _minimap->player_pos = player_pos;
    _minimap->facing = player_facing;
    _minimap->enemies = std::move(foes);
    _minimap->bosses = std::move(bosses);
    _minimap->goals = std::move(goals);
    _minimap->queue_redraw();
}

// ---- Per-frame pulse ----

void HUD::_process(double delta) {
    const float dt = static_cast<float>(delta);
    // Fades at a fixed rate per second, whatever the frame rate: a hurt flash of 1 is gone in
    // about 0.74 s and a mana flash in about 0.48 s.
    hurt_flash = std::max(0.0f, hurt_flash - 1.35f * dt);
    mana_flash = std::max(0.0f, mana_flash - 2.1f * dt);
    // Rises from 0 at 30% life to 1 at none; 15% life gives 0.5.
    const float low = std::clamp((0.3f - health_ratio) / 0.3f, 0.0f, 1.0f);
    // Swings between 0.24 and 1.0 about every 0.7 s. The sine is taken in double, since a float
    // would lose precision as the millisecond count grows.
    const float beat =
        0.62f +
        0.38f * static_cast<float>(std::sin(0.009 * static_cast<double>(engine::clock().ticks_msec())));
    _life_params->set("pulse", std::clamp(hurt_flash + low * beat, 0.0f, 1.15f));
    _mana_params->set("pulse", mana_flash);
    // The stronger of the two is used here, where the globe adds them. At 15% life, on the peak of
    // the beat and with no recent hit, the globe's pulse is 0.5 and the vignette's intensity
    // 0.425.
    _vignette_params->set("intensity", std::clamp(std::max(hurt_flash, low * beat * 0.85f), 0.0f, 1.0f));
    _life_params->set("time", static_cast<float>(engine::clock().seconds()));
    _mana_params->set("time", static_cast<float>(engine::clock().seconds()));
    if (_life_value) {
        // Uses the same 30% threshold as the pulse, but leaves out zero, so an empty globe shows
        // its number in the normal colour.
        const bool critical = health_ratio > 0.0f && health_ratio < 0.3f;
        _life_value->add_color_override("font_color", critical ? TEXT_CRITICAL : TEXT_NORMAL);
    }
}

// ---- Float texts ----

void HUD::_float_text(const std::string& text, Color color, int font_size, float start_height) {
    if (!_root) return;
    auto* box = plain(_root, "FloatText");
    // Above the open window menu and its catcher, which use 11 and 10.
    box->set_z_index(20);
    place(box, 0.5f, 1, 0.5f, 1, -180, -start_height, 180, -start_height + 40);
    centred_label(box, text, font_size, color, 8);
    // Remembered for float_texts(); the tree owns the box, and the last tween step frees it.
    _floats.emplace_back(box);
    const float top = -start_height;
    engine::Tween* tw = engine::Tween::create(box);
    tw->tween_property(
          box,
          [box, top](float y) {
              // Top and bottom move together, which keeps the box 40 pixels high on its way up,
              // while the side offsets stay as they are.
              box->set_offsets(box->offset(engine::Side::LEFT), y, box->offset(engine::Side::RIGHT), y + 40);
          },
          top, top - 52, 0.9)
        .set_trans(engine::Transition::QUAD)
        .set_ease(engine::Ease::OUT);
    // Starts 0.4 s into the rise and takes 0.55 s, so the text vanishes at 0.95 s, just after the
    // 0.9 s movement ends.
    tw->tween_property(
          box, [box](float a) { box->set_opacity(a); }, 1.0f, 0.0f, 0.55)
        .set_delay(0.4)
        .parallel();
    // Deletion is queued, not immediate, because this callback runs from a tween that was created
    // on the box itself.
    tw->tween_callback(box, [box] { box->queue_free(); });
}

std::vector<engine::Control*> HUD::float_texts() const {
    std::vector<engine::Control*> out;
    for (const auto& h : _floats)
        if (Control* c = h.get(); c && !c->is_queued_for_deletion()) out.push_back(c);
    return out;
}

}  // namespace game
