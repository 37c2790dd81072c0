#pragma once
// The five skills: the one table the HUD draws its slots and tips from; a skill's position
// is its index everywhere (slots, requests, cooldowns).
#include <array>
#include <string_view>

#include "engine/input/events.h"
#include "engine/math/color.h"

namespace game {

struct Skill {
    std::string_view name;   // shown in tips
    std::string_view key;    // the label on the slot
    engine::KeyCode code;    // the key that casts it
    std::string_view glyph;  // "strike", "gun", "nova", "dash" or "potion": icon and effect
    double mana;             // cost; the gun's comes from the worn gun
    double cd;               // seconds; the gun's comes from the worn gun
    engine::Color tint;
    std::string_view blurb;
};

namespace Skills {
inline constexpr int STRIKE = 0, QUICKSHOT = 1, NOVA = 2, DASH = 3, POTION = 4;
inline constexpr int COUNT = 5;
}  // namespace Skills

inline constexpr std::array<Skill, Skills::COUNT> SKILLS{{
    {"Strike",
     "Q",
     engine::Key::Q,
     "strike",
     5.0,
     0.48,
     {0.9f, 0.86f, 0.76f},
     "Slash skeletons in front of you."},
    {"Quickshot",
     "E",
     engine::Key::E,
     "gun",
     0.0,
     0.0,
     {0.95f, 0.82f, 0.5f},
     "Hold aim to fire your gun. Right stick or mouse."},
    {"Nova",
     "R",
     engine::Key::R,
     "nova",
     20.0,
     3.4,
     {0.55f, 0.86f, 1.0f},
     "A ring of frost that hits every nearby foe."},
    {"Dash",
     "F",
     engine::Key::F,
     "dash",
     10.0,
     2.2,
     {0.85f, 0.9f, 1.0f},
     "Blink forward through the dungeon."},
    {"Potion",
     "Spc",
     engine::Key::SPACE,
     "potion",
     0.0,
     9.0,
     {0.85f, 0.15f, 0.15f},
     "Drink to restore 45% of your life."},
}};

}  // namespace game
