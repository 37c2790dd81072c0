#pragma once
// One enemy of the play scene: its tuning taken from its variant, its life, aggro and timers,
// and its behaviour for one frame (`think`): take aggro, shoot or heal on its timers, chase the
// target through the shared route, pick its clip, face, and say whether it touches the
// target. It lives on a plain 3D pivot (its position and facing), the map's grid and its
// animation player's clock; nothing here draws.
#include <limits>
#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/math/color.h"
#include "engine/render/animation_player.h"
#include "engine/render/node3d.h"
#include "game/enemies/enemy_kinds.h"

namespace game {

class ChaseRoute;
class DungeonMap;

struct Enemy : std::enable_shared_from_this<Enemy> {
    static constexpr double AGGRO_RANGE = 14.0;
    static constexpr double BASE_SPEED = 2.25;
    static constexpr double CONTACT_RANGE = 1.5;
    static constexpr double CONTACT_DPS = 12.0;
    static constexpr double TRAIL_DELAY = 0.35;
    static constexpr double TRAIL_DRAIN = 0.9;
    static constexpr double SHOT_RANGE = 12.0;
    static constexpr double SHOT_HOLD = 7.0;
    static constexpr double SHOT_INTERVAL = EnemyVariant::SHOT_INTERVAL;
    static constexpr double SHOT_DAMAGE = EnemyVariant::SHOT_DAMAGE;
    static constexpr double HEAL_INTERVAL = EnemyVariant::HEAL_INTERVAL;
    static constexpr double HEAL_AMOUNT = EnemyVariant::HEAL_AMOUNT;
    static constexpr double HEAL_RADIUS = EnemyVariant::HEAL_RADIUS;
    // The behaviour's fixed numbers.
    static constexpr double SWING_REACH = 1.2;   // times scale
    static constexpr double SHOT_MIN = 2.2;      // a shooter does not shoot this near or nearer
    static constexpr double CAST_WINDOW = 0.55;  // seconds of the attack clip that count as casting
    static constexpr double REACH_GROWTH = 0.85;
    static constexpr double MIN_STEP = 0.001;
    static constexpr double MIN_LOOK = 0.006;  // squared ground distance

    int index = 0;                        // the kill id of its placed entry
    engine::Handle<engine::Node3D> node;  // the pivot
    engine::Handle<engine::AnimationPlayer> anim;
    std::string_view clip_idle, clip_run, clip_attack;
    std::string_view name;
    double speed = 1.0;
    double run = 1.0;
    double scale = 1.0;
    double damage = 1.0;
    bool shoots = false;
    double shot_wait = 0.0;
    double shot_interval = SHOT_INTERVAL;
    double shot_damage = SHOT_DAMAGE;  // one ball's damage, the variant's damage factor included
    double ball_speed = EnemyVariant::BALL_SPEED;
    engine::Color ball_color = EnemyVariant::BALL_COLOR;
    bool fired = false;
    bool heals = false;
    double heal_wait = 0.0;
    double heal_interval = HEAL_INTERVAL;
    double heal_amount = HEAL_AMOUNT;
    double heal_radius = HEAL_RADIUS;
    bool pulsed = false;
    double hp = EnemyVariant::BASE_HP;
    double max_hp = EnemyVariant::BASE_HP;
    double trail = 1.0;
    double since_hit = std::numeric_limits<double>::infinity();
    glm::vec2 bar_pos{0.0f};
    bool dead = false;
    bool aggro = false;
    float body_height = 1.8f;

    // Not dead and its pivot still exists.
    bool is_active() const { return !dead && node.alive(); }
    // The pivot's position (the Enemies node stands at the world origin); the origin when the
    // pivot is gone.
    glm::vec3 position() const;
    // The reach of a query of base radius `base`, widened for large enemies.
    double reach(double base) const { return base + (scale - 1.0) * REACH_GROWTH; }
    double life_ratio() const;
    // Loses `amount` life (a negative or non-numeric amount counts as 0), takes aggro, and dies
    // when life reaches 0; a dead enemy stays dead.
    void take_hit(double amount);
    // The trail waits TRAIL_DELAY after a hit, then moves toward the life ratio at TRAIL_DRAIN
    // per second.
    void tick_trail(double delta);
    // One frame of behaviour toward `target` (the player's position). Sets `fired` and `pulsed`
    // for this frame; true when it touches the target.
    bool think(double delta, const glm::vec3& target, const DungeonMap& map, ChaseRoute& route);
    // True while it shoots or heals and the first CAST_WINDOW seconds of its attack clip play.
    bool casting() const;

private:
    // Starts `clip` from its beginning unless it is already playing.
    void _play(std::string_view clip, double playback);
};

}  // namespace game
