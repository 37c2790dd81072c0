/*
 * Defines the constant item, gun, rarity and currency tables, the id lookups over them, and the
 * experience curve. The tables refer to each other by id, by span or by index: a slot spans its
 * bases, a gun base names a gun template, and a currency or item gives its rarity as an index into
 * RARITIES. The lookups return pointers into these static tables, or null for an unknown id.
 */
#include "game/generated/content.h"

#include <limits>

namespace game::Content {

namespace {

// Each text is a printf format for one whole number: 7 turns "+%d%% Armour" into "+7% Armour". A
// literal percent sign must stay doubled.
constexpr std::array<StatTemplate, 4> HAT_STATS{{
    {STAT_MAX_LIFE, "+%d to maximum Life"},
    {STAT_MAX_MANA, "+%d to maximum Mana"},
    {STAT_MANA_REGEN, "+%d%% Mana regeneration"},
    {STAT_ARMOUR, "+%d%% Armour"},
}};

constexpr std::array<StatTemplate, 4> GUN_STATS{{
    {STAT_FIRE_DAMAGE, "+%d Fire damage"},
    {STAT_ATTACK_SPEED, "+%d%% Attack speed"},
    {STAT_CRIT_CHANCE, "+%d%% Critical chance"},
    {STAT_PROJECTILE_SPEED, "+%d Projectile speed"},
}};

constexpr std::array<Base, 5> HAT_BASES{{
    {"Cap", "cap", {0.5f, 0.36f, 0.24f}, ""},
    {"Wizard Hat", "wizard", {0.3f, 0.26f, 0.62f}, ""},
    {"Top Hat", "top", {0.16f, 0.15f, 0.18f}, ""},
    {"Tricorne", "tricorne", {0.36f, 0.2f, 0.16f}, ""},
    {"Iron Helm", "helm", {0.6f, 0.62f, 0.66f}, ""},
}};

// Several bases may share one template: Pistol and Revolver both use the pistol's numbers and
// differ in name, shape and tint. Each template id here has to exist in GUN_TEMPLATES.
constexpr std::array<Base, 8> GUN_BASES{{
    {"Pistol", "pistol", {0.52f, 0.5f, 0.5f}, GUN_TEMPLATE_PISTOL},
    {"Revolver", "revolver", {0.62f, 0.58f, 0.5f}, GUN_TEMPLATE_PISTOL},
    {"Blunderbuss", "blunderbuss", {0.7f, 0.5f, 0.26f}, GUN_TEMPLATE_SHOTGUN},
    {"Musket", "musket", {0.46f, 0.34f, 0.22f}, GUN_TEMPLATE_SNIPER},
    {"Hand Cannon", "cannon", {0.3f, 0.3f, 0.34f}, GUN_TEMPLATE_SHOTGUN},
    {"Pepperbox", "pepperbox", {0.66f, 0.6f, 0.48f}, GUN_TEMPLATE_SMG},
    {"Lever Rifle", "lever_rifle", {0.5f, 0.4f, 0.28f}, GUN_TEMPLATE_ASSAULT_RIFLE},
    {"Gatling Gun", "gatling", {0.56f, 0.5f, 0.36f}, GUN_TEMPLATE_MACHINE_GUN},
}};

constexpr std::array<Base, 1> ROD_BASES{{
    {"Fishing Rod", "rod", {0.5f, 0.38f, 0.24f}, ""},
}};

constexpr std::array<std::string_view, 5> MAGIC_PREFIXES{"Sturdy", "Gleaming", "Hexed", "Lucky",
                                                         "Bone-Carved"};
constexpr std::array<std::string_view, 5> RARE_PREFIXES{"Dread", "Sovereign", "Gravecaller's", "Moonlit",
                                                        "Ember-Kissed"};
constexpr std::array<std::string_view, 3> UNIQUE_PREFIXES{"Quince's Own", "The Last Word",
                                                          "Crown of the Crypt"};

// Works on any table whose entries have an `id`, and the return type follows the table's element
// type. The scan stops at the first match, so a duplicate id later in a table would never be
// found.
template <typename Table>
auto find_by_id(const Table& table, std::string_view id) -> decltype(&table[0]) {
    for (const auto& entry : table) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

}  // namespace

const std::array<TypeName, 4> TYPE_NAMES{{
    {TYPE_CURRENCY, "Currency"},
    {TYPE_EQUIPMENT, "Equipment"},
    {TYPE_CONSUMABLE, "Consumable"},
    {TYPE_QUEST, "Quest Item"},
}};

// The rod is the one slot marked as a tool, and its empty stats span means it has no stat lines.
const std::array<Slot, 3> SLOTS{{
    {SLOT_HAT, "Hat", false, HAT_BASES, HAT_STATS},
    {SLOT_GUN, "Gun", false, GUN_BASES, GUN_STATS},
    {SLOT_ROD, "Fishing Rod", true, ROD_BASES, {}},
}};

// Columns follow the GunTemplate fields. A shotgun shot costs 6 mana and fires 5 to 8 bullets over
// a 30 degree fan; a pistol bullet covers its 23.1 units at 42 units per second in 0.55 s.
const std::array<GunTemplate, 6> GUN_TEMPLATES{{
    {GUN_TEMPLATE_PISTOL, "Pistol", 3, 0.3, 7.0, 42.0, 23.1, 1, 1, 0.0},
    {GUN_TEMPLATE_SNIPER, "Sniper", 8, 1.0, 24.0, 70.0, 46.0, 1, 1, 0.0},
    {GUN_TEMPLATE_SHOTGUN, "Shotgun", 6, 0.8, 7.0, 34.0, 11.0, 5, 8, 30.0},
    {GUN_TEMPLATE_SMG, "Sub Machine Gun", 1, 0.12, 4.0, 44.0, 15.0, 1, 1, 8.0},
    {GUN_TEMPLATE_ASSAULT_RIFLE, "Assault Rifle", 2, 0.18, 7.0, 52.0, 32.0, 1, 1, 4.0},
    {GUN_TEMPLATE_MACHINE_GUN, "Machine Gun", 1, 0.08, 4.0, 46.0, 23.0, 1, 1, 14.0},
}};

// The position in this array is the rarity number, so rows can't be reordered. The weights add up
// to 100 (64 + 26 + 8.5 + 1.5), so each also reads as a percentage.
const std::array<Rarity, 4> RARITIES{{
    {"Common", {0.86f, 0.85f, 0.82f}, 64.0, {}},
    {"Magic", {0.46f, 0.66f, 1.0f}, 26.0, MAGIC_PREFIXES},
    {"Rare", {1.0f, 0.86f, 0.36f}, 8.5, RARE_PREFIXES},
    {"Unique", {0.94f, 0.52f, 0.2f}, 1.5, UNIQUE_PREFIXES},
}};

const std::array<Currency, 3> CURRENCIES{{
    {"bronze", "Bronze", {0.76f, 0.48f, 0.24f}, 0},
    {"silver", "Silver", {0.82f, 0.84f, 0.88f}, 1},
    {"gold", "Gold", {0.98f, 0.82f, 0.36f}, 2},
}};

const std::array<ContentItem, 1> QUEST_ITEMS{{
    {"demonic_village_shard",
     "Demonic Village Shard",
     "shard",
     {1.0f, 0.18f, 0.08f},
     3,
     "Use it to open a way to the Demonic Village. It shatters on use.",
     "demonic_village"},
}};

const std::array<ContentItem, 1> CONSUMABLES{{
    {CONSUMABLE_RAW_FISH,
     "Raw Fish",
     "fish",
     {0.56f, 0.66f, 0.72f},
     0,
     "Cold, slippery, and still giving you a look. Nobody in the town knows how to cook it yet.",
     ""},
}};

const std::array<CurrencyDrop, 1> CURRENCY_DROPS{{
    {"bronze", 1.0, 1, 9},
}};

const Slot* find_slot(std::string_view id) {
    return find_by_id(SLOTS, id);
}
const GunTemplate* find_gun_template(std::string_view id) {
    return find_by_id(GUN_TEMPLATES, id);
}
const Currency* find_currency(std::string_view id) {
    return find_by_id(CURRENCIES, id);
}
const ContentItem* find_quest_item(std::string_view id) {
    return find_by_id(QUEST_ITEMS, id);
}
const ContentItem* find_consumable(std::string_view id) {
    return find_by_id(CONSUMABLES, id);
}

// Level 5 gives 100 * 5 * 5 = 2500, level 0 gives 0, and a negative level gives the same goal as
// its positive twin. The square is written out here, so XP_GOAL_POWER has no effect on the result.
int64_t xp_goal(int64_t level) {
    // LIMIT is worked out for a base of 100 and has to be recalculated if XP_GOAL_BASE changes.
    // The range test comes before the multiplication because signed overflow is undefined.
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    // |level| above this squares past MAX / XP_GOAL_BASE; level^2 is never negative.
    constexpr int64_t LIMIT = 303'700'049;  // floor(sqrt(MAX / 100))
    if (level > LIMIT || level < -LIMIT) return MAX;
    return XP_GOAL_BASE * level * level;
}

}  // namespace game::Content
