/*
 * Turns held input and button presses into movement, aim, shots and skill casts, acting on the
 * world through pointers that are tested before use; only rng is dereferenced unchecked. Control
 * takes two paths: update() moves, aims and fires while an aim is held, and try_cast() runs single
 * casts. Both gun paths meet in volley() and share the mana pool and the QUICKSHOT slot of
 * skill_cd, so neither can outrun the other's cooldown. left_button() only raises or drops
 * mouse_aiming, which the next update() acts on. tick_cooldowns() is separate from update(), so
 * cooldowns run on while a block holds the player still.
 */
#include "game/player/player_control.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/assert.h"
#include "game/combat/gun.h"
#include "game/combat/projectiles.h"
#include "game/dungeon/dungeon_map.h"
#include "game/enemies/enemies.h"
#include "game/enemies/enemy.h"
#include "game/loot/loot.h"
#include "game/player/player_stats.h"
#include "game/vfx/vfx.h"
#include "game/world/camera_rig.h"
#include "game/world/meshes.h"

namespace game {

namespace {

constexpr double STRIKE_DAMAGE = 16.0, STRIKE_REACH = 2.2;
constexpr double NOVA_DAMAGE = 13.0, NOVA_REACH = 3.4;
constexpr double POTION_SHARE = 0.45;
constexpr double FULL_LIFE_MARGIN = 0.5;
// Compared with squared lengths, so vectors shorter than about 0.01 count as having no direction.
constexpr float TINY = 0.0001f;

float length(engine::Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Shortens v to max_len but keeps its direction and leaves shorter vectors alone: (3, 4) limited
// to 1 becomes (0.6, 0.8), while (0.3, 0) stays a slow walk.
engine::Vec2 limit(engine::Vec2 v, float max_len) {
    const float len = length(v);
    if (len <= max_len || len <= 0.0f) return v;
    return {v.x / len * max_len, v.y / len * max_len};
}

glm::vec3 flat(const glm::vec3& v) {
    return {v.x, 0.0f, v.z};
}

float flat_len2(const glm::vec3& v) {
    return v.x * v.x + v.z * v.z;
}

}  // namespace

// Without stats the player counts as alive.
bool PlayerControl::dead() const {
    return stats && stats->dead;
}

// The gun skill has its cost in the worn gun's template instead of the skill table, so changing
// guns changes what QUICKSHOT costs.
double PlayerControl::skill_mana(int index) const {
    ENGINE_ASSERT(index >= 0 && index < Skills::COUNT, "skill index out of range");
    if (SKILLS[index].glyph == "gun") return stats ? stats->gun_template.mana : 0.0;
    return SKILLS[index].mana;
}

double PlayerControl::skill_cooldown(int index) const {
    ENGINE_ASSERT(index >= 0 && index < Skills::COUNT, "skill index out of range");
    if (SKILLS[index].glyph == "gun") {
        if (!stats) return 0.0;
        return Gun::cooldown(stats->gun_template, stats->stat(Content::STAT_ATTACK_SPEED));
    }
    return SKILLS[index].cd;
}

PlayerControl::SkillState PlayerControl::skill_state(int index) const {
    SkillState s;
    s.remaining = skill_cd[index];
    s.full = skill_cooldown(index);
    const double cost = skill_mana(index);
    // Only the displayed cost is rounded; lacking compares the exact one. With a cost of 4.6 and
    // 4.8 mana the slot shows 5 yet is not lacking, which agrees with what spend_mana() accepts.
    s.cost = static_cast<int>(std::lround(cost));
    s.lacking = cost > 0.0 && stats && stats->mana < cost;
    return s;
}

void PlayerControl::tick_cooldowns(double delta) {
    for (double& cd : skill_cd) {
        if (cd > 0.0) cd = std::max(0.0, cd - delta);
    }
}

// Sources add up before the limit, so opposite keys cancel, a stick and a key pushed the same way
// give no extra speed, and right plus down gives about (0.71, 0.71) instead of a faster diagonal.
engine::Vec2 PlayerControl::input_direction(const ControlInput& in) {
    engine::Vec2 dir = in.navigation;
    if (length(dir) <= STICK_DEADZONE) dir = {};
    dir.x += (in.right ? 1.0f : 0.0f) - (in.left ? 1.0f : 0.0f);
    dir.y += (in.down ? 1.0f : 0.0f) - (in.up ? 1.0f : 0.0f);
    if (length(in.touch_move) > STICK_DEADZONE) {
        dir.x += in.touch_move.x;
        dir.y += in.touch_move.y;
    }
    return limit(dir, 1.0f);
}

engine::Vec2 PlayerControl::best_stick(const ControlInput& in) {
    engine::Vec2 best = in.touch_aim;
    // Starting from at least the dead zone means a pad must beat both it and the touch stick. The
    // strict comparison below keeps the earlier source on a tie.
    float best_len = std::max(STICK_DEADZONE, length(best));
    for (const engine::Vec2& pad : in.gamepad_aims) {
        const float len = length(pad);
        if (len > best_len) {
            best = pad;
            best_len = len;
        }
    }
    if (length(best) <= STICK_DEADZONE) return {};
    return best;
}

glm::vec3 PlayerControl::ground_direction(engine::Vec2 v) const {
    if (camera) return flat(camera->ground_direction(v));
    // Without a camera, screen right is +x and screen down is +z.
    return {v.x, 0.0f, v.y};
}

glm::vec3 PlayerControl::stick_aim(const ControlInput& in) const {
    const engine::Vec2 best = best_stick(in);
    if (best.x == 0.0f && best.y == 0.0f) return glm::vec3(0.0f);
    const glm::vec3 dir = ground_direction(limit(best, 1.0f));
    // Normalizing a vector of almost no length would give NaN or a random direction, so it counts
    // as no aim.
    if (flat_len2(dir) < TINY) return glm::vec3(0.0f);
    return glm::normalize(dir);
}

glm::vec3 PlayerControl::move_split(const glm::vec3& from, const glm::vec3& delta) const {
    if (!map) return from + flat(delta);
    const float len = std::sqrt(flat_len2(delta));
    // At SPEED 10 a frame of 0.1 s covers 1.0, which gives ceil(1.0 / 0.4) = 3 steps of about
    // 0.33. The minimum of 1 keeps a zero move from dividing by zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(len / MAX_STEP)));
    const glm::vec3 step = flat(delta) / static_cast<float>(steps);
    glm::vec3 at = from;
    // Each step starts from where the wall test left the last one, so a blocked step carries over
    // into the rest of the move.
    for (int i = 0; i < steps; ++i) at = map->move_body(at, step);
    return at;
}

void PlayerControl::face(const glm::vec3& dir) {
    if (flat_len2(dir) < TINY) return;
    facing = glm::normalize(flat(dir));
}

void PlayerControl::take_mouse_aim(engine::Vec2 mouse) {
    if (!camera) return;
    const auto point = camera->ground_point(mouse);
    if (!point) return;
    const glm::vec3 to = flat(*point - position);
    // A pointer practically on the player gives no usable direction; the last aim stays in force.
    if (flat_len2(to) <= 0.01f * 0.01f) return;
    aim_dir = glm::normalize(to);
}

void PlayerControl::update(double delta, const ControlInput& in) {
    moving = false;
    // Leaving early also drops the mouse hold, so firing does not resume by itself when the block
    // ends; the button has to be pressed again.
    if (blocks.chat_open || blocks.typing || blocks.conversation) {
        mouse_aiming = false;
        fire_mana_blocked = false;
        return;
    }
    const engine::Vec2 dir = input_direction(in);
    moving = dir.x != 0.0f || dir.y != 0.0f;
    glm::vec3 move(0.0f);
    if (moving) {
        move = ground_direction(dir);
        // Moving comes before aiming, so the mouse direction and the muzzle are taken from this
        // frame's position.
        position = move_split(position, move * static_cast<float>(SPEED * delta));
        if (loot) loot->collect(position);
    }
    const glm::vec3 stick = stick_aim(in);
    const bool stick_aiming = flat_len2(stick) > TINY;
    if (stick_aiming) {
        aim_dir = stick;
    } else if (mouse_aiming && !touch_mode) {
        take_mouse_aim(in.mouse);
    }
    const bool aiming = stick_aiming || mouse_aiming;
    // aim_dir can still be zero here when the button is held but the mouse has not yet hit a
    // ground point; no shot goes off then.
    if (aiming && flat_len2(aim_dir) > 0.0f) held_fire();
    if (moving) face(move);
    if (!aiming) fire_mana_blocked = false;
}

void PlayerControl::held_fire() {
    // The cooldown is tested before spend_mana(), so frames between two shots cost nothing.
    if (!skills_allowed || !stats || !stats->has_gun() || skill_cd[Skills::QUICKSHOT] > 0.0) return;
    if (!stats->spend_mana(skill_mana(Skills::QUICKSHOT))) {
        // The flag limits mana_rejected to one per dry spell: holding fire without mana would
        // otherwise emit it frame after frame. A paid shot or letting go of the aim rearms it.
        if (!fire_mana_blocked) {
            fire_mana_blocked = true;
            mana_rejected.emit();
        }
        return;
    }
    fire_mana_blocked = false;
    skill_cd[Skills::QUICKSHOT] = skill_cooldown(Skills::QUICKSHOT);
    volley();
}

// Mana is paid after the other refusals, so a refused cast costs nothing, and the cooldown starts
// before the effect runs. A strike that hits nobody still pays and cools down. Without stats,
// casts other than the gun go through free of charge.
void PlayerControl::try_cast(int index) {
    if (blocks.chat_open || dead() || index < 0 || index >= Skills::COUNT) return;
    if (!skills_allowed) return;
    const Skill& skill = SKILLS[index];
    if (skill_cd[index] > 0.0) return skill_rejected.emit(index);
    if (skill.glyph == "gun" && !(stats && stats->has_gun())) return skill_rejected.emit(index);
    // With a maximum of 100 the potion is refused from 99.5 life upwards, so a sliver of missing
    // life does not waste it.
    if (skill.glyph == "potion" && stats && stats->health >= stats->max_health - FULL_LIFE_MARGIN) {
        return skill_rejected.emit(index);
    }
    if (stats && !stats->spend_mana(skill_mana(index))) return mana_rejected.emit();
    skill_cd[index] = skill_cooldown(index);
    if (skill.glyph == "strike") {
        strike();
    } else if (skill.glyph == "gun") {
        volley();
    } else if (skill.glyph == "nova") {
        nova();
    } else if (skill.glyph == "dash") {
        dash();
    } else if (skill.glyph == "potion" && stats) {
        stats->heal(stats->max_health * POTION_SHARE);
    }
    skill_confirmed.emit(index);
}

void PlayerControl::strike() {
    if (enemies) {
        // The arc follows facing, which comes from movement, and not the aim that volley() uses.
        for (Enemy* e : enemies->in_arc(position, facing, STRIKE_REACH)) enemies->damage(*e, STRIKE_DAMAGE);
    }
    if (!vfx) return;
    if (auto* slash = vfx->fade(Meshes::box({1.7f, 0.12f, 1.45f}), {1.0f, 0.86f, 0.55f, 0.8f}, 0.14f)) {
        const glm::vec3 at = position + facing * 1.0f + glm::vec3(0.0f, 0.9f, 0.0f);
        slash->set_position(at);
        slash->look_at(at + facing);
    }
}

void PlayerControl::nova() {
    if (enemies) {
        for (Enemy* e : enemies->in_radius(position, NOVA_REACH)) enemies->damage(*e, NOVA_DAMAGE);
    }
    if (vfx) vfx->ring(position + glm::vec3(0.0f, 0.2f, 0.0f), {0.55f, 0.86f, 1.0f, 0.75f}, 3.5f, 0.42f);
}

void PlayerControl::volley() {
    if (!stats) return;
    const Content::GunTemplate& gun = stats->gun_template;
    // A cast from the keys may come before any aim, and the shot then goes where the player faces.
    const glm::vec3 f = flat_len2(aim_dir) > 0.0f ? glm::normalize(flat(aim_dir)) : facing;
    const glm::vec3 muzzle = position + glm::vec3(0.0f, 0.95f, 0.0f) + f * 0.7f;
    // The draws come in a fixed order: the bullet count, then for each bullet its angle, if the
    // gun has spread, and its critical roll. Reordering them changes the results of a seeded
    // generator. They are made even without projectiles.
    const int count = Gun::bullet_count(gun, *rng);
    // The spread is the full cone in degrees: 30 lets each bullet stray up to 15 to either side.
    const double half_spread = glm::radians(gun.spread) / 2.0;
    const double speed = gun.speed + stats->stat(Content::STAT_PROJECTILE_SPEED);
    const double crit_chance = stats->stat(Content::STAT_CRIT_CHANCE);
    const double damage = gun.damage + stats->stat(Content::STAT_FIRE_DAMAGE);
    for (int i = 0; i < count; ++i) {
        glm::vec3 dir = f;
        if (half_spread > 0.0) {
            const float a = static_cast<float>(rng->randf_range(-half_spread, half_spread));
            // Turning about the vertical axis: x' = x cos + z sin, z' = -x sin + z cos.
            dir = {f.x * std::cos(a) + f.z * std::sin(a), 0.0f, -f.x * std::sin(a) + f.z * std::cos(a)};
        }
        // The chance is a percentage: 25 makes about one bullet in four critical. Each bullet
        // rolls for itself, so one volley can mix both kinds.
        const bool crit = rng->randf_range(0.0, 100.0) < crit_chance;
        if (projectiles)
            projectiles->fire(muzzle, dir, speed, gun.range, damage * (crit ? CRIT_MULTIPLIER : 1.0), crit);
    }
    if (!vfx) return;
    if (auto* flash = vfx->fade(Meshes::sphere(0.09f, 0.18f), {1.0f, 0.95f, 0.75f, 0.9f}, 0.05f)) {
        flash->set_position(muzzle);
        flash->look_at(muzzle + f);
        flash->set_scale({1.0f, 1.0f, 1.8f});
    }
}

void PlayerControl::dash() {
    const glm::vec3 start = position;
    const glm::vec3 step = facing * static_cast<float>(DASH_STEP);
    // At most 14 steps of 0.35, so 4.9 in all. Each is under MAX_STEP and gets a single wall test
    // in move_split().
    for (int i = 0; i < DASH_STEPS; ++i) {
        const glm::vec3 next = move_split(position, step);
        const glm::vec3 d = next - position;
        // Progress under 0.02 in a step means a wall stopped the dash. Sliding along a wall by
        // more than that lets it go on.
        if (glm::dot(d, d) < 0.0004f) break;
        position = next;
    }
    if (loot) loot->collect(position);
    const glm::vec3 travelled = flat(position - start);
    const float dist = std::sqrt(flat_len2(travelled));
    // A dash that barely moved draws no trail, which also keeps look_at() from getting a target
    // equal to its own position.
    if (dist < 0.25f || !vfx) return;
    if (auto* trail = vfx->fade(Meshes::box({0.4f, 0.08f, dist}), {0.75f, 0.86f, 1.0f, 0.5f}, 0.2f)) {
        const glm::vec3 mid = (start + position) * 0.5f + glm::vec3(0.0f, 0.25f, 0.0f);
        trail->set_position(mid);
        trail->look_at(mid + travelled);
    }
}

void PlayerControl::mouse_motion() {
    if (touch_mode) return;
    mouse_idle = 0.0;
}

void PlayerControl::left_button(bool pressed, engine::Vec2 mouse) {
    // A release during chat is ignored here, but update() clears the hold while chat is open.
    if (touch_mode || blocks.chat_open) return;
    if (pressed && !dead()) {
        mouse_aiming = true;
        take_mouse_aim(mouse);
    } else {
        mouse_aiming = false;
        fire_mana_blocked = false;
    }
}

bool PlayerControl::key_pressed(engine::KeyCode code) {
    if (dead()) return false;
    for (int i = 0; i < Skills::COUNT; ++i) {
        if (SKILLS[i].code == code) {
            // The key counts as taken even when try_cast() refuses the cast.
            try_cast(i);
            return true;
        }
    }
    return false;
}

bool PlayerControl::on_bullet_hit(const glm::vec3& at, double damage, bool crit) {
    if (!enemies) return false;
    Enemy* e = enemies->hit_by_shot(at);
    if (!e) return false;
    enemies->damage(*e, damage);
    // volley() has already multiplied a critical's damage, so the flag only adds the shake here.
    if (crit && camera) camera->add_shake(0.18f);
    return true;
}

std::shared_ptr<Enemy> PlayerControl::target(const std::shared_ptr<Enemy>& hovered, double delta) const {
    if (hovered) return hovered;
    if (!enemies) return nullptr;
    std::shared_ptr<Enemy> hit = enemies->last_hit.lock();
    if (!hit) return nullptr;
    // last_hit is a weak reference, so an enemy missing from the list can still be reached while
    // something else owns it.
    const bool gone = std::find(enemies->all.begin(), enemies->all.end(), hit) == enemies->all.end();
    if (gone) hit->tick_trail(delta);
    // An enemy hit 2.5 s ago is still shown if it is in the list (4 s hold) but dropped if it has
    // left it (1 s).
    const double hold = gone ? TARGET_KILL_HOLD : TARGET_HOLD;
    if (hit->since_hit < hold) return hit;
    enemies->last_hit.reset();
    return nullptr;
}

}  // namespace game
