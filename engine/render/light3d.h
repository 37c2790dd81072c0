#pragma once
// Lights of the 3D scene, and the per-draw choice of point lights.
//
// A light's colour is a display colour (converted to linear when uploaded) and its energy a
// plain multiplier that may change every frame. Lights take part while they are visible in the
// tree; an energy of 0 or below lights nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/color.h"
#include "engine/render/aabb.h"
#include "engine/render/node3d.h"

namespace engine {

// Point lights a single draw is lit by, at most.
inline constexpr size_t MAX_LIGHTS_PER_DRAW = 16;
// Directional lights the scene uses (the sun, a fill and two spares).
inline constexpr size_t MAX_DIRECTIONAL_LIGHTS = 4;

class Light3D : public Node3D {
public:
    using Node3D::Node3D;

    const Color& color() const { return _color; }
    void set_color(const Color& c) { _color = c; }
    float energy() const { return _energy; }
    void set_energy(float e) { _energy = e; }
    // Linear colour times energy (zero for a non-positive or non-finite energy).
    glm::vec3 radiance() const;

private:
    Color _color = Color::white();
    float _energy = 1.0f;
};

// Light from one direction: the node's -z axis (its forward), wherever the node stands.
class DirectionalLight3D : public Light3D {
public:
    explicit DirectionalLight3D(std::string name = "") : Light3D(std::move(name)) {}

    // The unit direction the light travels (the node's global -z); straight down when the
    // basis is degenerate.
    glm::vec3 direction() const;

    // The sun's shadow: the first visible directional light with shadows on gets the shadow map.
    bool shadow_enabled() const { return _shadow; }
    void set_shadow_enabled(bool on) { _shadow = on; }
    // How far from the camera the shadow map reaches when it is fitted to the camera's view.
    float shadow_max_distance() const { return _shadow_max_distance; }
    void set_shadow_max_distance(float d) { _shadow_max_distance = d; }

private:
    bool _shadow = false;
    float _shadow_max_distance = 60.0f;
};

// A point light: full strength at its position, fading to nothing at `range` as
// (1 - d / range) ^ attenuation.
class OmniLight3D : public Light3D {
public:
    explicit OmniLight3D(std::string name = "") : Light3D(std::move(name)) {}

    float range() const { return _range; }
    void set_range(float r) { _range = r; }
    float attenuation() const { return _attenuation; }
    void set_attenuation(float a) { _attenuation = a; }

private:
    float _range = 5.0f;
    float _attenuation = 1.0f;
};

// The falloff of a point light at distance d: 1 at the light, 0 at and beyond the range.
float omni_falloff(float distance, float range, float attenuation);

// A point light as the per-draw choice sees it.
struct LightCandidate {
    glm::vec3 position{0.0f};
    float range = 0.0f;
};

// Distance from a point to a box (0 inside it).
float distance_to_box(const glm::vec3& point, const AABB& box);

// The lights that reach `bounds` (the distance from the light to the box is below its range),
// nearest first, at most `max_count`, as indices into `lights`. Lights at the same distance
// (several inside the box: distance 0) are ordered by their distance to the box's centre, then
// by index, so the choice never depends on sorting details. Lights without a positive finite
// range reach nothing.
void choose_lights(const std::vector<LightCandidate>& lights, const AABB& bounds, std::vector<uint32_t>& out,
                   size_t max_count = MAX_LIGHTS_PER_DRAW);
std::vector<uint32_t> choose_lights(const std::vector<LightCandidate>& lights, const AABB& bounds,
                                    size_t max_count = MAX_LIGHTS_PER_DRAW);

}  // namespace engine
