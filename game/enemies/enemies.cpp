/*
 * Builds enemies from placed entries, steps them each frame and settles hits in both directions.
 * tick lets each active enemy think, turns its fired and pulsed flags into balls and healing
 * waves, and moves the balls last. Attacks on enemies find their targets through the radius, arc
 * and shot queries and land through damage. A dead enemy stays in the list until reap announces
 * and frees it. Handlers of touched_player and killed run inside the loops that emit them and may
 * change the lists, so those loops go by index and check it again.
 */
#include "game/enemies/enemies.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string_view>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/math/rng.h"
#include "engine/render/model.h"
#include "game/combat/shot_path.h"
#include "game/enemies/enemy_body.h"
#include "game/vfx/vfx.h"
#include "game/world/meshes.h"

namespace game {

namespace {

// Accepts null, so a handle whose node is already gone can be passed straight in. A node outside
// the tree is freed through its parent instead of being queued.
void free_node(engine::Node* n) {
    if (n == nullptr) return;
    if (n->is_inside_tree()) {
        n->queue_free();
    } else if (n->parent() != nullptr) {
        n->parent()->free_child(n);
    }
}

glm::vec3 raised(const glm::vec3& at, float height) {
    return at + glm::vec3(0.0f, height, 0.0f);
}

}  // namespace

// The default source loads from the path; it can be replaced, and spawn treats an empty one as
// having no models.
Enemies::Enemies(std::string name)
    : engine::Node3D(std::move(name)),
      model_source([](const std::string& path) { return engine::Model::load(path); }) {}

// ---------------------------------------------------------------------------------------------
// Spawning

void Enemies::spawn(const std::vector<PlacedEnemy>& placed) {
    // Each body's model file is read once per call, whether or not it could be read.
    std::map<std::string_view, BodyModel> models;
    for (const PlacedEnemy& entry : placed) {
        const EnemyVariant& variant = EnemyKinds::variant(entry.kind);
        const EnemyBody& body = EnemyKinds::body(variant.body);
        auto found = models.find(body.id);
        if (found == models.end()) {
            BodyModel model;
            if (model_source) model.data = model_source(std::string(body.model));
            found = models.emplace(body.id, std::move(model)).first;
        }
        all.push_back(_spawn_one(entry, variant, body, found->second));
    }
    // Counts everything in the list, including enemies left from an earlier call. reap does not
    // lower it.
    total = static_cast<int>(all.size());
}

// Draws from the global generator: the facing first, then a first wait for shooters and one for
// healers, so the number of draws depends on the variant.
std::shared_ptr<Enemy> Enemies::_spawn_one(const PlacedEnemy& placed, const EnemyVariant& variant,
                                           const EnemyBody& body, BodyModel& model) {
    engine::MapRng& rng = engine::global_rng();
    auto* pivot = emplace_child<engine::Node3D>("Enemy");
    pivot->set_position(DungeonMap::tile_center(placed.cell));
    pivot->set_rotation_y(static_cast<float>(rng.randf_range(0.0, 2.0 * std::numbers::pi)));

    engine::AnimationPlayer* player = nullptr;
    std::unique_ptr<engine::ModelInstance> made;
    if (model.data) made = engine::Model::instantiate(model.data, std::string(body.id));
    if (made) {
        engine::ModelInstance* instance = pivot->add_child(std::move(made));
        // The model's front looks the way the pivot's facing points.
        instance->set_rotation_y(std::numbers::pi_v<float>);
        // Body and variant scales multiply: 0.5 and 1.2 give 0.6.
        instance->set_scale(static_cast<float>(body.model_scale * variant.scale));
        player = instance->animation_player();
        if (player != nullptr) {
            if (!body.hip_pin.empty()) EnemyBodies::pin_hips(*instance, body.hip_pin);
            const std::string missing = EnemyBodies::missing_clips(*player, body);
            // The flag lives in spawn's entry for the body, so ten enemies of one body give one
            // warning per call.
            if (!missing.empty() && !model.warned) {
                model.warned = true;
                engine::log::warn("enemy body '" + std::string(body.id) + "' lacks the clips " + missing +
                                  "; its enemies stand still in them");
            }
        }
        EnemyBodies::recolor(*instance, body.colors);
        if (variant.glow) EnemyBodies::glow(*instance, *variant.glow, variant.tint);
    }
    // player is still null here when the model could not be made. The result is used without a
    // check, so ready_clips has to return a player in that case too.
    player = EnemyBodies::ready_clips(*pivot, player, body);
    player->play(body.clip_idle);

    auto e = std::make_shared<Enemy>();
    e->index = placed.kill_id;
    e->node = pivot;
    e->anim = player;
    e->clip_idle = body.clip_idle;
    e->clip_run = body.clip_run;
    e->clip_attack = body.clip_attack;
    e->name = variant.name;
    e->speed = variant.speed;
    e->run = variant.run;
    e->scale = variant.scale;
    e->damage = variant.damage;
    e->shoots = variant.shoots;
    e->shot_interval = variant.shot_interval;
    // The variant's general damage scales its shots as well: 8 at a damage of 1.5 makes 12.
    e->shot_damage = variant.shot_damage * variant.damage;
    e->ball_speed = variant.ball_speed;
    e->ball_color = variant.ball_color;
    e->heals = variant.heals;
    e->heal_interval = variant.heal_interval;
    e->heal_amount = variant.heal_amount;
    e->heal_radius = variant.heal_radius;
    // A random first wait keeps shooters spawned together from firing in step.
    if (e->shoots) e->shot_wait = rng.randf_range(0.2, e->shot_interval);
    if (e->heals) e->heal_wait = rng.randf_range(0.4, e->heal_interval);
    e->hp = e->max_hp = variant.hp;
    // Measured once the model is attached and scaled, so the height belongs to this enemy and not
    // to the bare body.
    e->body_height = Meshes::height_of(pivot);
    return e;
}

// ---------------------------------------------------------------------------------------------
// One frame

void Enemies::tick(double delta, const glm::vec3& player_at) {
    ENGINE_ASSERT(delta >= 0.0, "a frame never runs backwards");
    // Written as a negation so that NaN, which fails every comparison, is caught too. Such a
    // frame, like a negative or infinite one, counts as zero seconds long.
    if (!(delta >= 0.0) || !std::isfinite(delta)) delta = 0.0;
    // A single one-cell map, made on first use, stands in while no map is set, since think takes a
    // reference.
    static const DungeonMap no_map = [] {
        DungeonMap m;
        m.reset(1, 1);
        return m;
    }();
    const DungeonMap& grid = map != nullptr ? *map : no_map;
    // By index and holding each enemy: handlers of touched_player run inside this loop.
    for (size_t i = 0; i < all.size(); ++i) {
        const std::shared_ptr<Enemy> e = all[i];
        if (!e->is_active()) continue;
        if (e->think(delta, player_at, grid, route))
            touched_player.emit(Enemy::CONTACT_DPS * e->damage * delta);
        if (e->fired) _launch(*e, player_at);
        if (e->pulsed) _pulse(*e);
    }
    // After the enemies, so a ball launched in this frame already moves in it.
    _fly(delta, player_at);
}

void Enemies::_launch(const Enemy& e, const glm::vec3& player_at) {
    glm::vec3 origin = raised(e.position(), BALL_ORIGIN_HEIGHT * static_cast<float>(e.scale));
    const glm::vec3 aim = raised(player_at, BALL_AIM_HEIGHT);
    glm::vec3 dir = aim - origin;
    // Refuses an aim closer than 0.01, too short to normalise, and a speed of 0, which the
    // lifetime below divides by. The negated form also stops NaN.
    if (!(glm::dot(dir, dir) >= 0.0001f) || !(e.ball_speed > 0.0)) return;
    dir = glm::normalize(dir);
    origin += dir * BALL_MUZZLE;
    // Made at the first shot and shared by the balls after it.
    if (!_ball_mesh) _ball_mesh = Meshes::sphere(BALL_RADIUS, 2.0f * BALL_RADIUS, 14, 8);
    auto* node = emplace_child<engine::MeshInstance3D>("Ball", _ball_mesh, Vfx::glow_material(e.ball_color));
    node->set_position(origin);
    Shot s;
    s.node = node;
    s.dir = dir;
    s.speed = e.ball_speed;
    // Lifetime follows from speed, so each ball can cover the same BALL_REACH: one twice as fast
    // lives half as long.
    s.life = BALL_REACH / e.ball_speed;
    s.damage = e.shot_damage;
    s.color = e.ball_color;
    _shots.push_back(s);
    if (vfx != nullptr) vfx->spark(origin, e.ball_color);
}

// Runs backwards, so erasing entry k does not shift those still to visit. A ball that ends in this
// frame only has its life set to 0; its node stays at the point of impact until the next call
// removes it.
void Enemies::_fly(double delta, const glm::vec3& player_at) {
    for (size_t k = _shots.size(); k-- > 0;) {
        if (k >= _shots.size()) continue;  // a handler of touched_player changed the list
        Shot& s = _shots[k];
        s.life -= delta;
        engine::MeshInstance3D* node = s.node.get();
        if (s.life <= 0.0 || node == nullptr) {
            free_node(node);
            _shots.erase(_shots.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        const glm::vec3 from = node->position();
        const glm::vec3 to = from + s.dir * static_cast<float>(s.speed * delta);
        // The whole segment of this frame, nearest first: a wall before the player ends the
        // ball, and the player anywhere on the floor part of it takes the ball.
        const std::optional<double> wall =
            map != nullptr ? ShotPath::first_blocked(*map, from, to) : std::optional<double>(0.0);
        const glm::vec3 reach = wall ? ShotPath::along(from, to, *wall) : to;
        std::optional<double> hit;
        // A wall at 0 blocks the ball where it already is, so the player is not tested. That is
        // also the case without a map, where the ball ends at once.
        if (!wall || *wall > 0.0) hit = ShotPath::circle_entry(from, reach, player_at, BALL_HIT);
        if (hit) {
            const glm::vec3 at = ShotPath::along(from, reach, *hit);
            node->set_position(at);
            // Everything needed from s is settled before the emit: the life is zeroed and damage
            // and colour are copied. A handler may change the list and leave s dangling, so s is
            // not touched afterwards.
            s.life = 0.0;
            const double damage = s.damage;
            const engine::Color color = s.color;
            if (vfx != nullptr) {
                vfx->spark(at, color);
                vfx->spark(raised(at, BALL_SPARK_RISE), color.lightened(BALL_SPARK_LIGHTEN));
            }
            touched_player.emit(damage);
            continue;
        }
        node->set_position(reach);
        if (wall) s.life = 0.0;
    }
}

// Heals every wounded active enemy in reach that clear_ground accepts from the caster's position,
// the caster included.
void Enemies::_pulse(const Enemy& caster) {
    const glm::vec3 at = caster.position();
    if (vfx != nullptr) {
        vfx->ring(raised(at, HEAL_RING_LIFT), HEAL_COLOR.with_alpha(HEAL_RING_ALPHA),
                  static_cast<float>(caster.heal_radius), HEAL_RING_LIFE, HEAL_RING_INNER);
        vfx->spark(raised(at, HEAL_CASTER_SPARK * static_cast<float>(caster.scale)), HEAL_COLOR);
    }
    for (const std::shared_ptr<Enemy>& e : all) {
        if (!e->is_active() || !(e->hp < e->max_hp)) continue;
        const glm::vec3 pos = e->position();
        // Enemies larger than normal are reached from further off: a scale of 1.5 adds half of
        // HEAL_REACH_GROWTH, a scale of 1 or less adds nothing.
        const double reach = caster.heal_radius + std::max(e->scale - 1.0, 0.0) * HEAL_REACH_GROWTH;
        if (ShotPath::ground_distance(at, pos) > reach) continue;
        if (!ShotPath::clear_ground(map, at, pos)) continue;
        // Capped at full health: 95 of 100 healed by 10 ends at 100.
        e->hp = std::min(e->max_hp, e->hp + caster.heal_amount);
        // Lifts the trail along with the health, so it is not left below the current ratio.
        e->trail = std::max(e->trail, e->life_ratio());
        if (e.get() != &caster && vfx != nullptr) {
            vfx->spark(raised(pos, HIT_SPARK_HEIGHT * static_cast<float>(e->scale)), HEAL_COLOR);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Damage, queries, reaping

void Enemies::damage(Enemy& e, double amount) {
    e.take_hit(amount);
    // A weak reference, so remembering the last target does not keep it alive after reap.
    last_hit = e.weak_from_this();
    // A hit still counts when the enemy's node is gone; it just shows no spark.
    if (vfx != nullptr && e.node.alive()) {
        vfx->spark(raised(e.position(), HIT_SPARK_HEIGHT * static_cast<float>(e.scale)), HIT_SPARK);
    }
}

// The pointers are borrowed from the list. Do not keep them past a reap, which may release the
// enemies.
std::vector<Enemy*> Enemies::in_radius(const glm::vec3& at, double base) const {
    std::vector<Enemy*> out;
    for (const std::shared_ptr<Enemy>& e : all) {
        if (!e->is_active()) continue;
        if (ShotPath::ground_distance(at, e->position()) <= e->reach(base)) out.push_back(e.get());
    }
    return out;
}

std::vector<Enemy*> Enemies::in_arc(const glm::vec3& at, const glm::vec3& forward, double base) const {
    glm::vec2 front(forward.x, forward.z);
    const float front_length = glm::length(front);
    // A forward pointing straight up or down has no ground direction; front then stays zero and
    // every cosine below comes out as 0.
    front = front_length > 0.0f ? front / front_length : glm::vec2(0.0f);
    std::vector<Enemy*> out;
    for (Enemy* e : in_radius(at, base)) {
        const glm::vec3 pos = e->position();
        const glm::vec2 to(pos.x - at.x, pos.z - at.z);
        const double dist = glm::length(to);
        // dot / dist is the cosine of the angle to front: a target 3 aside and 4 ahead gives 4 / 5
        // = 0.8. Enemies within ARC_NEAR count in any direction, and the dist > 0 test guards the
        // division.
        if (dist <= ARC_NEAR || (dist > 0.0 && glm::dot(to, front) / dist >= ARC_MIN_DOT)) out.push_back(e);
    }
    return out;
}

// Gives the first match in list order, which need not be the nearest.
Enemy* Enemies::hit_by_shot(const glm::vec3& at) const {
    for (const std::shared_ptr<Enemy>& e : all) {
        if (e->is_active() && ShotPath::ground_distance(at, e->position()) <= e->reach(HURT_RADIUS))
            return e.get();
    }
    return nullptr;
}

std::optional<Enemies::ShotHit> Enemies::hit_by_segment(const glm::vec3& from, const glm::vec3& to) const {
    // The segment's bounds on the ground settle most enemies with four comparisons.
    const double lo_x = std::min(from.x, to.x), hi_x = std::max(from.x, to.x);
    const double lo_z = std::min(from.z, to.z), hi_z = std::max(from.z, to.z);
    std::optional<ShotHit> best;
    for (const std::shared_ptr<Enemy>& e : all) {
        if (e->dead) continue;
        const engine::Node3D* pivot = e->node.get();
        if (pivot == nullptr) continue;
        const glm::vec3& pos = pivot->position();
        const double reach = e->reach(HURT_RADIUS);
        // Skips an enemy whose circle cannot touch the segment's bounds: for x from 2 to 5 and a
        // reach of 1, one at x = 0.5 ends at 1.5 and is out.
        if (pos.x + reach < lo_x || pos.x - reach > hi_x || pos.z + reach < lo_z || pos.z - reach > hi_z)
            continue;
        const std::optional<double> t = ShotPath::circle_entry(from, to, pos, reach);
        // Keeps the earliest entry along the segment. The strict comparison leaves a tie with the
        // enemy listed first.
        if (t && (!best || *t < best->t)) best = ShotHit{e.get(), *t};
    }
    return best;
}

int Enemies::reap() {
    int count = 0;
    for (size_t i = all.size(); i-- > 0;) {
        // The bound is checked again because a handler of killed may have shortened the list.
        if (i >= all.size() || !all[i]->dead) continue;
        // Out of the list first, so nothing the handler does can see or announce it again.
        const std::shared_ptr<Enemy> e = all[i];
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
        // The node is freed only after this, so handlers can still read the enemy's position.
        killed.emit(*e);
        free_node(e->node.get());
        // Others may still hold this enemy, so its handles are cleared rather than left on a node
        // being freed.
        e->node.reset();
        e->anim.reset();
        ++count;
    }
    return count;
}

void Enemies::calm() {
    for (const std::shared_ptr<Enemy>& e : all) e->aggro = false;
}

// Only marks them; the killed signals and the freeing come with the next reap.
void Enemies::kill_all() {
    for (const std::shared_ptr<Enemy>& e : all) e->dead = true;
}

}  // namespace game
