/*
 * Decides one enemy's frame and keeps its life. `think` measures the ground distance to the target
 * once, runs the shot and heal timers on it, and from these decides whether to chase; movement,
 * clip and facing all follow that decision. Shots and pulses leave only as flags, which the next
 * `think` clears, so the caller must read them in between. Hits reset `since_hit`, which
 * `tick_trail` then uses to time the life trail.
 */
#include "game/enemies/enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "game/combat/shot_path.h"
#include "game/dungeon/chase_route.h"
#include "game/dungeon/dungeon_map.h"

namespace game {

glm::vec3 Enemy::position() const {
    const engine::Node3D* pivot = node.get();
    return pivot != nullptr ? pivot->position() : glm::vec3(0.0f);
}

double Enemy::life_ratio() const {
    if (!(max_hp > 0.0)) return 0.0;
    // A killing hit can leave `hp` below 0, so the ratio is clamped.
    return std::clamp(hp / max_hp, 0.0, 1.0);
}

void Enemy::take_hit(double amount) {
    // Bullet damage comes from gear stats: a negative total must not heal, nor a NaN make the
    // enemy unkillable.
    if (!(amount > 0.0)) amount = 0.0;
    hp -= amount;
    since_hit = 0.0;
    aggro = true;
    if (hp <= 0.0) dead = true;
}

void Enemy::tick_trail(double delta) {
    if (!(delta > 0.0)) return;
    // With `before` 0.30 and a frame of 0.10, 0.05 s lies past the delay and the trail moves
    // 0.045. Before any hit `since_hit` is infinite and the subtraction gives NaN; std::min then
    // returns its first argument, so `delta` must stay first.
    const double before = since_hit;
    since_hit += delta;
    // Only the part of the frame after the delay drains, whatever the frame rate.
    const double draining = std::min(delta, since_hit - std::max(before, TRAIL_DELAY));
    if (since_hit <= TRAIL_DELAY || !(draining > 0.0)) return;
    const double goal = life_ratio();
    const double step = TRAIL_DRAIN * draining;
    trail = trail > goal ? std::max(goal, trail - step) : std::min(goal, trail + step);
}

bool Enemy::casting() const {
    if (!shoots && !heals) return false;
    const engine::AnimationPlayer* a = anim.get();
    return a != nullptr && a->is_playing() && a->current_clip() == clip_attack && a->position() < CAST_WINDOW;
}

void Enemy::_play(std::string_view clip, double playback) {
    engine::AnimationPlayer* a = anim.get();
    if (a == nullptr) return;
    if (a->is_playing() && a->current_clip() == clip) {
        if (a->speed() != playback) a->set_speed(playback);
        return;
    }
    // Also reached when the same clip has stopped, so a finished attack starts over while it is
    // still wanted.
    a->play(clip, playback, true);
}

bool Enemy::think(double delta, const glm::vec3& target, const DungeonMap& map, ChaseRoute& route) {
    ENGINE_ASSERT(delta >= 0.0, "a frame never runs backwards");
    if (!(delta >= 0.0)) delta = 0.0;
    engine::Node3D* pivot = node.get();
    if (pivot == nullptr) return false;
    glm::vec3 pos = pivot->position();
    const double dist = ShotPath::ground_distance(pos, target);
    const double swing = SWING_REACH * scale;

    if (dist < AGGRO_RANGE) aggro = true;
    fired = false;
    pulsed = false;
    bool holding = false;

    // Timers keep what a frame overshoots, so balls and pulses come at their interval whatever
    // the frame rate.
    if (shoots && aggro && dist <= SHOT_RANGE && dist > SHOT_MIN) {
        shot_wait -= delta;
        holding = dist <= SHOT_HOLD;
        if (shot_wait <= 0.0) {
            fired = true;
            // A wait of 0.01 and a frame of 0.03 with a 2 s interval leave 1.98. A frame longer
            // than the interval still fires once; the floor of 0 drops the remaining debt.
            shot_wait = std::max(shot_wait + shot_interval, 0.0);
        }
    }
    if (heals && aggro) {
        heal_wait -= delta;
        if (heal_wait <= 0.0) {
            pulsed = true;
            heal_wait = std::max(heal_wait + heal_interval, 0.0);
        }
    }

    // Read before `_play` changes the clip. A pulse starting this frame may not count as casting
    // yet, so `pulsed` is tested beside it to keep the healer standing.
    const bool is_casting = casting();
    const bool chasing = aggro && dist > swing && !holding && !(heals && (pulsed || is_casting));

    glm::vec3 aim = target;
    if (chasing) {
        aim = route.chase_point(map, pos, target);
        const glm::vec3 step(aim.x - pos.x, 0.0f, aim.z - pos.z);
        const double length = std::sqrt(static_cast<double>(glm::dot(step, step)));
        if (length > MIN_STEP && std::isfinite(length)) {
            // Capped at the distance left, so a long frame cannot overshoot the chase point.
            const double travel = std::min(BASE_SPEED * speed * delta, length);
            pos = map.move_body(pos, step * static_cast<float>(travel / length));
            pivot->set_position(pos);
        }
    }

    if (chasing) {
        _play(clip_run, run);
    } else if (dist <= swing || fired || pulsed || is_casting) {
        _play(clip_attack, 1.0);
    } else {
        _play(clip_idle, 1.0);
    }

    if (chasing || holding || (heals && (pulsed || is_casting))) {
        glm::vec2 look(aim.x - pos.x, aim.z - pos.z);
        // The step may have ended on the chase point, leaving no usable direction; the target is
        // tried instead, and failing that the old facing stays.
        if (glm::dot(look, look) < MIN_LOOK) look = glm::vec2(target.x - pos.x, target.z - pos.z);
        if (glm::dot(look, look) >= MIN_LOOK) {
            // The pivot's -z faces the look point; the model under it is turned half a turn.
            pivot->set_rotation(glm::vec3(0.0f, std::atan2(-look.x, -look.y), 0.0f));
        }
    }
    // Uses the distance from before the step. Contact reaches farther than the swing (3.0 against
    // 2.4 at scale 2), so a chasing enemy can already touch.
    return dist < CONTACT_RANGE * scale;
}

}  // namespace game
