/*
 * Spawns short-lived mesh effects and moves them by plain arithmetic. Each spawner creates a child
 * node with a material of its own and appends a matching record to `_effects`; `tick` then ages
 * the records, applies the motion of each kind, fades the materials and drops what has expired.
 * The glowing kinds go through `_add`, while bone pieces are built by `_bone` and moved by
 * `_bone_step`. A record reaches its node through a handle, which `tick` checks before using it.
 */
#include "game/vfx/vfx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/math/rng.h"
#include "engine/render/light3d.h"
#include "engine/render/transform3d.h"
#include "game/dungeon/dungeon_map.h"
#include "game/world/meshes.h"

namespace game {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

float rand_range(float lo, float hi) {
    return static_cast<float>(engine::global_rng().randf_range(lo, hi));
}

const char* kind_name(Vfx::Kind kind) {
    switch (kind) {
        case Vfx::Kind::FADE:
            return "Fade";
        case Vfx::Kind::RING:
            return "Ring";
        case Vfx::Kind::SPARK:
            return "Spark";
        case Vfx::Kind::FLASH:
            return "Flash";
        case Vfx::Kind::BONE:
            return "Bone";
    }
    return "Effect";
}

// The start values are shared by the spawners and `tick`, so the first step carries on from the
// size and brightness set at birth.
constexpr float RING_START = 0.25f;
constexpr float RING_HEIGHT = 0.35f;
constexpr float FLASH_START = 0.4f;
constexpr float FLASH_LIGHT_ENERGY = 5.0f;
constexpr float BONE_GLOW_ENERGY = 2.0f;
constexpr float BONE_GLOW_SECONDS = 0.5f;

}  // namespace

// Makes a new material on each call. `tick` writes the fading alpha into it, so two effects
// sharing one would fade together.
engine::StandardMaterialPtr Vfx::glow_material(const engine::Color& color) {
    auto m = engine::StandardMaterial::create(color);
    m->unshaded = true;
    m->transparent = true;
    m->cull_disabled = true;
    m->emission = engine::Color{color.r, color.g, color.b, 1.0f};
    m->emission_energy = GLOW_ENERGY;
    return m;
}

// The returned reference points into `_effects` and the next push may move the storage, so callers
// must finish with it before they spawn another effect.
Vfx::Effect& Vfx::_add(engine::MeshPtr mesh, const engine::Color& color, float life, Kind kind) {
    Effect e;
    e.mat = glow_material(color);
    e.node = emplace_child<engine::MeshInstance3D>(kind_name(kind), std::move(mesh), e.mat);
    e.color = color;
    e.life = e.max_life = life;
    e.kind = kind;
    _effects.push_back(std::move(e));
    return _effects.back();
}

engine::MeshInstance3D* Vfx::fade(engine::MeshPtr mesh, const engine::Color& color, float life) {
    return _add(std::move(mesh), color, life, Kind::FADE).node.get();
}

engine::MeshInstance3D* Vfx::ring(const glm::vec3& at, const engine::Color& color, float reach, float life,
                                  float inner) {
    // The torus has an outer radius of 1, so its x and z scale is also its outer radius in units.
    Effect& e = _add(Meshes::torus(inner, 1.0f), color, life, Kind::RING);
    e.reach = reach;
    engine::MeshInstance3D* n = e.node.get();
    n->set_position(at);
    // Born as it looks at t = 0, so a ring drawn before its first step does not pop.
    n->set_scale(glm::vec3(RING_START, RING_HEIGHT, RING_START));
    return n;
}

engine::MeshInstance3D* Vfx::spark(const glm::vec3& at, const engine::Color& color) {
    Effect& e =
        _add(Meshes::sphere(SPARK_RADIUS, 2.0f * SPARK_RADIUS, 64, 32), color, SPARK_LIFE, Kind::SPARK);
    const float a = rand_range(-0.5f, 0.5f);
    const float b = rand_range(-0.5f, 0.5f);
    e.velocity = {a, SPARK_RISE_SPEED, b};
    engine::MeshInstance3D* n = e.node.get();
    n->set_position(at);
    return n;
}

