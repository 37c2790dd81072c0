/*
 * Keeps life, mana and level consistent with the worn gear and the passing of time. adopt() sets
 * the base maxima from the level and hands over to apply_gear(), which adds the gear's totals and
 * trims the current values; gain() wraps adopt() with signals and the level-up refill. The dead
 * flag set by take_damage() stops tick(), heal() and further damage until revive() clears it.
 */
#include "game/player/player_stats.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "game/items/items.h"

namespace game {

namespace {

const PlayerStats::Equipped& no_gear() {
    // Static because apply_gear() keeps the address of the table it is given.
    static const PlayerStats::Equipped empty;
    return empty;
}

}  // namespace

PlayerStats::PlayerStats() : gun_template(Items::gun_template(Item{})) {}

void PlayerStats::apply_gear(const Equipped& equipped) {
    _equipped = &equipped;
    // Must come before the maxima, since stat() reads these totals.
    gear = Items::stat_totals(equipped);
    const auto gun = equipped.find(std::string(Content::SLOT_GUN));
    gun_template = Items::gun_template(gun != equipped.end() ? gun->second : Item{});
    max_health = std::max(base_max_health + stat(Content::STAT_MAX_LIFE), 0.0);
    max_mana = std::max(base_max_mana + stat(Content::STAT_MAX_MANA), 0.0);
    health = std::min(health, max_health);
    mana = std::min(mana, max_mana);
}

double PlayerStats::stat(std::string_view id) const {
    const auto it = gear.find(std::string(id));
    return it != gear.end() ? static_cast<double>(it->second) : 0.0;
}

bool PlayerStats::has_gun() const {
    if (_equipped == nullptr) return false;
    const auto gun = _equipped->find(std::string(Content::SLOT_GUN));
    // A slot holding a default Item counts as empty.
    return gun != _equipped->end() && !(gun->second == Item{});
}

double PlayerStats::armour_percent() const {
    return std::clamp(stat(Content::STAT_ARMOUR), 0.0, ARMOUR_CAP);
}

int64_t PlayerStats::xp_goal() const {
    return Content::xp_goal(level);
}

void PlayerStats::adopt(int64_t new_level, int64_t new_xp) {
    // Read before the maxima change, so a full player stays full: 100 of 100 becomes 112 of 112 at
    // level 2, while 80 stays 80.
    const bool topped = health >= max_health && mana >= max_mana;
    level = std::max<int64_t>(1, new_level);
    xp = std::max<int64_t>(0, new_xp);
    base_max_health = START_HEALTH + static_cast<double>(level - 1) * LEVEL_HEALTH;
    base_max_mana = START_MANA + static_cast<double>(level - 1) * LEVEL_MANA;
    apply_gear(_equipped != nullptr ? *_equipped : no_gear());
    if (topped) fill();
}

void PlayerStats::gain(int64_t amount, int64_t new_level, int64_t new_xp) {
    // adopt() overwrites level, so the old one is kept for the comparison. Jumping from level 1 to
    // 4 emits leveled_up once, with 4.
    const int64_t before = level;
    adopt(new_level, new_xp);
    if (amount > 0) xp_gained.emit(amount);
    if (level > before) {
        fill();
        leveled_up.emit(level);
    }
}

void PlayerStats::tick(double delta) {
    ENGINE_ASSERT(delta >= 0.0, "a frame never runs backwards");
    if (dead || !(delta > 0.0) || !std::isfinite(delta)) return;
    // Life regenerates only for the part of the frame after the hurt pause ran out, so the
    // amount regained does not depend on how the time is cut into frames.
    const double paused = std::min(_hurt_timer, delta);
    invuln = std::max(invuln - delta, 0.0);
    _hurt_timer = std::max(_hurt_timer - delta, 0.0);
    // With 0.5 s of pause left and a frame of 0.6 s, only 0.1 s counts, giving 0.24 life. Mana has
    // no such pause.
    if (health < max_health) health = std::min(health + HEALTH_REGEN * (delta - paused), max_health);
    // A mana-regeneration total of -100 % or less stops regeneration; it never drains mana.
    const double mana_rate = MANA_REGEN * std::max(1.0 + stat(Content::STAT_MANA_REGEN) / 100.0, 0.0);
    if (mana < max_mana) mana = std::min(mana + mana_rate * delta, max_mana);
}

void PlayerStats::fill() {
    health = max_health;
    mana = max_mana;
}

void PlayerStats::heal(double amount) {
    if (dead || !(amount > 0.0)) return;
    health = std::min(health + amount, max_health);
}

bool PlayerStats::spend_mana(double cost) {
    if (std::isnan(cost)) return false;
    // A negative cost is treated as free, so paying can never add mana.
    cost = std::max(cost, 0.0);
    if (mana < cost) return false;
    mana -= cost;
    return true;
}

void PlayerStats::take_damage(double amount) {
    if (dead || invuln > 0.0) return;
    // A hurt never heals: outside data that comes out negative or not a number is no hurt.
    if (!(amount >= 0.0)) return;
    // With 25 armour a hit of 40 takes 30; the cap of 75 lets at least a quarter through.
    const double reduced = amount * (1.0 - armour_percent() / 100.0);
    health = std::max(health - reduced, 0.0);
    _hurt_timer = HURT_PAUSE;
    // Listeners run before dead is set, so on a fatal hit they see life at 0 but dead still false.
    // died follows.
    damaged.emit(reduced);
    if (health <= 0.0) {
        health = 0.0;
        dead = true;
        died.emit();
    }
}

void PlayerStats::revive() {
    dead = false;
    // Sets life directly because heal() adds to the current value. With maxima of 100 and 50 this
    // gives 55 life and 22.5 mana.
    health = max_health * REVIVE_HEALTH;
    mana = max_mana * REVIVE_MANA;
    _hurt_timer = 0.0;
    invuln = RESPAWN_INVULN;
}

}  // namespace game
