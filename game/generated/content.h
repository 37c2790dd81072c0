#pragma once
// The content tables shared with the backend: item types, gear slots with their bases and
// stat-line templates, gun templates, rarities, currencies, quest items and consumables.
// Everything here is an immutable constant; some values are the backend's roll parameters
// and the client reads them nowhere.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/math/color.h"

namespace game::Content {

// Item types.
inline constexpr std::string_view TYPE_CURRENCY = "currency";
inline constexpr std::string_view TYPE_EQUIPMENT = "equipment";
inline constexpr std::string_view TYPE_CONSUMABLE = "consumable";
inline constexpr std::string_view TYPE_QUEST = "quest";

// Gear slots.
inline constexpr std::string_view SLOT_HAT = "hat";
inline constexpr std::string_view SLOT_GUN = "gun";
inline constexpr std::string_view SLOT_ROD = "rod";
inline constexpr std::string_view FISHING_SLOT = "rod";

// Stat ids.
inline constexpr std::string_view STAT_MAX_LIFE = "max_life";
inline constexpr std::string_view STAT_MAX_MANA = "max_mana";
inline constexpr std::string_view STAT_MANA_REGEN = "mana_regen";
inline constexpr std::string_view STAT_ARMOUR = "armour";
inline constexpr std::string_view STAT_FIRE_DAMAGE = "fire_damage";
inline constexpr std::string_view STAT_ATTACK_SPEED = "attack_speed";
inline constexpr std::string_view STAT_CRIT_CHANCE = "crit_chance";
inline constexpr std::string_view STAT_PROJECTILE_SPEED = "projectile_speed";

// Gun template ids.
inline constexpr std::string_view GUN_TEMPLATE_PISTOL = "pistol";
inline constexpr std::string_view GUN_TEMPLATE_SNIPER = "sniper";
inline constexpr std::string_view GUN_TEMPLATE_SHOTGUN = "shotgun";
inline constexpr std::string_view GUN_TEMPLATE_SMG = "smg";
inline constexpr std::string_view GUN_TEMPLATE_ASSAULT_RIFLE = "assault_rifle";
inline constexpr std::string_view GUN_TEMPLATE_MACHINE_GUN = "machine_gun";

struct TypeName {
    std::string_view id, name;
};
extern const std::array<TypeName, 4> TYPE_NAMES;

// A stat line template: "%d" is where the whole number stands, "%%" is one percent sign.
struct StatTemplate {
    std::string_view id;
    std::string_view text;
};

struct Base {
    std::string_view base, shape;
    engine::Color tint;
    std::string_view template_id;  // gun template; "" for bases of other slots
};

struct Slot {
    std::string_view id, name;
    bool tool;
    std::span<const Base> bases;
    std::span<const StatTemplate> stats;
};
// Hat, gun, rod, in that order (the Character window relies on it).
extern const std::array<Slot, 3> SLOTS;
const Slot* find_slot(std::string_view id);

struct GunTemplate {
    std::string_view id, name;
    int mana;         // per shot
    double interval;  // seconds between shots
    double damage;    // per bullet
    double speed;     // world units per second
    double range;     // world units
    int bullets_min, bullets_max;
    double spread;  // the whole fan, degrees
};
extern const std::array<GunTemplate, 6> GUN_TEMPLATES;
const GunTemplate* find_gun_template(std::string_view id);

// Indexed by an item's `rarity` number (0 Common .. 3 Unique).
struct Rarity {
    std::string_view name;
    engine::Color color;
    double weight;                               // backend roll data
    std::span<const std::string_view> prefixes;  // backend roll data
};
extern const std::array<Rarity, 4> RARITIES;

struct Currency {
    std::string_view id, name;
    engine::Color tint;
    int rarity;
};
// In the order the purse is shown.
extern const std::array<Currency, 3> CURRENCIES;
const Currency* find_currency(std::string_view id);

// A quest item or consumable; `teleport` is the map id that using it travels to ("" for none).
struct ContentItem {
    std::string_view id, name, shape;
    engine::Color tint;
    int rarity;
    std::string_view description, teleport;
};
extern const std::array<ContentItem, 1> QUEST_ITEMS;
extern const std::array<ContentItem, 1> CONSUMABLES;
const ContentItem* find_quest_item(std::string_view id);
const ContentItem* find_consumable(std::string_view id);

// The experience goal of a level: XP_GOAL_BASE * level^XP_GOAL_POWER.
inline constexpr int64_t XP_GOAL_BASE = 100;
inline constexpr int XP_GOAL_POWER = 2;
// 100 * level^2, saturating at the int64 limits instead of overflowing.
int64_t xp_goal(int64_t level);

// The fishing-rod gift a town character hands out.
inline constexpr std::string_view GIFT_SHITE_ROD = "shite_rod";

// Backend roll parameters (not read by the client).
inline constexpr double DROP_CHANCE = 0.15;
inline constexpr int STAT_AMOUNT_MIN = 4;
inline constexpr int STAT_AMOUNT_MAX = 10;
struct CurrencyDrop {
    std::string_view id;
    double weight;
    int min, max;
};
extern const std::array<CurrencyDrop, 1> CURRENCY_DROPS;
inline constexpr int XP_KILL = 22;
inline constexpr std::string_view CONSUMABLE_RAW_FISH = "raw_fish";
inline constexpr std::string_view FISHING_CATCH = "raw_fish";

}  // namespace game::Content
