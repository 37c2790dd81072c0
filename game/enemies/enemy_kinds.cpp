/*
 * Holds the fixed tables of enemy bodies and variants and looks entries up by id. A variant names
 * its body by id, so a caller goes from kind to variant() and from that variant's body field to
 * body(). Both lookups fall back to the first entry, which makes the order of the tables part of
 * their behaviour.
 */
#include "game/enemies/enemy_kinds.h"

namespace game::EnemyKinds {

namespace {

constexpr std::array<MaterialColor, 6> ZOMBIE_COLORS = {{
    {"Skin", {0.36f, 0.5f, 0.3f}},
    {"Shirt", {0.22f, 0.25f, 0.2f}},
    {"Pants", {0.17f, 0.15f, 0.13f}},
    {"Belt", {0.14f, 0.11f, 0.08f}},
    {"Hair", {0.08f, 0.07f, 0.06f}},
    {"Face", {1.0f, 0.75f, 0.7f}},
}};

EnemyVariant make(std::string_view id, std::string_view name, double speed, double run) {
    EnemyVariant v;
    v.id = id;
    v.name = name;
    v.speed = speed;
    v.run = run;
    return v;
}

// Without a tint the variant keeps DEFAULT_TINT: "strong" gets a red glow but stays {1.0, 0.58,
// 0.52}, while "blue" replaces both colours.
EnemyVariant tinted(EnemyVariant v, engine::Color glow, std::optional<engine::Color> tint = std::nullopt) {
    v.glow = glow;
    if (tint) v.tint = *tint;
    return v;
}

// The skeleton has to stay first in the returned array, because variant() answers unknown kinds
// with the front entry. Fields left unset keep the struct's defaults, so blue fires every 1.65 s
// and black every 1.15 s.
std::array<EnemyVariant, 7> make_variants() {
    EnemyVariant skeleton = make("skeleton", "Skeleton", 1.0, 1.15);
    EnemyVariant strong = tinted(make("strong", "Strong Skeleton", 2.0, 0.65), {1.0f, 0.07f, 0.03f});
    EnemyVariant blue = tinted(make("blue", "Blue Skeleton", 0.9, 1.05), {0.15f, 0.45f, 1.0f},
                               engine::Color{0.45f, 0.66f, 1.0f});
    blue.shoots = true;
    EnemyVariant black = tinted(make("black", "Black Skeleton", 0.9, 1.05), {0.05f, 0.05f, 0.06f},
                                engine::Color{0.16f, 0.16f, 0.18f});
    black.shoots = true;
    black.shot_interval = 1.15;
    black.ball_speed = 14.0;
    black.shot_damage = 13.0;
    black.ball_color = {0.07f, 0.07f, 0.08f, 1.0f};
    EnemyVariant green = tinted(make("green", "Green Skeleton", 1.0, 1.15), {0.15f, 0.9f, 0.25f},
                                engine::Color{0.5f, 0.95f, 0.55f});
    green.heals = true;
    EnemyVariant boss = make("boss", "Big Boss Skeleton", 0.55, 0.63);
    boss.scale = 3.0;
    boss.hp = 340.0;
    boss.damage = 3.0;
    EnemyVariant zombie = make("zombie", "Zombie", 0.7, 1.05);
    // Has to match an id in BODIES; a misspelt one would silently give the skeleton's model.
    zombie.body = "zombie";
    zombie.hp = 60.0;
    zombie.damage = 1.4;
    return {skeleton, strong, blue, black, green, boss, zombie};
}

}  // namespace

// The colour span views ZOMBIE_COLORS, which has static storage and so stays valid as long as this
// table.
const std::array<EnemyBody, 2> BODIES = {{
    {"skeleton",
     "models/skeleton.glb",
     1.6f,
     "Walking_Scan_with_Sudden_Look_Back",
     "Running",
     "Double_Combo_Attack",
     "mixamorig_Hips",
     {}},
    {"zombie", "models/humanoid.glb", 0.85f, "Idle", "Walk", "Punch", "", ZOMBIE_COLORS},
}};

const std::array<EnemyVariant, 7> VARIANTS = make_variants();

// The reference points into VARIANTS, so it stays valid after the call and there is no null to
// check for.
const EnemyVariant& variant(std::string_view kind) {
    for (const EnemyVariant& v : VARIANTS) {
        if (v.id == kind) return v;
    }
    return VARIANTS.front();
}

const EnemyBody& body(std::string_view id) {
    for (const EnemyBody& b : BODIES) {
        if (b.id == id) return b;
    }
    return BODIES.front();
}

}  // namespace game::EnemyKinds
