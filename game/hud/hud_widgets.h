#pragma once
// The small widgets the HUD layer is assembled from, each drawing itself in code from its own
// fields: the skill slot, the experience bar, the life-bar painter with the enemy bars and the
// target plate that use it, the globes' spiked frame and rim, the desktop skill deck with its
// side panels, and the window menu with its hexagonal plate buttons. The layer places them,
// sets their fields and calls their operations; they report input only through signals.
//
// Sizes are pixels of the HUD canvas (y down, angles clockwise from +x). Animated fields (the
// slot's flash, the bar's flash, the plate's fade) advance in the frame step, so they stand
// still while the game is paused.
//
// Sections: skill slot, experience bar, life bars (painter, enemy bars, target plate), globe
// frame and rim, skill deck and side panel, plate button and window menu.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/draw_list.h"
#include "game/hud/hud_records.h"

namespace game {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Vec2;

namespace Touch {
class TapButton;
}

// The reference slot side and the glyph scale at that side.
inline constexpr float SLOT_SIZE = 54.0f;
inline constexpr float GLYPH_SCALE = 0.72f;

// ---- Skill slot ----

class SkillSlot : public engine::Control {
public:
    SkillSlot();

    int index = 0;
    // Taken as the slot's size and minimum size when it enters the tree.
    float slot_size = SLOT_SIZE;
    // Reacts to touches (any finger) instead of mouse clicks.
    bool touch = false;
    std::string glyph;
    std::string key_text;
    Color tint = Color::white();
    int mana_cost = 0;
    float cooldown = 0.0f;
    float cooldown_max = 1.0f;
    bool lacking_mana = false;
    float hot = 0.0f;
    Color flash_color = Color::white();

    void flash(Color color);
    // The icon square, 5 px inside the slot's edge.
    Rect2 icon_rect() const;

    // The number over a running cooldown: whole seconds rounded up from 1 s, one decimal below.
    static std::string cooldown_text(float seconds_left);

    engine::Signal<int> activated;

protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _gui_input(engine::InputEvent& event) override;
    void _draw(DrawList& list) override;
};

// ---- Experience bar ----

class XpBar : public engine::Control {
public:
    static constexpr float WING = 38.0f;
    XpBar();

    float ratio = 0.0f;
    float flash = 0.0f;
    bool ornate = false;

    // The bar proper (inside the wings and the bevel in the ornate form).
    Rect2 bar_rect() const;
    // The fill's width in pixels at the current ratio.
    float fill_width() const;

protected:
    void _process(double delta) override;
    void _draw(DrawList& list) override;
};

// ---- Life bars ----

namespace LifeBar {
inline constexpr Color LIFE_EMPTY{0.09f, 0.02f, 0.02f, 0.88f};
inline constexpr Color LIFE_LOST{0.98f, 0.84f, 0.52f};
inline constexpr Color LIFE_FILL{0.78f, 0.08f, 0.06f};
inline constexpr Color LIFE_DEEP{0.5f, 0.03f, 0.03f};
inline constexpr Color LIFE_SHINE{1.0f, 0.3f, 0.2f};
// One life bar into `rect`; ratio and trail are clamped to 0..1.
void paint(DrawList& canvas, const Rect2& rect, float ratio, float trail);
}  // namespace LifeBar

class EnemyBars : public engine::Control {
public:
    static constexpr Vec2 BAR_SIZE{66.0f, 7.0f};
    EnemyBars();
    std::vector<EnemyBar> bars;

protected:
    void _draw(DrawList& list) override;
};

class TargetPlate : public engine::Control {
public:
    static constexpr float BAR_HEIGHT = 14.0f;
    TargetPlate();

    std::string name_text;
    float ratio = 1.0f;
    float trail = 1.0f;
    bool live = false;
    float alpha = 0.0f;

    // A record makes the plate live with its values; none only clears `live`, so the last
    // name and bar stay while the plate fades out.
    void show_target(const target_info& target);
    Rect2 bar_rect() const;

protected:
    void _process(double delta) override;
    void _draw(DrawList& list) override;
};

// ---- Globe frame and rim ----

class GlobeFrame : public engine::Control {
public:
    enum class Style { IRON, GOLD };
    GlobeFrame();
    Style style = Style::IRON;
    float globe_radius = 70.0f;

protected:
    void _draw(DrawList& list) override;
};

class GlobeRim : public engine::Control {
public:
    GlobeRim();
    GlobeFrame::Style style = GlobeFrame::Style::IRON;
    float globe_radius = 70.0f;

protected:
    void _draw(DrawList& list) override;
};

// ---- Skill deck and side panel ----

class SkillDeck : public engine::MarginContainer {
public:
    SkillDeck();

protected:
    void _draw(DrawList& list) override;
};

class SidePanel : public engine::Control {
public:
    SidePanel();

protected:
    void _draw(DrawList& list) override;
};

// ---- Plate button and window menu ----

class PlateButton : public engine::Control {
public:
    explicit PlateButton(std::string text_ = "");
    std::string text;
    bool hover = false;
    bool lit = false;
    bool chevron = false;
    void set_lit(bool on);

    engine::Signal<> pressed;

protected:
    void _gui_input(engine::InputEvent& event) override;
    void _draw(DrawList& list) override;
};

class WindowMenu : public engine::Control {
public:
    WindowMenu();
    // Set before the menu enters the tree.
    bool for_touch = false;

    bool is_open() const { return _open; }
    void toggle();
    // Closes the list when open (emitting toggled(false)); nothing otherwise.
    void close();

    // The trigger and the entries, once built.
    engine::Control* trigger() const { return _trigger; }
    engine::VBoxContainer* list() const { return _list; }
    PlateButton* entry(int i) const { return i >= 0 && i < 3 ? _entries[i] : nullptr; }

    engine::Signal<bool> toggled;
    engine::Signal<> inventory_pressed;
    engine::Signal<> character_pressed;
    engine::Signal<> party_pressed;

protected:
    void _enter_tree() override;

private:
    void _build();
    void _place_list();

    bool _open = false;
    bool _built = false;
    engine::Control* _trigger = nullptr;
    PlateButton* _plate_trigger = nullptr;
    engine::VBoxContainer* _list = nullptr;
    PlateButton* _entries[3] = {nullptr, nullptr, nullptr};
};

}  // namespace game
