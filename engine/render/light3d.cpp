/*
 * Computes what a light contributes and picks the lights for a draw. Per-light functions map
 * unusable settings to a defined result, and choose_lights() filters candidates by distance to the
 * draw's box, then ranks those that reach it, returning indices into the caller's list.
 */
#include "engine/render/light3d.h"

#include <algorithm>
#include <cmath>

#include "engine/render/color_space.h"

namespace engine {

glm::vec3 Light3D::radiance() const {
    if (!std::isfinite(_energy) || _energy <= 0.0f) return glm::vec3(0.0f);
    return linear_rgb(_color, _energy);
}

glm::vec3 DirectionalLight3D::direction() const {
    const glm::vec3 d = safe_normalize(-global_transform().basis[2]);
    if (d == glm::vec3(0.0f)) return {0.0f, -1.0f, 0.0f};
    return d;
}

float omni_falloff(float distance, float range, float attenuation) {
    // The negated comparison also turns a NaN distance into 0.
    if (!(range > 0.0f) || !std::isfinite(range) || !(distance < range)) return 0.0f;
    const float t = 1.0f - std::max(distance, 0.0f) / range;
    // With distance 2.5, range 5 and attenuation 2 the result is 0.5 squared, 0.25. A negative
    // attenuation is raised to 0, which gives full strength everywhere inside the range.
    const float k = std::isfinite(attenuation) ? std::max(attenuation, 0.0f) : 1.0f;
    return std::pow(t, k);
}

float distance_to_box(const glm::vec3& point, const AABB& box) {
    // A point inside the box clamps to itself, giving length 0.
    const glm::vec3 nearest = glm::clamp(point, box.position, box.end());
    return glm::length(point - nearest);
}

void choose_lights(const std::vector<LightCandidate>& lights, const AABB& bounds, std::vector<uint32_t>& out,
                   size_t max_count) {
    out.clear();
    if (max_count == 0) return;
    struct Pick {
        float distance;
        float to_center;
        uint32_t index;
    };
    // Small fixed buffer reused across calls (one draw after another on the main thread).
    thread_local std::vector<Pick> picks;
    picks.clear();
    const glm::vec3 center = bounds.center();
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightCandidate& l = lights[i];
        if (!(l.range > 0.0f) || !std::isfinite(l.range)) continue;
        const float d = distance_to_box(l.position, bounds);
        if (!(d < l.range)) continue;  // also drops NaN positions
        picks.push_back({d, glm::length(l.position - center), static_cast<uint32_t>(i)});
    }
    auto before = [](const Pick& a, const Pick& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.to_center != b.to_center) return a.to_center < b.to_center;
        return a.index < b.index;
    };
    const size_t n = std::min(max_count, picks.size());
    // Only the first n entries need ordering: with 20 lights in reach and a limit of 16, the last
    // 4 stay unsorted and are not returned.
    std::partial_sort(picks.begin(), picks.begin() + static_cast<std::ptrdiff_t>(n), picks.end(), before);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(picks[i].index);
}

std::vector<uint32_t> choose_lights(const std::vector<LightCandidate>& lights, const AABB& bounds,
                                    size_t max_count) {
    std::vector<uint32_t> out;
    choose_lights(lights, bounds, out, max_count);
    return out;
}

}  // namespace engine
