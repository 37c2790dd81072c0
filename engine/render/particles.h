#pragma once
// Particle emitters simulated on the CPU and drawn as camera-facing quads in one instanced draw
// per emitter (the emitter is an instanced mesh the 3D renderer draws like any other).
//
// An emitter keeps a fixed pool of `amount` particles. Within each cycle of `lifetime` seconds
// particle k of the cycle is born at k * lifetime * (1 - explosiveness) / amount, so a steady
// emitter holds `amount` particles (explosiveness 1 fires them all at the start of the cycle).
// A birth takes its place from the emission box, its direction from a cone of `spread` degrees
// about `direction`, a speed and a scale from their ranges and a colour from the initial ramp;
// then the particle falls under `gravity` (integrated exactly, so big steps land where small
// ones do) until it has lived `lifetime` seconds. Its drawn colour is the emitter's colour times
// its birth colour times the ramp over its life; its drawn size the quad times its scale times
// the scale curve over its life.
//
// Randomness comes from engine::global_rng(): emitters are the one part of a view that differs
// between clients. Each birth takes the same number of draws whatever the settings (also one
// that a long step never shows), so a seeded generator replays a run exactly and a preprocess
// lands where running ahead would.
//
// Stepping is the node's _process (so it pauses with its owner); `advance` runs it by hand
// (headless tools, tests). Once the pool exists a step allocates nothing.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/signal.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/render/multimesh.h"
#include "engine/render/standard_material.h"

namespace engine {

// Colour stops over 0..1, blended linearly between neighbours and held beyond the ends. Colours
// are display colours. No stops: white.
struct ParticleColorRamp {
    struct Stop {
        float offset = 0.0f;
        Color color;
    };
    std::vector<Stop> stops;  // kept sorted by add()

    ParticleColorRamp() = default;
    ParticleColorRamp(std::initializer_list<Stop> list);
    void add(float offset, Color color);
    Color sample(float t) const;
    bool empty() const { return stops.empty(); }
};

// A number over 0..1 (the scale over a particle's life), blended linearly. No points: 1.
struct ParticleCurve {
    struct Point {
        float offset = 0.0f;
        float value = 1.0f;
    };
    std::vector<Point> points;  // kept sorted by add()

    ParticleCurve() = default;
    ParticleCurve(std::initializer_list<Point> list);
    void add(float offset, float value);
    float sample(float t) const;
    bool empty() const { return points.empty(); }
};

struct Particle {
    // In the simulation space: the world for world-space emitters, else the emitter's own space.
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;    // seconds since birth
    float scale = 1.0f;  // drawn at quad size times this (times the scale curve)
    Color color;         // from the initial ramp at birth (display colour)
    uint64_t birth = 0;  // birth number since the emission started (orders the pool)
    bool alive = false;
};

class ParticleEmitter3D : public MultiMeshInstance3D {
public:
    static constexpr int MAX_AMOUNT = 100000;

    explicit ParticleEmitter3D(std::string name = "", int amount = 8);

    // ---- Emission ----
    // Pool size, 1..MAX_AMOUNT; changing it restarts.
    int amount() const { return _amount; }
    void set_amount(int amount);
    // Seconds each particle lives (at least 0.001).
    float lifetime() const { return _lifetime; }
    void set_lifetime(float seconds);
    // 0 spreads a cycle's births over the cycle; 1 fires them together at its start.
    float explosiveness() const { return _explosiveness; }
    void set_explosiveness(float e);
    // One cycle of births, then `emitting` turns off (with `finished`) once the last one dies.
    bool one_shot() const { return _one_shot; }
    void set_one_shot(bool on) { _one_shot = on; }
    // Seconds run ahead when emission (re)starts, so the emitter shows its steady state at once.
    // Runs on the first step after construction or restart(), where the emitter then stands.
    float preprocess() const { return _preprocess; }
    void set_preprocess(float seconds);
    // False (the default): particles live in world space and stay where they were born when
    // the emitter moves. True: they move with the emitter. Changing it restarts.
    bool local_coords() const { return _local_coords; }
    void set_local_coords(bool on);
    bool emitting() const { return _emitting; }
    // Turning on resumes births with a fresh cycle (particles alive stay); off lets them die out.
    void set_emitting(bool on);
    // Clears the particles, re-arms the preprocess and starts emitting from a fresh cycle.
    void restart();

