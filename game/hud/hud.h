#pragma once
// The play scene's heads-up display: a canvas layer (20) above the 3D world and beneath the
// in-game windows. It builds its whole tree once when it enters the scene, in the desktop or
// the touch layout (chosen once from the settings' touch flag), holds no game state of its
// own, takes the play scene's values through the feed below every frame and on events, and
// raises the player's requests through six signals. Its pulses, banner and float texts run in
// the frame step, so they stand still while the game is paused.
//
// Sections: constants and signals, feed, built elements, building (desktop, touch, globes,
// window menu), per-frame pulse, banner and float texts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/signal.h"
#include "engine/gfx/shader_program.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "game/hud/hud_records.h"
#include "game/hud/hud_widgets.h"
#include "game/hud/minimap.h"
#include "game/hud/touch.h"

namespace game {

class DungeonMap;

class HUD : public engine::CanvasLayer {
public:
    using Color = engine::Color;
    using Vec2 = engine::Vec2;

    static constexpr int LAYER = 20;
    static constexpr Vec2 GLOBE_SIZE{140, 140};
    static constexpr Vec2 TOUCH_GLOBE_SIZE{112, 112};
    static constexpr float DESK_SLOT_SIZE = 44;
    static constexpr float TOUCH_SLOT_SIZE = 66;
    static constexpr float SLOT_SIZE = game::SLOT_SIZE;
    static constexpr float GLYPH_SCALE = game::GLYPH_SCALE;
    static constexpr float STICK_RADIUS = 70;
    static constexpr Vec2 AIM_INSET{48, 40};
    static constexpr float SKILL_RING = 132;
    static constexpr float SKILL_ANGLES[4] = {180, 222, 262, 302};

    static constexpr Color CONFIRM_FLASH{1.0f, 0.9f, 0.55f};
    static constexpr Color REJECT_FLASH{1.0f, 0.38f, 0.28f};

    HUD();

    // ---- Signals ----
    engine::Signal<int> skill_requested;
    engine::Signal<> inventory_requested;
    engine::Signal<> character_requested;
    engine::Signal<> party_requested;
    engine::Signal<> pause_requested;
    engine::Signal<> chat_requested;

    // ---- Feed ----
    Vec2 move_vector() const;
    Vec2 aim_vector() const;
    // Builds the layout's skill controls; a later call replaces them.
    void bind_skills(const std::vector<SkillRecord>& defs);
    void set_resources(float health, float max_health, float mana, float max_mana);
    void set_enemy_bars(std::vector<EnemyBar> bars, const target_info& target);
    void set_progress(int level, int xp_value, int goal);
    void set_skill(int index, float cooldown, float cooldown_max, int mana_cost, bool lacking_mana);
    void confirm_skill(int index);
    void reject_skill(int index);
    void note_hurt(float amount = 0.8f);
    void reject_mana();
    void set_dead(bool is_dead);
    void popup_xp(int amount);
    void popup_item(const std::string& text, Color color);
    void on_level_up(int new_level);
    void show_minimap(const DungeonMap& map, Vec2 screen_right, Vec2 screen_up);
    void toggle_minimap_overlay();
    void set_enemies_left(int left, int total);
    void show_map_cleared();
    void update_minimap(const glm::vec3& player_pos, const glm::vec3& player_facing,
                        std::vector<glm::vec3> foes, std::vector<glm::vec3> bosses,
                        std::vector<glm::vec3> goals);

    // ---- State ----
    bool touch = false;
    std::vector<SkillRecord> skill_defs;
    // One entry per skill index; null where the skill has no slot.
    std::vector<SkillSlot*> slots;
    float health_ratio = 1.0f;
    float hurt_flash = 0.0f;
    float mana_flash = 0.0f;

    // ---- Built elements (for the play scene's wiring, tests and renders) ----
    engine::Control* root() const { return _root; }
    engine::ShaderParams& life_params() { return *_life_params; }
    engine::ShaderParams& mana_params() { return *_mana_params; }
    engine::ShaderParams& vignette_params() { return *_vignette_params; }
    engine::Label* life_value() const { return _life_value; }
    engine::Label* life_max() const { return _life_max; }
    engine::Label* mana_value() const { return _mana_value; }
    engine::Label* mana_max() const { return _mana_max; }
    engine::Label* level_text() const { return _level_text; }
    engine::Label* tip_text() const { return _tip_text; }
    engine::Control* tip_panel() const { return _tip; }
    XpBar* xp_bar() const { return _xp; }
    engine::Control* death_band() const { return _death; }
    EnemyBars* enemy_bars() const { return _bars; }
    TargetPlate* target_plate() const { return _plate; }
    Minimap* minimap() const { return _minimap; }
    engine::Control* enemy_counter() const { return _counter; }
    engine::Label* enemy_counter_text() const { return _counter_text; }
    engine::Control* banner() const { return _banner; }
    WindowMenu* window_menu() const { return _menu; }
    engine::Control* menu_catcher() const { return _catcher; }
    Touch::Stick* move_stick() const { return _move_stick; }
    Touch::Stick* aim_stick() const { return _aim_stick; }
    engine::Control* skill_pad() const { return _pad; }
    engine::Control* skill_row() const { return _skill_row; }
    Vec2 aim_center() const { return _aim_center; }
    // The float texts still running, oldest first.
    std::vector<engine::Control*> float_texts() const;

    // The life value as shown: rounded halves away from zero, but never 0 while alive.
    static int shown_life(float health);

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    void _build();
    void _build_desktop();
    void _build_touch();
    void _bind_touch_skills(const std::vector<SkillRecord>& defs);
    void _build_window_menu(engine::Control* holder_parent);
    engine::Control* _framed(bool life, Vec2 globe_size);
    void _show_tip(int index);
    void _hide_tip();
    void _place_minimap_corner();
    void _float_text(const std::string& text, Color color, int font_size, float start_height);
    void _clear_skill_controls();

    bool _built = false;
    engine::Control* _root = nullptr;
    std::shared_ptr<engine::ShaderParams> _life_params;
    std::shared_ptr<engine::ShaderParams> _mana_params;
    std::shared_ptr<engine::ShaderParams> _vignette_params;
    engine::Label* _life_value = nullptr;
    engine::Label* _life_max = nullptr;
    engine::Label* _mana_value = nullptr;
    engine::Label* _mana_max = nullptr;
    engine::Label* _level_text = nullptr;
    engine::Control* _tip = nullptr;
    engine::Label* _tip_text = nullptr;
    XpBar* _xp = nullptr;
    engine::Control* _death = nullptr;
    EnemyBars* _bars = nullptr;
    TargetPlate* _plate = nullptr;
    Minimap* _minimap = nullptr;
    engine::Control* _counter = nullptr;
    engine::Label* _counter_text = nullptr;
    engine::Control* _banner = nullptr;
    WindowMenu* _menu = nullptr;
    engine::Control* _menu_holder = nullptr;
    engine::Control* _catcher = nullptr;
    engine::Control* _skill_row = nullptr;
    engine::Control* _pad = nullptr;
    Touch::Stick* _move_stick = nullptr;
    Touch::Stick* _aim_stick = nullptr;
    Vec2 _aim_center;
    std::vector<engine::Node*> _skill_nodes;  // what bind_skills built, for a later rebind
    std::vector<engine::Handle<engine::Control>> _floats;
};

}  // namespace game