// The flash record is confined to its own block because the `ring` call after it grows `_effects`
// and may leave that reference dangling.
void Vfx::shatter(const glm::vec3& at, const glm::vec3& away) {
    {
        Effect& e = _add(Meshes::sphere(1.0f, 2.0f, 16, 8), engine::Color{1.0f, 0.86f, 0.6f, 0.7f}, 0.24f,
                         Kind::FLASH);
        e.reach = 1.5f;
        engine::MeshInstance3D* n = e.node.get();
        n->set_position(at + glm::vec3(0.0f, 1.0f, 0.0f));
        n->set_scale(FLASH_START);
        // `tick` finds this light again by the name "Light" to dim it, so the two names must
        // match.
        auto* light = n->emplace_child<engine::OmniLight3D>("Light");
        light->set_color(engine::Color{1.0f, 0.7f, 0.4f});
        light->set_energy(FLASH_LIGHT_ENERGY);
        light->set_range(6.0f);
    }
    ring(at + glm::vec3(0.0f, 0.08f, 0.0f), engine::Color{0.78f, 0.72f, 0.6f, 0.6f}, 2.6f, 0.5f, 0.85f);

    // The last argument of each `_bone` call is half the piece's thickness, so a piece lying flat
    // touches the floor: 0.42 / 2 = 0.21 here, 0.11 / 2 = 0.055 for the first boxes.
    _bone(at, away, Meshes::sphere(0.24f, 0.42f, 12, 6), 1.55f, 0.21f);
    for (int i = 0; i < 6; ++i) {
        const float l = rand_range(0.48f, 0.78f);
        _bone(at, away, Meshes::box({0.11f, 0.11f, l}), rand_range(0.4f, 1.3f), 0.055f);
    }
    for (int i = 0; i < 5; ++i) {
        const float l = rand_range(0.34f, 0.48f);
        _bone(at, away, Meshes::box({0.07f, 0.07f, l}), rand_range(0.9f, 1.3f), 0.035f);
    }
    for (int i = 0; i < 6; ++i) {
        const float s = rand_range(0.1f, 0.18f);
        _bone(at, away, Meshes::box(glm::vec3(s)), rand_range(0.3f, 1.5f), s / 2.0f);
    }

    for (int i = 0; i < 4; ++i) {
        const float a = rand_range(-0.3f, 0.3f);
        const float h = rand_range(0.6f, 1.4f);
        const float b = rand_range(-0.3f, 0.3f);
        spark(at + glm::vec3(a, h, b), engine::Color{1.0f, 0.7f, 0.35f});
    }
}

// Builds its record without `_add`, because a bone piece needs a lit, opaque material with an
// ember glow instead of the blended glow material.
void Vfx::_bone(const glm::vec3& at, const glm::vec3& away, engine::MeshPtr mesh, float start_height,
                float rest_height) {
    auto mat = engine::StandardMaterial::create(BONE_COLOR);
    mat->roughness = 0.8f;
    mat->emission = BONE_EMBER;
    mat->emission_energy = BONE_GLOW_ENERGY;

    Effect e;
    e.mat = mat;
    auto* n = emplace_child<engine::MeshInstance3D>(kind_name(Kind::BONE), std::move(mesh), mat);
    n->set_cast_shadow(false);
    e.node = n;
    e.color = BONE_COLOR;
    e.kind = Kind::BONE;
    e.reach = rest_height;

    const float a = rand_range(-0.2f, 0.2f);
    const float b = rand_range(-0.2f, 0.2f);
    n->set_position(at + glm::vec3(a, start_height, b));
    const float rx = rand_range(0.0f, TAU);
    const float ry = rand_range(0.0f, TAU);
    const float rz = rand_range(0.0f, TAU);
    n->set_rotation({rx, ry, rz});

    const float heading = rand_range(0.0f, TAU);
    const float throw_speed = rand_range(1.5f, 4.5f);
    const float away_speed = rand_range(1.5f, 3.5f);
    const float up_speed = rand_range(3.5f, 7.5f);
    // A random horizontal throw, a push along `away` and an upward kick are summed. A zero `away`
    // just drops the push; with a unit one the horizontal speed stays within 4.5 + 3.5 = 8.
    e.velocity = glm::vec3(std::cos(heading), 0.0f, std::sin(heading)) * throw_speed + away * away_speed +
                 glm::vec3(0.0f, up_speed, 0.0f);

    e.life = e.max_life = rand_range(1.3f, 1.9f);
    e.spin = rand_range(6.0f, 14.0f);
    const float ax = rand_range(-1.0f, 1.0f);
    const float ay = rand_range(-1.0f, 1.0f);
    const float az = rand_range(-1.0f, 1.0f);
    const glm::vec3 axis = engine::safe_normalize({ax, ay, az});
    // A zero vector cannot serve as a rotation axis, so that draw falls back to straight up.
    e.axis = glm::dot(axis, axis) > 0.0f ? axis : glm::vec3(0.0f, 1.0f, 0.0f);
    _effects.push_back(std::move(e));
}

// A node in the tree is queued for deletion, while one outside it is freed through its parent at
// once. Does nothing when the handle is already empty.
void Vfx::_free(Effect& e) {
    engine::MeshInstance3D* n = e.node.get();
    if (n == nullptr) return;
    if (n->is_inside_tree()) {
        n->queue_free();
    } else if (n->parent() != nullptr) {
        n->parent()->free_child(n);
    }
    e.node.reset();
}