    // ---- Births, in the emitter's own space ----
    // Half extents of the box births are placed in, about the emitter's origin.
    const glm::vec3& emission_box_extents() const { return _box_extents; }
    void set_emission_box_extents(const glm::vec3& half_extents);
    // The cone's axis (a zero vector keeps the old one) and its half-angle in degrees (0..180;
    // 180 is every direction).
    const glm::vec3& direction() const { return _direction; }
    void set_direction(const glm::vec3& direction);
    float spread() const { return _spread; }
    void set_spread(float degrees);
    // Speed at birth, drawn uniformly (bounds swapped when reversed; negative counts as 0).
    float initial_velocity_min() const { return _velocity_min; }
    float initial_velocity_max() const { return _velocity_max; }
    void set_initial_velocity(float min_speed, float max_speed);
    // Scale at birth, drawn uniformly (same rules).
    float scale_min() const { return _scale_min; }
    float scale_max() const { return _scale_max; }
    void set_scale_range(float min_scale, float max_scale);
    // Acceleration in the simulation space (world for world-space emitters), units per s².
    const glm::vec3& gravity() const { return _gravity; }
    void set_gravity(const glm::vec3& g) { _gravity = g; }

    // ---- Looks ----
    Color color() const { return _color; }
    void set_color(Color c) { _color = c; }
    // Each birth samples this ramp at a random point (none: white).
    ParticleColorRamp color_initial_ramp;
    // Over each particle's life, 0 at birth to 1 at death (none: white).
    ParticleColorRamp color_ramp;
    // Over each particle's life (none: 1).
    ParticleCurve scale_curve;
    // The quad each particle is drawn as, in world units.
    Vec2 quad_size() const { return _quad_size; }
    void set_quad_size(Vec2 size);
    // An unshaded camera-facing material that takes the particle colours, additive or alpha
    // blended. The emitter starts with make_material(white, true); set_material_override
    // replaces it (a custom material must billboard the quad itself).
    static StandardMaterialPtr make_material(Color albedo = Color::white(), bool additive = true);
    // When set, the emitter's bounds in its own space (a fixed box saves measuring the cloud).
    const std::optional<AABB>& visibility_aabb() const { return _visibility_aabb; }
    void set_visibility_aabb(std::optional<AABB> box) { _visibility_aabb = box; }
    std::optional<AABB> local_aabb() const override;

    // ---- Stepping and reading ----
    // One step of `delta` seconds (negative or non-finite counts as 0), then the drawn
    // instances are rewritten.
    void advance(double delta);
    const std::vector<Particle>& particles() const { return _pool; }
    size_t alive_count() const { return _alive; }
    // A particle's position in the world, whichever space it lives in.
    glm::vec3 particle_world_position(const Particle& p) const;

    // A one-shot emitter's last particle died (emitting is off by then).
    Signal<> finished;

protected:
    void _process(double delta) override { advance(delta); }

private:
    void _step(double delta);
    void _spawn(uint64_t birth, double age);
    size_t _free_slot();
    void _sync_instances();
    double _birth_time(uint64_t birth) const;

    int _amount;
    float _lifetime = 1.0f;
    float _explosiveness = 0.0f;
    bool _one_shot = false;
    float _preprocess = 0.0f;
    bool _local_coords = false;
    bool _emitting = true;

    glm::vec3 _box_extents{0.0f};
    glm::vec3 _direction{0.0f, 1.0f, 0.0f};
    float _spread = 45.0f;
    float _velocity_min = 0.0f, _velocity_max = 0.0f;
    float _scale_min = 1.0f, _scale_max = 1.0f;
    glm::vec3 _gravity{0.0f, -9.8f, 0.0f};
    Color _color = Color::white();
    Vec2 _quad_size{0.1f, 0.1f};
    std::optional<AABB> _visibility_aabb;

    std::vector<Particle> _pool;
    size_t _alive = 0;
    size_t _cursor = 0;        // where the search for a free slot starts
    double _time = 0.0;        // seconds since the current emission started
    uint64_t _next_birth = 0;  // births are numbered from the start of the emission
    bool _preprocess_pending = true;
};

}  // namespace engine
