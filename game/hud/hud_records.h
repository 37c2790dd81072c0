#pragma once
// The records the play scene hands the HUD: its skill table's entries and, every frame, the
// enemies' bars and the target under the pointer. Plain values; the HUD copies what it keeps.
#include <optional>
#include <string>

#include "engine/math/color.h"
#include "engine/math/vec2.h"

namespace game {

// One entry of the play scene's skill table; its position in the table is the skill's index
// everywhere (requests, cooldowns, slots).
struct SkillRecord {
    std::string name;
    std::string key;    // the label on the slot ("Q", "Spc")
    std::string code;   // the key that casts it
    std::string glyph;  // "strike", "gun", "nova", "dash" or "potion"
    int mana = 0;
    float cd = 0.0f;
    engine::Color tint = engine::Color::white();
    std::string blurb;
};

// An enemy's bar: `pos` is the screen point just above its head (the bar's bottom centre),
// `ratio` its remaining life, `trail` the share still shown as recently lost (both 0..1).
struct EnemyBar {
    engine::Vec2 pos;
    float ratio = 1.0f;
    float trail = 1.0f;
};
using enemy_bar = EnemyBar;

struct TargetInfo {
    std::string name;
    float ratio = 1.0f;
    float trail = 1.0f;
};
// No value: no target.
using target_info = std::optional<TargetInfo>;

}  // namespace game
