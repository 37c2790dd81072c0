#pragma once
// How a 3D view looks around and over its objects: background, ambient light, tone mapping,
// glow, screen-space ambient occlusion and fog. A plain value: a scene copies it, edits its
// copy and hands that to its World3D.
//
// Colours are display colours (converted to linear once, when uploaded). Energies multiply.
#include <glm/glm.hpp>

#include "engine/math/color.h"

namespace engine {

enum class BackgroundMode {
    COLOR,        // cleared to background_color, shown exactly as given
    TRANSPARENT,  // cleared to alpha 0 (offscreen views drawn over a UI)
};

enum class ToneMapper {
    LINEAR,  // exposure, then clipped
    FILMIC,  // exposure, then a filmic curve that rolls highlights off toward tonemap_white
};

enum class GlowBlend {
    ADDITIVE,  // glow added to the scene before tone mapping
    SCREEN,    // tone-mapped glow screened over the tone-mapped scene (never past white)
};

struct Environment {
    BackgroundMode background_mode = BackgroundMode::COLOR;
    Color background_color{0.0f, 0.0f, 0.0f, 1.0f};

    // Light that reaches every surface from everywhere.
    Color ambient_light_color{0.0f, 0.0f, 0.0f, 1.0f};
    float ambient_light_energy = 1.0f;

    ToneMapper tonemap_mode = ToneMapper::FILMIC;
    float tonemap_exposure = 1.0f;
    // The scene light (after exposure) that the filmic curve maps to full white; below it the
    // curve lifts the darks a little and rolls the highlights off.
    float tonemap_white = 1.0f;

    // Bloom: what is brighter than the threshold (after exposure) is blurred at half and
    // quarter resolution and blended back with the intensity; bloom adds that share of the whole
    // picture to the bright part.
    bool glow_enabled = false;
    float glow_intensity = 0.8f;
    float glow_bloom = 0.0f;
    float glow_hdr_threshold = 1.0f;
    GlowBlend glow_blend = GlowBlend::SCREEN;

    // Screen-space ambient occlusion from the opaque depth: creases and contact points darken
    // over `ssao_radius` world units, as strongly as `ssao_intensity` (0 none, 1 full; above 1
    // deepens it further).
    bool ssao_enabled = false;
    float ssao_radius = 1.0f;
    float ssao_intensity = 1.0f;

    // Fog over drawn surfaces (never over the background). The fog amount of a point is
    // 1 - exp(-(D + H)):
    //  - D, exponential height fog along the view ray: fog_density per unit of distance at the
    //    height fog_height, thinning with height as exp(-fog_height_falloff * (y - fog_height))
    //    (a falloff of 0 gives plain distance fog, fog_density times the distance);
    //  - H, a ground layer below fog_height: fog_height_density per unit the point lies below
    //    fog_height, the same from every distance.
    // The fog's colour is fog_light_color times fog_light_energy; additive surfaces fade out
    // instead of taking the colour.
    bool fog_enabled = false;
    Color fog_light_color{0.5f, 0.6f, 0.7f, 1.0f};
    float fog_light_energy = 1.0f;
    float fog_density = 0.01f;
    float fog_height = 0.0f;
    float fog_height_falloff = 0.0f;
    float fog_height_density = 0.0f;
};

// The tone mapping the final pass applies to one linear scene colour (exposure included),
// before the sRGB encoding; the result is linear display light in 0..1.
glm::vec3 tonemap(const glm::vec3& linear, const Environment& env);
// The scene colour that tone-maps to `display_linear` (each channel in 0..1): the background is
// cleared to it so that it shows exactly as given.
glm::vec3 inverse_tonemap(const glm::vec3& display_linear, const Environment& env);

// The fog amount (0..1) of a world point seen from `camera` under `env`'s fog settings (0 with
// fog off); the shader computes the same.
float fog_amount(const Environment& env, const glm::vec3& camera, const glm::vec3& point);

}  // namespace engine
