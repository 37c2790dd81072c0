#pragma once
// The enemies' tuning: the bodies they wear (model file, scale, clip names, hip pin, material
// colours) and the variants a placed enemy's kind selects (name, body, speed, size, life,
// damage, colours, role and the shooters' and healers' numbers).
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "engine/math/color.h"

namespace game {

struct MaterialColor {
    std::string_view material;
    engine::Color color;
};

struct EnemyBody {
    std::string_view id;
    std::string_view model;  // packaged path of the model file
    float model_scale = 1.0f;
    std::string_view clip_idle, clip_run, clip_attack;
    std::string_view hip_pin;  // the bone whose ground travel is removed; "" for none
    std::span<const MaterialColor> colors;
};

struct EnemyVariant {
    // Defaults of the variant table's columns.
    static constexpr float BASE_HP = 34.0f;
    static constexpr engine::Color DEFAULT_TINT{1.0f, 0.58f, 0.52f};
    static constexpr double SHOT_INTERVAL = 1.65;
    static constexpr double SHOT_DAMAGE = 10.0;
    static constexpr double BALL_SPEED = 11.0;
    static constexpr engine::Color BALL_COLOR{0.28f, 0.62f, 1.0f, 1.0f};
    static constexpr double HEAL_INTERVAL = 2.6;
    static constexpr double HEAL_AMOUNT = 10.0;
    static constexpr double HEAL_RADIUS = 6.0;

    std::string_view id;
    std::string_view name;  // what the target plate shows
    std::string_view body = "skeleton";
    double speed = 1.0;  // times the base speed
    double run = 1.0;    // playback speed of the run clip
    double scale = 1.0;
    double hp = BASE_HP;
    double damage = 1.0;  // times contact and ball damage
    std::optional<engine::Color> glow;
    engine::Color tint = DEFAULT_TINT;
    bool shoots = false;
    bool heals = false;
    double shot_interval = SHOT_INTERVAL;
    double shot_damage = SHOT_DAMAGE;
    double ball_speed = BALL_SPEED;
    engine::Color ball_color = BALL_COLOR;
    double heal_interval = HEAL_INTERVAL;
    double heal_amount = HEAL_AMOUNT;
    double heal_radius = HEAL_RADIUS;
};

namespace EnemyKinds {

extern const std::array<EnemyBody, 2> BODIES;
extern const std::array<EnemyVariant, 7> VARIANTS;

// The variant whose id is `kind`; any other kind (the empty one too) gives the first, the
// plain skeleton.
const EnemyVariant& variant(std::string_view kind);
// The body of that id; an unknown id gives the skeleton's.
const EnemyBody& body(std::string_view id);

}  // namespace EnemyKinds
}  // namespace game
