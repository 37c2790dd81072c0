#include "engine/render/environment.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A filmic curve in the familiar rational form: a toe below, a shoulder that rolls off.
constexpr float A = 0.15f, B = 0.50f, C = 0.10f, D = 0.20f, E = 0.02f, F = 0.30f;
// The curve is read at twice the scene light, so mid-tones keep their brightness.
constexpr float BIAS = 2.0f;

float curve(float x) {
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

// Solves curve(x) = y for x >= 0 (curve rises monotonically from 0).
float curve_inverse(float y) {
    const float u = y + E / F;
    // A x^2 + C B x + D E = u (A x^2 + B x + D F)
    const float qa = A * (1.0f - u);
    const float qb = B * (C - u);
    const float qc = D * (E - u * F);
    if (std::fabs(qa) < 1e-8f) return qb != 0.0f ? std::max(-qc / qb, 0.0f) : 0.0f;
    const float disc = std::max(qb * qb - 4.0f * qa * qc, 0.0f);
    // The root on the rising branch.
    const float r1 = (-qb + std::sqrt(disc)) / (2.0f * qa);
    const float r2 = (-qb - std::sqrt(disc)) / (2.0f * qa);
    float best = -1.0f;
    for (float r : {r1, r2}) {
        if (r >= 0.0f && (best < 0.0f || std::fabs(curve(r) - y) < std::fabs(curve(best) - y))) best = r;
    }
    return std::max(best, 0.0f);
}

float safe_exposure(const Environment& env) {
    return std::isfinite(env.tonemap_exposure) && env.tonemap_exposure > 0.0f ? env.tonemap_exposure : 1.0f;
}

float safe_white(const Environment& env) {
    return std::isfinite(env.tonemap_white) && env.tonemap_white > 0.01f ? env.tonemap_white : 1.0f;
}

}  // namespace

glm::vec3 tonemap(const glm::vec3& linear, const Environment& env) {
    const glm::vec3 c = glm::max(linear, glm::vec3(0.0f)) * safe_exposure(env);
    if (env.tonemap_mode == ToneMapper::LINEAR) return glm::min(c, glm::vec3(1.0f));
    const float white = safe_white(env);
    const float w = curve(BIAS * white);
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = std::clamp(curve(BIAS * std::min(c[i], white)) / w, 0.0f, 1.0f);
    return out;
}

glm::vec3 inverse_tonemap(const glm::vec3& display_linear, const Environment& env) {
    const glm::vec3 y = glm::clamp(display_linear, glm::vec3(0.0f), glm::vec3(1.0f));
    const float exposure = safe_exposure(env);
    if (env.tonemap_mode == ToneMapper::LINEAR) return y / exposure;
    const float white = safe_white(env);
    const float w = curve(BIAS * white);
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = std::min(curve_inverse(y[i] * w) / BIAS, white) / exposure;
    return out;
}

float fog_amount(const Environment& env, const glm::vec3& camera, const glm::vec3& point) {
    if (!env.fog_enabled) return 0.0f;
    const glm::vec3 ray = point - camera;
    const float distance = glm::length(ray);
    float optical = 0.0f;
    if (env.fog_density > 0.0f) {
        const float k = std::max(env.fog_height_falloff, 0.0f);
        // Density along the ray: fog_density * exp(-k (y(t) - h)), y(t) = camera.y + t * dy.
        const float dy = ray.y;
        const float base = env.fog_density * std::exp(std::min(-k * (camera.y - env.fog_height), 80.0f));
        const float kd = k * dy;
        const float along = std::fabs(kd) < 1e-4f ? 1.0f - 0.5f * kd : (1.0f - std::exp(-kd)) / kd;
        optical += base * distance * along;
    }
    if (env.fog_height_density > 0.0f)
        optical += env.fog_height_density * std::max(env.fog_height - point.y, 0.0f);
    if (!std::isfinite(optical)) return optical > 0.0f ? 1.0f : 0.0f;
    return std::clamp(1.0f - std::exp(-optical), 0.0f, 1.0f);
}

}  // namespace engine
