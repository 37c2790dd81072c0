/*
 * Moves the camera and finds ground points from screen positions. The shake strength links
 * add_shake, which raises it, with follow, which lets it fade and turns it into a random offset,
 * so a shake ends only while follow keeps being called. ground_point builds a ray through a screen
 * position and leaves the intersection to ground_hit.
 */
#include "game/world/camera_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/math/rng.h"
#include "engine/render/transform3d.h"

namespace game {

void CameraRig::add_shake(float amount) {
    if (!(amount > _shake)) return;  // also keeps a NaN out
    _shake = amount;
}

void CameraRig::follow(double delta) {
    engine::Node3D* t = target.get();
    if (t == nullptr) return;
    _shake = std::max(0.0f, _shake - SHAKE_DECAY * static_cast<float>(delta));
    glm::vec3 kick(0.0f);
    if (_shake > 0.0f) {
        engine::MapRng& rng = engine::global_rng();
        const float a = static_cast<float>(rng.randf_range(-1.0, 1.0));
        const float b = static_cast<float>(rng.randf_range(-1.0, 1.0));
        kick = glm::vec3(a, 0.0f, b) * _shake * SHAKE_KICK;
    }
    set_global_position(t->global_position() + OFFSET + kick);
}

glm::vec3 CameraRig::ground_direction(engine::Vec2 input) const {
    // A camera looking straight down has no horizontal viewing direction: that axis gives
    // zero instead of NaN.
    glm::vec3 r = right();
    glm::vec3 f = forward();
    r.y = 0.0f;
    f.y = 0.0f;
    r = engine::safe_normalize(r);
    f = engine::safe_normalize(f);
    // input.y grows downwards on the screen, so it is negated: input (0, -1) gives +f, away from
    // the camera.
    return r * input.x + f * (-input.y);
}

std::optional<glm::vec3> CameraRig::ground_point(engine::Vec2 screen_pos, engine::Vec2 viewport) const {
    return ground_hit(project_ray_origin(screen_pos, viewport), project_ray_normal(screen_pos, viewport));
}

std::optional<glm::vec3> CameraRig::ground_hit(const glm::vec3& o, const glm::vec3& d) {
    if (!(std::abs(d.y) >= 0.0001f)) return std::nullopt;
    // From o.y = 12 and d.y = -0.6 this gives t = 20.
    const float t = -o.y / d.y;
    if (!(t >= 0.0f)) return std::nullopt;
    glm::vec3 p = o + d * t;
    p.y = 0.0f;
    return p;
}

}  // namespace game
