#pragma once
// The worn gun's numbers as a volley uses them, with the gear's stats folded in. Gear stats
// arrive from the backend, so each result stays usable whatever they say.
#include "engine/math/rng.h"
#include "game/generated/content.h"

namespace game::Gun {

// The least factor an attack speed may scale the fire rate by: an attack speed of -100 % or
// less would otherwise divide by zero or give a negative cooldown.
inline constexpr double MIN_RATE = 0.1;

// Seconds between volleys: the template's interval / (1 + attack_speed / 100), the divisor
// kept at MIN_RATE or more (a non-finite attack speed counts as 0).
double cooldown(const Content::GunTemplate& gun, double attack_speed);

// Bullets in one volley: a whole number drawn uniformly between the template's two counts,
// whichever is the larger, never below 0.
int bullet_count(const Content::GunTemplate& gun, engine::MapRng& rng);

}  // namespace game::Gun
