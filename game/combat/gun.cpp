/*
 * Turns a gun template and the gear's attack speed into a volley's cooldown and bullet count,
 * clamping unusable numbers instead of rejecting them.
 */
#include "game/combat/gun.h"

#include <algorithm>
#include <cmath>

namespace game::Gun {

double cooldown(const Content::GunTemplate& gun, double attack_speed) {
    if (!std::isfinite(attack_speed)) attack_speed = 0.0;
    // An attack speed of 100 gives a rate of 2, so an interval of 0.5 s becomes 0.25 s.
    const double rate = std::max(1.0 + attack_speed / 100.0, MIN_RATE);
    return std::max(gun.interval, 0.0) / rate;
}

int bullet_count(const Content::GunTemplate& gun, engine::MapRng& rng) {
    const int lo = std::max(std::min(gun.bullets_min, gun.bullets_max), 0);
    const int hi = std::max(std::max(gun.bullets_min, gun.bullets_max), 0);
    return static_cast<int>(rng.randi_range(lo, hi));
}

}  // namespace game::Gun