void Vfx::tick(double delta) {
    const float dt = static_cast<float>(delta);
    // Walking backwards makes the erase harmless: it shifts only records already visited, so none
    // is skipped and birth order is kept. `e` is invalid after the erase, hence the `continue`.
    for (size_t k = _effects.size(); k-- > 0;) {
        Effect& e = _effects[k];
        e.life -= dt;
        engine::MeshInstance3D* n = e.node.get();
        if (e.life <= 0.0f || n == nullptr || n->is_queued_for_deletion()) {
            _free(e);
            _effects.erase(_effects.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        // Runs from 0 at birth towards 1 at the end. A `max_life` of zero counts as fully aged,
        // which avoids the division.
        const float t = e.max_life > 0.0f ? 1.0f - e.life / e.max_life : 1.0f;
        switch (e.kind) {
            case Kind::RING: {
                // Linear growth: with a reach of 2.6, t = 0.5 gives 0.25 + 2.35 * 0.5 = 1.425.
                const float s = RING_START + (e.reach - RING_START) * t;
                n->set_scale(glm::vec3(s, RING_HEIGHT, s));
                break;
            }
            case Kind::SPARK:
                n->translate(e.velocity * dt);
                break;
            case Kind::FLASH: {
                // The square root makes the flash swell fast and then slow down: with a reach of
                // 1.5, t = 0.25 already gives 0.4 + 1.1 * 0.5 = 0.95, while the light has only
                // dropped to 3.75.
                n->set_scale(FLASH_START + (e.reach - FLASH_START) * std::sqrt(t));
                if (auto* light = dynamic_cast<engine::OmniLight3D*>(n->find_child("Light"))) {
                    light->set_energy(FLASH_LIGHT_ENERGY * (1.0f - t));
                }
                break;
            }
            case Kind::BONE:
                _bone_step(e, dt);
                break;
            // Only the alpha changes, so the transform the caller gave the node stays as it is.
            case Kind::FADE:
                break;
        }
        // Scales the alpha at birth, not the current one, which would compound from frame to
        // frame: 0.7 at t = 0.5 gives 0.35. Bone pieces set their own alpha in `_bone_step`.
        if (e.kind != Kind::BONE && e.mat) e.mat->albedo_color = e.color.with_alpha(e.color.a * (1.0f - t));
    }
}

void Vfx::_bone_step(Effect& e, float delta) {
    engine::MeshInstance3D* n = e.node.get();
    const glm::vec3 pos = n->position();
    // Gravity changes the velocity before the move, so the new speed already counts in this step.
    e.velocity.y -= BONE_GRAVITY * delta;
    glm::vec3 next = pos + e.velocity * delta;

    if (map != nullptr) {
        // x before z, each against the cell it would enter: a wall sends the piece back with
        // 40 % of its speed on that axis.
        if (!map->floor_at(next.x, pos.z)) {
            next.x = pos.x;
            e.velocity.x *= -0.4f;
        }
        // Uses the x settled by the first test, so a diagonal move cannot slip past a corner into
        // a blocked cell.
        if (!map->floor_at(next.x, next.z)) {
            next.z = pos.z;
            e.velocity.z *= -0.4f;
        }
    }

    // `reach` is compared with the node's own y, so the resting height counts from y = 0 and not
    // from the point given to `shatter`.
    if (next.y <= e.reach) {
        next.y = e.reach;
        // A fast landing bounces: falling at 3 becomes rising at 1.14. A slower one stays down and
        // slides. Gravity adds 19 * delta to a resting piece each step, about 0.32 at 60 steps a
        // second, which stays under the 1.2 limit.
        if (e.velocity.y < -1.2f) {
            e.velocity.y *= -0.38f;
            e.velocity.x *= 0.65f;
            e.velocity.z *= 0.65f;
            e.spin *= 0.6f;
        } else {
            e.velocity.y = 0.0f;
            // Clamped at zero because a long step would otherwise reverse the slide: a delta of
            // 0.2 gives 1 - 1.6 = -0.6.
            const float slide = std::max(0.0f, 1.0f - 8.0f * delta);
            e.velocity.x *= slide;
            e.velocity.z *= slide;
            e.spin *= std::max(0.0f, 1.0f - 6.0f * delta);
        }
    }

    engine::Transform3D tr = n->transform();
    tr.origin = next;
    if (e.spin > 0.05f) {
        // Multiplying on the left turns the piece about an axis fixed in its parent's space, not
        // one that tumbles with it.
        tr.basis = engine::Transform3D::from_axis_angle(e.axis, e.spin * delta).basis * tr.basis;
    }
    n->set_transform(tr);

    const float age = e.max_life - e.life;
    // The ember cools linearly, to an energy of 1 after 0.25 s, and the `min` holds it at 0 from
    // 0.5 s on.
    e.mat->emission_energy = BONE_GLOW_ENERGY * (1.0f - std::min(age / BONE_GLOW_SECONDS, 1.0f));
    if (e.life < BONE_FADE) {
        // Blending is switched on only for the last stretch. Alpha starts near 1 there, so the
        // change does not show, and is 0.5 with 0.225 s left.
        e.mat->transparent = true;
        e.mat->albedo_color = e.color.with_alpha(e.life / BONE_FADE);
    }
}

}  // namespace game
