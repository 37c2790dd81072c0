/*
 * Simulates particles on the CPU in a fixed pool and writes the living ones out as mesh instances.
 * advance() runs any pending preprocess as one long _step, then the real step, then
 * _sync_instances. A step first ages and moves the particles that already exist, then works
 * through the numbered births due before the new time, giving each one its age so far. _time and
 * _next_birth form the birth schedule, while _alive mirrors the pool's alive flags and has to
 * change together with them. The ramps and the curve share one sorted-stop lookup.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/math/rng.h"
#include "engine/render/color_space.h"
#include "engine/render/primitives.h"

namespace engine {

namespace {

// Lifetime is a divisor in the cycle arithmetic and in the life fraction, so it is kept above
// zero.
constexpr float MIN_LIFETIME = 0.001f;
// The generator draws each birth takes (see _spawn).
constexpr int DRAWS_PER_BIRTH = 8;
// Dead cycles a step walks through (taking their draws) before it jumps the rest.
constexpr uint64_t SKIP_CYCLES = 2;

// NaN and both infinities become 0, so positive infinity does not map to 1. The finite test is
// needed because std::clamp passes NaN through.
float clamp01(float t) {
    return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
}

Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Sorted insertion; an equal offset goes after the ones already there (a hard step).
template <class List, class Item>
void insert_sorted(List& list, Item item) {
    // An entry with a non-finite offset is dropped, since NaN compares false with everything and
    // would break the ordering that the binary searches rely on.
    if (!std::isfinite(item.offset)) return;
    item.offset = std::clamp(item.offset, 0.0f, 1.0f);
    auto at = std::upper_bound(list.begin(), list.end(), item.offset,
                               [](float offset, const Item& other) { return offset < other.offset; });
    list.insert(at, item);
}

// Where t falls between the stops: the stops on either side (the same one beyond the ends) and
// the blend from the first toward the second.
struct Span {
    size_t from = 0, to = 0;
    float blend = 0.0f;
};

// Needs a sorted list. An empty one yields index 0, which the caller must not use, so both
// sample() methods return early when empty. With stops at 0.2 and 0.6, t = 0.3 lies between them
// with blend 0.1 / 0.4 = 0.25.
template <class List>
Span locate(const List& list, float t) {
    t = clamp01(t);
    auto after = std::upper_bound(list.begin(), list.end(), t,
                                  [](float value, const auto& item) { return value < item.offset; });
    // upper_bound finds the first stop strictly beyond t. When two stops share offset 0.5,
    // sampling exactly 0.5 therefore starts from the later one, while values just below still
    // blend toward the earlier one.
    const size_t i = static_cast<size_t>(after - list.begin());
    if (i == 0) return {0, 0, 0.0f};
    if (i == list.size()) return {i - 1, i - 1, 0.0f};
    const float span = list[i].offset - list[i - 1].offset;
    return {i - 1, i, span > 0.0f ? (t - list[i - 1].offset) / span : 1.0f};
}

// A unit vector in the cone of half-angle `spread` (radians) about unit `axis`, uniform over
// the cone's cap, from two unit draws.
glm::vec3 cone_direction(const glm::vec3& axis, float spread, float u, float v) {
    // A helper nearly parallel to the axis would give a cross product near zero, which cannot be
    // normalized, so steep axes use X instead of Y.
    const glm::vec3 helper = std::abs(axis.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 t1 = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 t2 = glm::cross(axis, t1);
    // The area of a spherical cap grows linearly with its height, so drawing the cosine uniformly
    // spreads directions evenly, where drawing the angle would crowd them around the axis. With a
    // spread of 90 degrees, u = 0.5 gives cosine 0.5, which is 60 degrees off the axis.
    const float cos_theta = 1.0f - u * (1.0f - std::cos(spread));
    // Rounding can push the difference slightly below zero, and the square root would then be NaN.
    const float sin_theta = std::sqrt(std::max(0.0f, 1.0f - cos_theta * cos_theta));
    const float phi = 2.0f * std::numbers::pi_v<float> * v;
    return axis * cos_theta + (t1 * std::cos(phi) + t2 * std::sin(phi)) * sin_theta;
}

// Position must be updated first, because the formula uses the velocity from the start of the
// step. With speed 10 and gravity -10, one step of 1 s moves 10 - 5 = 5, and two steps of 0.5 s
// move 3.75 + 1.25 = 5.
void integrate(Particle& p, const glm::vec3& gravity, float dt) {
    p.position += p.velocity * dt + gravity * (0.5f * dt * dt);
    p.velocity += gravity * dt;
}

float unit_draw() {
    return static_cast<float>(global_rng().randf());
}

}  // namespace

// ---- Ramps ----

ParticleColorRamp::ParticleColorRamp(std::initializer_list<Stop> list) {
    for (const Stop& s : list) add(s.offset, s.color);
}

void ParticleColorRamp::add(float offset, Color color) {
    insert_sorted(stops, Stop{offset, color});
}

Color ParticleColorRamp::sample(float t) const {
    if (stops.empty()) return Color::white();
    const Span at = locate(stops, t);
    return lerp(stops[at.from].color, stops[at.to].color, at.blend);
}

ParticleCurve::ParticleCurve(std::initializer_list<Point> list) {
    for (const Point& p : list) add(p.offset, p.value);
}

void ParticleCurve::add(float offset, float value) {
    if (std::isfinite(value)) insert_sorted(points, Point{offset, value});
}

float ParticleCurve::sample(float t) const {
    if (points.empty()) return 1.0f;
    const Span at = locate(points, t);
    return points[at.from].value + (points[at.to].value - points[at.from].value) * at.blend;
}

// ---- Emitter ----

ParticleEmitter3D::ParticleEmitter3D(std::string name, int amount)
    : MultiMeshInstance3D(std::move(name)), _amount(std::clamp(amount, 1, MAX_AMOUNT)) {
    set_multimesh(MultiMesh::create(primitives::quad({_quad_size.x, _quad_size.y}), true));
    set_material_override(make_material());
    _pool.resize(static_cast<size_t>(_amount));
}

StandardMaterialPtr ParticleEmitter3D::make_material(Color albedo, bool additive) {
    auto m = StandardMaterial::create(albedo);
    m->unshaded = true;
    m->billboard = BillboardMode::ENABLED;
    m->cull_disabled = true;
    m->additive = additive;
    m->transparent = !additive;
    return m;
}

void ParticleEmitter3D::set_amount(int amount) {
    amount = std::clamp(amount, 1, MAX_AMOUNT);
    if (amount == _amount) return;
    _amount = amount;
    // Replaces every particle with a dead one. restart() then resets the counters that described
    // the old pool.
    _pool.assign(static_cast<size_t>(_amount), Particle{});
    restart();
}

void ParticleEmitter3D::set_lifetime(float seconds) {
    if (std::isfinite(seconds)) _lifetime = std::max(seconds, MIN_LIFETIME);
}

void ParticleEmitter3D::set_explosiveness(float e) {
    _explosiveness = clamp01(e);
}

void ParticleEmitter3D::set_preprocess(float seconds) {
    _preprocess = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
}

void ParticleEmitter3D::set_local_coords(bool on) {
    if (on == _local_coords) return;
    _local_coords = on;
    restart();
}

// Unlike restart(), this neither clears the pool nor re-arms the preprocess. Setting the current
// value again does nothing, so a running schedule is not rewound.
void ParticleEmitter3D::set_emitting(bool on) {
    if (on == _emitting) return;
    _emitting = on;
    if (on) {
        _time = 0.0;
        _next_birth = 0;
    }
}

void ParticleEmitter3D::restart() {
    for (Particle& p : _pool) p.alive = false;
    _alive = 0;
    _cursor = 0;
    _time = 0.0;
    _next_birth = 0;
    _emitting = true;
    _preprocess_pending = true;
    // With no particle alive this sets the instance count to 0, so the old cloud disappears
    // without waiting for the next step.
    _sync_instances();
}

void ParticleEmitter3D::set_emission_box_extents(const glm::vec3& half_extents) {
    _box_extents = glm::abs(half_extents);
}

void ParticleEmitter3D::set_direction(const glm::vec3& direction) {
    const float len = glm::length(direction);
    // cone_direction needs a unit axis, so a vector whose length is tiny or not finite leaves the
    // previous direction in place.
    if (std::isfinite(len) && len > 1e-6f) _direction = direction / len;
}

void ParticleEmitter3D::set_spread(float degrees) {
    if (std::isfinite(degrees)) _spread = std::clamp(degrees, 0.0f, 180.0f);
}

void ParticleEmitter3D::set_initial_velocity(float min_speed, float max_speed) {
    if (!std::isfinite(min_speed) || !std::isfinite(max_speed)) return;
    // Swapping comes before the clamp to zero, so (5, -3) becomes the range 0 to 5. If either
    // bound is not finite, the whole pair is ignored.
    if (min_speed > max_speed) std::swap(min_speed, max_speed);
    _velocity_min = std::max(min_speed, 0.0f);
    _velocity_max = std::max(max_speed, 0.0f);
}

void ParticleEmitter3D::set_scale_range(float min_scale, float max_scale) {
    if (!std::isfinite(min_scale) || !std::isfinite(max_scale)) return;
    if (min_scale > max_scale) std::swap(min_scale, max_scale);
    _scale_min = std::max(min_scale, 0.0f);
    _scale_max = std::max(max_scale, 0.0f);
}

void ParticleEmitter3D::set_quad_size(Vec2 size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x <= 0.0f || size.y <= 0.0f) return;
    _quad_size = size;
    if (multimesh()) multimesh()->set_mesh(primitives::quad({size.x, size.y}));
}

std::optional<AABB> ParticleEmitter3D::local_aabb() const {
    if (_visibility_aabb) return _visibility_aabb;
    return MultiMeshInstance3D::local_aabb();
}

glm::vec3 ParticleEmitter3D::particle_world_position(const Particle& p) const {
    return _local_coords ? global_transform().xform(p.position) : p.position;
}

// The time is computed from the birth number instead of being summed up, so rounding does not
// build up over a long run. With amount 8, lifetime 1 and explosiveness 0.5, birth 10 is third in
// cycle 1 and falls at 1 + 2 * 0.5 / 8 = 1.125 s.
double ParticleEmitter3D::_birth_time(uint64_t birth) const {
    const uint64_t n = static_cast<uint64_t>(_amount);
    const double cycle = static_cast<double>(birth / n);
    const double window = static_cast<double>(_lifetime) * (1.0 - static_cast<double>(_explosiveness));
    return cycle * _lifetime + static_cast<double>(birth % n) * window / static_cast<double>(n);
}

void ParticleEmitter3D::advance(double delta) {
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    if (_preprocess_pending) {
        // Cleared before stepping, so the long step runs once per construction or restart().
        _preprocess_pending = false;
        if (_preprocess > 0.0f) _step(_preprocess);
    }
    _step(delta);
    _sync_instances();
}

void ParticleEmitter3D::_step(double delta) {
    const float dt = static_cast<float>(delta);
    if (dt > 0.0f) {
        // Existing particles move before any births are handled. A newborn is integrated over its
        // own age in _spawn, and running this loop afterwards would move it twice.
        for (Particle& p : _pool) {
            if (!p.alive) continue;
            p.age += dt;
            if (p.age >= _lifetime) {
                p.alive = false;
                --_alive;
                continue;
            }
            integrate(p, _gravity, dt);
        }
    }
    const double t1 = _time + delta;
    const uint64_t n = static_cast<uint64_t>(_amount);
    while (_emitting && !(_one_shot && _next_birth >= n)) {
        const double born = _birth_time(_next_birth);
        // A birth falling exactly at the end of the step waits for the next one, so a zero-length
        // step at time 0 emits nothing.
        if (born >= t1) break;
        const double age = t1 - born;
        if (age >= _lifetime) {
            // Born and gone within this step (a preprocess): it still takes its draws, so a
            // preprocess gives what running ahead would. Cycles that ended well before anything
            // still alive was born are jumped instead of walked (an absurd step).
            if (!_one_shot) {
                // For lifetime 1, amount 8 and t1 = 100.5 this is floor(99.5) = 99, so the count
                // jumps from birth 0 to 792, at 99.0 s. Births 792 to 796 are already dead and
                // take only their draws; 797 to 803 are spawned.
                const uint64_t first_alive_cycle =
                    static_cast<uint64_t>(std::floor(std::max(0.0, t1 - _lifetime) / _lifetime));
                if (first_alive_cycle > _next_birth / n + SKIP_CYCLES) {
                    _next_birth = first_alive_cycle * n;
                    continue;
                }
            }
            // Must consume exactly as many numbers as _spawn does, or every later particle would
            // differ from a run made in small steps.
            for (int i = 0; i < DRAWS_PER_BIRTH; ++i) unit_draw();
            ++_next_birth;
            continue;
        }
        _spawn(_next_birth, age);
        ++_next_birth;
    }
    _time = t1;
    // Emitting is switched off before the signal goes out, so a handler that calls restart() keeps
    // the emitter running.
    if (_emitting && _one_shot && _next_birth >= n && _alive == 0) {
        _emitting = false;
        finished.emit();
    }
}

// Searches round-robin from just after the last slot handed out, which usually finds a dead one
// quickly. The returned slot is not counted in _alive, even when a living particle was evicted, so
// _spawn can add one in either case.
size_t ParticleEmitter3D::_free_slot() {
    const size_t n = _pool.size();
    if (_alive < n) {
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (_cursor + k) % n;
            if (!_pool[i].alive) {
                _cursor = (i + 1) % n;
                return i;
            }
        }
    }
    // Full: the oldest gives way (it is about to die anyway).
    size_t oldest = 0;
    for (size_t i = 1; i < n; ++i) {
        if (_pool[i].age > _pool[oldest].age) oldest = i;
    }
    _pool[oldest].alive = false;
    --_alive;
    return oldest;
}

void ParticleEmitter3D::_spawn(uint64_t birth, double age) {
    // Always the same DRAWS_PER_BIRTH draws in the same order, whatever the settings.
    const float bx = unit_draw(), by = unit_draw(), bz = unit_draw();
    const float du = unit_draw(), dv = unit_draw();
    const float speed_draw = unit_draw(), scale_draw = unit_draw(), ramp_draw = unit_draw();

    const glm::vec3 local_position =
        glm::vec3(bx * 2.0f - 1.0f, by * 2.0f - 1.0f, bz * 2.0f - 1.0f) * _box_extents;
    const float spread = _spread * std::numbers::pi_v<float> / 180.0f;
    glm::vec3 dir = cone_direction(_direction, spread, du, dv);
    Particle& p = _pool[_free_slot()];
    if (_local_coords) {
        p.position = local_position;
    } else {
        // World-space births take the emitter's transform as it stands during this step. The
        // position goes through the full transform, but the direction only through the
        // orthonormalized basis, so the node's scale does not change the speed.
        const Transform3D& g = global_transform();
        p.position = g.xform(local_position);
        dir = g.orthonormalized_basis() * dir;
    }
    p.velocity = dir * (_velocity_min + (_velocity_max - _velocity_min) * speed_draw);
    p.scale = _scale_min + (_scale_max - _scale_min) * scale_draw;
    p.color = color_initial_ramp.sample(ramp_draw);
    p.birth = birth;
    p.age = static_cast<float>(age);
    p.alive = true;
    ++_alive;
    // Carries the particle from its birth moment to the end of the step, so births within one long
    // step are spread along their paths instead of bunched at the emitter.
    integrate(p, _gravity, p.age);
}

void ParticleEmitter3D::_sync_instances() {
    MultiMesh* mm = multimesh().get();
    if (!mm) return;
    // Sized from _alive but filled by walking the alive flags, so the two must agree or the index
    // would run past the end.
    mm->set_instance_count(_alive);
    // World-space particles are drawn through the emitter's transform like everything else, so
    // their instances carry its inverse.
    const Transform3D to_local = _local_coords ? Transform3D{} : global_transform().inverse();
    size_t i = 0;
    for (const Particle& p : _pool) {
        if (!p.alive) continue;
        // Reaches the curve and the ramp as a 0 to 1 fraction; at lifetime 2, an age of 0.5 s
        // samples them at 0.25.
        const float life = p.age / _lifetime;
        const float s = p.scale * scale_curve.sample(life);
        const Transform3D t{glm::mat3(s), p.position};
        mm->set_instance_transform(i, _local_coords ? t : to_local * t);
        // Instance colours reach the shader as they are, and it works in linear light.
        mm->set_instance_color(i, to_linear(multiply(multiply(_color, p.color), color_ramp.sample(life))));
        ++i;
    }
}

}  // namespace engine
