#include "game/combat/projectiles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "game/combat/shot_path.h"
#include "game/dungeon/dungeon_map.h"
#include "game/vfx/vfx.h"
#include "game/world/meshes.h"

namespace game {

namespace {

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool Projectiles::fire(const glm::vec3& from, const glm::vec3& dir, double speed, double distance,
                       double damage, bool crit) {
    // The gun's speed and range are the template's plus gear from the backend: a speed of 0
    // or less would divide by zero or fly backwards, so such a bullet is never made.
    if (!(speed > 0.0) || !(distance > 0.0) || !std::isfinite(speed) || !std::isfinite(distance))
        return false;
    if (!finite(from) || !finite(dir) || glm::dot(dir, dir) < 1e-12f) return false;
    if (!_tracer_mesh) _tracer_mesh = Meshes::box(TRACER_SIZE);

    Bullet b;
    b.dir = glm::normalize(dir);
    b.speed = speed;
    b.life = b.max_life = distance / speed;
    b.damage = damage;
    b.crit = crit;
    b.color = tracer_color;
    b.mat = Vfx::glow_material(tracer_color);
    auto* node = emplace_child<engine::MeshInstance3D>("Bullet", _tracer_mesh, b.mat);
    node->set_position(from);
    // Its long side (z) along the flight.
    node->look_at(from + b.dir);
    b.node = node;
    _bullets.push_back(std::move(b));
    return true;
}

void Projectiles::_free(Bullet& b) {
    engine::MeshInstance3D* n = b.node.get();
    if (n == nullptr) return;
    if (n->is_inside_tree()) {
        n->queue_free();
    } else if (n->parent() != nullptr) {
        n->parent()->free_child(n);
    }
    b.node.reset();
}

void Projectiles::tick(double delta) {
    ENGINE_ASSERT(delta >= 0.0, "a frame never runs backwards");
    if (!(delta >= 0.0)) delta = 0.0;
    // By index: the hit callback may fire new bullets, which only append (they fly from the
    // next frame on) but may move the list.
    for (size_t k = _bullets.size(); k-- > 0;) {
        Bullet& b = _bullets[k];
        b.life -= delta;
        engine::MeshInstance3D* node = b.node.get();
        if (b.life <= 0.0 || node == nullptr) {
            _free(b);
            _bullets.erase(_bullets.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        const glm::vec3 from = node->position();
        const glm::vec3 to = from + b.dir * static_cast<float>(b.speed * delta);
        glm::vec3 end = to;
        const std::optional<double> wall =
            map != nullptr ? ShotPath::first_blocked(*map, from, to) : std::optional<double>(0.0);
        if (wall && *wall <= 0.0) {
            // It stands on no floor: it ends here, before any body is asked.
            end = from;
            b.life = 0.0;
        } else {
            const glm::vec3 reach = wall ? ShotPath::along(from, to, *wall) : to;
            end = reach;
            std::optional<double> taken;
            if (hit) {
                const double damage = b.damage;
                const bool crit = b.crit;
                taken = hit(from, reach, damage, crit);
            }
            Bullet& bb = _bullets[k];
            if (taken) {
                end = ShotPath::along(from, reach, std::clamp(*taken, 0.0, 1.0));
                if (vfx != nullptr) {
                    if (bb.crit) {
                        vfx->spark(end, CRIT_SPARK_COLOR);
                        vfx->spark(end + glm::vec3(0.0f, CRIT_SPARK_RISE, 0.0f), CRIT_SPARK_HIGH_COLOR);
                    } else {
                        vfx->spark(end, SPARK_COLOR);
                    }
                }
                bb.life = 0.0;
            } else if (wall) {
                bb.life = 0.0;
            }
        }
        Bullet& cur = _bullets[k];
        if (engine::MeshInstance3D* n = cur.node.get()) n->set_position(end);
        // A bullet that hit or met a wall shows nothing for the rest of this frame.
        const double left = cur.max_life > 0.0 ? std::max(cur.life, 0.0) / cur.max_life : 0.0;
        cur.mat->albedo_color = cur.color.with_alpha(cur.color.a * static_cast<float>(left));
    }
}

}  // namespace game
