#include "game/maps/map_lighting.h"

namespace game {

namespace {

Json rgb(double r, double g, double b) {
    return Json::array({r, g, b});
}

PaletteRef make_night() {
    Palette p = Palette::object();
    p["background"] = rgb(0.008, 0.01, 0.022);
    p["ambient"] = rgb(0.34, 0.38, 0.58);
    p["ambient_energy"] = 0.16;
    p["sun_color"] = rgb(0.5, 0.6, 1.0);
    p["sun_energy"] = 0.32;
    p["fill_energy"] = 0.05;
    p["exposure"] = 1.0;
    p["fog"] =
        Json{{"color", rgb(0.1, 0.12, 0.2)}, {"energy", 0.6}, {"height", 1.0}, {"height_density", 0.3}};
    return std::make_shared<const Palette>(std::move(p));
}

float real_of(const Json& object, std::string_view key, float fallback) {
    return static_cast<float>(palette_real(object, key, fallback));
}

}  // namespace

const PaletteRef& MapLighting::NIGHT() {
    static const PaletteRef night = make_night();
    return night;
}

void MapLighting::apply(const Palette& palette, engine::Environment& env, engine::DirectionalLight3D& sun,
                        engine::DirectionalLight3D& fill) {
    env.background_color = palette_color(palette, "background", env.background_color).with_alpha(1.0f);
    env.ambient_light_color = palette_color(palette, "ambient", env.ambient_light_color).with_alpha(1.0f);
    env.ambient_light_energy = real_of(palette, "ambient_energy", env.ambient_light_energy);

    env.tonemap_mode = engine::ToneMapper::FILMIC;
    env.tonemap_exposure = real_of(palette, "exposure", DEFAULT_EXPOSURE);

    env.glow_enabled = true;
    env.glow_intensity = GLOW_INTENSITY;
    env.glow_bloom = GLOW_BLOOM;
    env.glow_hdr_threshold = GLOW_HDR_THRESHOLD;
    env.glow_blend = engine::GlowBlend::SCREEN;

    env.ssao_enabled = true;
    env.ssao_radius = SSAO_RADIUS;
    env.ssao_intensity = SSAO_INTENSITY;

    // Fog never reaches the background in this renderer, so there is no sky share to set.
    const Json& fog = engine::json::member(palette, "fog");
    env.fog_enabled = fog.is_object() && !fog.empty();
    if (env.fog_enabled) {
        env.fog_light_color = palette_color(fog, "color", env.fog_light_color).with_alpha(1.0f);
        env.fog_light_energy = real_of(fog, "energy", env.fog_light_energy);
        env.fog_density = 0.0f;
        env.fog_height = real_of(fog, "height", env.fog_height);
        env.fog_height_density = real_of(fog, "height_density", env.fog_height_density);
    }

    sun.set_color(palette_color(palette, "sun_color", sun.color()).with_alpha(1.0f));
    sun.set_energy(real_of(palette, "sun_energy", sun.energy()));
    fill.set_energy(real_of(palette, "fill_energy", fill.energy()));
}

}  // namespace game
