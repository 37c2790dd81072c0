#pragma once
// Registered point lights: the lights a view places as it builds, each kept as a record with
// its resting energy and a phase drawn from the map's generator, so that the view's per-frame
// step can animate them (each view by its own formula) and every client animates them alike.
// A view owns one instance.
//
// A view may refuse a light (a budget, a spacing); a refused light must leave the generator
// untouched, so the draws after it stay those of the next step. The optional `accept` test of
// add_light runs before anything is drawn or made; a caller may equally decide before calling.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/math/color.h"
#include "engine/math/rng.h"
#include "engine/render/light3d.h"

namespace game {

class ViewLights {
public:
    // How fast every registered light fades toward its range (see OmniLight3D).
    static constexpr float ATTENUATION = 1.3f;

    // One registered light.
    struct LightRecord {
        engine::OmniLight3D* light = nullptr;
        double energy = 0.0;   // its resting energy
        double phase = 0.0;    // radians in [0, 2 pi), drawn when it was made
        bool flicker = false;  // a flame's flicker rather than a slow glow (the caller's choice)
    };

    // Says whether a light may stand at `at`; it must not draw from the map's generator.
    using Accept = std::function<bool(const glm::vec3& at)>;

    // A point light named "Light" under `parent` at `at` (in the parent's space) with the colour,
    // energy, range and ATTENUATION, and its record, whose phase is one yaw draw from `rng`.
    // When `accept` is given and refuses, nothing is made or drawn and the result is null.
    engine::OmniLight3D* add_light(engine::Node& parent, engine::MapRng& rng, const glm::vec3& at,
                                   const engine::Color& color, double energy, double range,
                                   bool flicker = false, const Accept& accept = nullptr);

    // The records, in the order the lights were made.
    const std::vector<LightRecord>& lights() const { return _lights; }
    // Where each light was made, in the same order.
    const std::vector<glm::vec3>& light_spots() const { return _light_spots; }
    size_t size() const { return _lights.size(); }

private:
    std::vector<LightRecord> _lights;
    std::vector<glm::vec3> _light_spots;
};

}  // namespace game
