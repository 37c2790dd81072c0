/*
 * Makes a light under its parent and records it in two lists that grow together, so one index
 * serves both.
 */
#include "game/dungeon/view_lights.h"

#include <numbers>

namespace game {

engine::OmniLight3D* ViewLights::add_light(engine::Node& parent, engine::MapRng& rng, const glm::vec3& at,
                                           const engine::Color& color, double energy, double range,
                                           bool flicker, const Accept& accept) {
    if (accept && !accept(at)) return nullptr;
    // The parent owns the light and the record holds a bare pointer, so a record's light is usable
    // only while the parent keeps it.
    auto* light = parent.emplace_child<engine::OmniLight3D>("Light");
    light->set_position(at);
    light->set_color(color);
    light->set_energy(static_cast<float>(energy));
    light->set_range(static_cast<float>(range));
    light->set_attenuation(ATTENUATION);
    const double phase = rng.randf() * 2.0 * std::numbers::pi;
    _lights.push_back({light, energy, phase, flicker});
    _light_spots.push_back(at);
    return light;
}

}  // namespace game
