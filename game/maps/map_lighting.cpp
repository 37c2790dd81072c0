/*
 * Carries a palette's lighting keys over to an environment and two directional lights, which are
 * changed in place. Most lookups pass the current setting as their fallback, while glow, ambient
 * occlusion and the tone mapper get the same constants for every palette.
 */
#include "game/maps/map_lighting.h"

namespace game {

namespace {

using K = PaletteKey;

PaletteRef make_night() {
    return std::make_shared<const Palette>(Palette{
        {K::BACKGROUND, rgb(0.008, 0.01, 0.022)},
        {K::AMBIENT, rgb(0.34, 0.38, 0.58)},
        {K::AMBIENT_ENERGY, 0.16},
        {K::SUN_COLOR, rgb(0.5, 0.6, 1.0)},
        {K::SUN_ENERGY, 0.32},
        {K::FILL_ENERGY, 0.05},
        {K::EXPOSURE, 1.0},
        {K::FOG, Fog{rgb(0.1, 0.12, 0.2), 0.6, 1.0, 0.3}},
    });
}

float real_of(const Palette& palette, PaletteKey key, float fallback) {
    return static_cast<float>(palette.real(key, fallback));
}

}  // namespace

// Built on the first call and then shared, so palettes in other files can build on it during their
// own initialisation.
const PaletteRef& MapLighting::NIGHT() {
    static const PaletteRef night = make_night();
    return night;
}

void MapLighting::apply(const Palette& palette, engine::Environment& env, engine::DirectionalLight3D& sun,
                        engine::DirectionalLight3D& fill) {
    env.background_color = palette.color(K::BACKGROUND, env.background_color).with_alpha(1.0f);
    env.ambient_light_color = palette.color(K::AMBIENT, env.ambient_light_color).with_alpha(1.0f);
    env.ambient_light_energy = real_of(palette, K::AMBIENT_ENERGY, env.ambient_light_energy);

    env.tonemap_mode = engine::ToneMapper::FILMIC;
    // The fallback is a constant, not the current value, so an earlier map's exposure cannot
    // linger: the night palette gives 1.0, the dungeon palette, which has no EXPOSURE, gives 1.1.
    env.tonemap_exposure = real_of(palette, K::EXPOSURE, DEFAULT_EXPOSURE);

    env.glow_enabled = true;
    env.glow_intensity = GLOW_INTENSITY;
    env.glow_bloom = GLOW_BLOOM;
    env.glow_hdr_threshold = GLOW_HDR_THRESHOLD;
    env.glow_blend = engine::GlowBlend::SCREEN;

    env.ssao_enabled = true;
    env.ssao_radius = SSAO_RADIUS;
    env.ssao_intensity = SSAO_INTENSITY;

    // Fog never reaches the background in this renderer, so there is no sky share to set.
    const Fog* fog = palette.fog();
    // Written in both cases, so fog left on by an earlier palette goes off; the other fog fields
    // then keep their old values.
    env.fog_enabled = fog != nullptr;
    if (fog) {
        env.fog_light_color = fog->color.with_alpha(1.0f);
        env.fog_light_energy = static_cast<float>(fog->energy);
        // With the uniform density at zero, only the height density set below thickens the fog.
        env.fog_density = 0.0f;
        env.fog_height = static_cast<float>(fog->height);
        env.fog_height_density = static_cast<float>(fog->height_density);
    }

    sun.set_color(palette.color(K::SUN_COLOR, sun.color()).with_alpha(1.0f));
    sun.set_energy(real_of(palette, K::SUN_ENERGY, sun.energy()));
    fill.set_energy(real_of(palette, K::FILL_ENERGY, fill.energy()));
}

}  // namespace game
