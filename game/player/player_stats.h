#pragma once
// The player's numbers: life and mana with their regeneration and the pause of life
// regeneration after each hurt, armour and its cap, the invulnerability after a revival, death,
// the level and experience adopted from the backend with the experience goal, and the stat
// totals and gun template of the worn gear. A plain object owned by the play scene; it never
// talks to the backend.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "game/generated/content.h"
#include "game/items/item.h"

namespace game {

class PlayerStats {
public:
    using Equipped = std::map<std::string, Item>;

    static constexpr double START_HEALTH = 100.0;
    static constexpr double START_MANA = 50.0;
    static constexpr double LEVEL_HEALTH = 12.0;
    static constexpr double LEVEL_MANA = 6.0;
    static constexpr double HEALTH_REGEN = 2.4;  // per second
    static constexpr double MANA_REGEN = 8.0;    // per second, before the gear's bonus
    static constexpr double HURT_PAUSE = 0.7;
    static constexpr double RESPAWN_INVULN = 1.25;
    static constexpr double ARMOUR_CAP = 75.0;
    // Shares of the maxima a revival restores.
    static constexpr double REVIVE_HEALTH = 0.55;
    static constexpr double REVIVE_MANA = 0.45;

    int64_t level = 1;
    int64_t xp = 0;
    double health = START_HEALTH;
    double mana = START_MANA;
    double base_max_health = START_HEALTH;
    double base_max_mana = START_MANA;
    double max_health = START_HEALTH;
    double max_mana = START_MANA;
    bool dead = false;
    double invuln = 0.0;  // seconds left
    std::map<std::string, int64_t> gear;
    Content::GunTemplate gun_template;

    engine::Signal<double> damaged;  // the amount after armour
    engine::Signal<> died;
    engine::Signal<int64_t> xp_gained;
    engine::Signal<int64_t> leveled_up;

    PlayerStats();

    // Holds `equipped` by reference (the session's worn-gear table, which outlives the play
    // scene), recomputes gear, gun template and maxima, and cuts life and mana down to the new
    // maxima; never raises them. Negative gear totals never take a maximum below 0.
    void apply_gear(const Equipped& equipped);
    // The gear total of a stat id, 0 without one.
    double stat(std::string_view id) const;
    // The held table's gun slot holds an item (read live, so it follows the table at once).
    bool has_gun() const;
    // The armour total, from 0 to ARMOUR_CAP.
    double armour_percent() const;
    int64_t xp_goal() const;

    // Level and experience from the backend: silently, or with the notices of a kill.
    void adopt(int64_t new_level, int64_t new_xp);
    void gain(int64_t amount, int64_t new_level, int64_t new_xp);

    // Timers and regeneration for one frame of `delta` seconds; nothing happens while dead.
    void tick(double delta);
    void fill();
    void heal(double amount);
    // Pays `cost` when the mana covers it; a cost the mana does not cover changes nothing.
    bool spend_mana(double cost);
    // A hurt from outside, reduced by armour; ignored while dead or invulnerable.
    void take_damage(double amount);
    void revive();

    double hurt_timer() const { return _hurt_timer; }

private:
    const Equipped* _equipped = nullptr;
    double _hurt_timer = 0.0;
};

}  // namespace game
