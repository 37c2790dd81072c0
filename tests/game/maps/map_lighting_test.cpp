// Lighting the scene from a palette.
#include "game/maps/map_lighting.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/maps/maps.h"
#include "support/color_checks.h"

namespace {

using engine::Color;
using game::Fog;
using game::MapLighting;
using game::Palette;
using game::rgb;
using K = game::PaletteKey;
using test_support::expect_color;

// A bare environment and two lights, enough to run the lighting without a play scene. The
// constructor gives settings that lighting does not own recognisable values, so an unwanted write
// shows up.
struct Scene {
    engine::Environment env;
    engine::DirectionalLight3D sun{"Sun"};
    engine::DirectionalLight3D fill{"Fill"};

    Scene() {
        // What the play scene sets up itself; lighting must leave it alone.
        sun.set_rotation({-0.9f, 0.6f, 0.0f});
        // Swamp has no say over shadows, so this must still be on after apply.
        sun.set_shadow_enabled(true);
        fill.set_color({0.3f, 0.4f, 0.5f});
        fill.set_rotation({-0.5f, -2.0f, 0.0f});
        env.tonemap_white = 6.0f;
        env.background_mode = engine::BackgroundMode::COLOR;
    }
    void apply(const Palette& palette) { MapLighting::apply(palette, env, sun, fill); }
};

TEST(MapLighting, SetsTheEnvironmentAndBothLightsFromThePalette) {
    Scene s;
    // Directions are read before apply so they can be compared exactly afterwards.
    const glm::vec3 sun_dir = s.sun.direction();
    const glm::vec3 fill_dir = s.fill.direction();
    s.apply(*game::Maps::by_id("swamp")->palette);

    expect_color(s.env.background_color, Color{0.04f, 0.07f, 0.05f}, "background");
    expect_color(s.env.ambient_light_color, Color{0.6f, 0.72f, 0.58f}, "ambient");
    EXPECT_FLOAT_EQ(s.env.ambient_light_energy, 0.4f);
    EXPECT_EQ(s.env.tonemap_mode, engine::ToneMapper::FILMIC);
    EXPECT_FLOAT_EQ(s.env.tonemap_exposure, 1.05f);
    EXPECT_TRUE(s.env.glow_enabled);
    EXPECT_FLOAT_EQ(s.env.glow_intensity, 0.7f);
    EXPECT_FLOAT_EQ(s.env.glow_bloom, 0.0f);
    EXPECT_FLOAT_EQ(s.env.glow_hdr_threshold, 1.0f);
    EXPECT_EQ(s.env.glow_blend, engine::GlowBlend::SCREEN);
    EXPECT_TRUE(s.env.ssao_enabled);
    EXPECT_FLOAT_EQ(s.env.ssao_radius, 1.4f);
    EXPECT_FLOAT_EQ(s.env.ssao_intensity, 1.8f);
    EXPECT_TRUE(s.env.fog_enabled);
    expect_color(s.env.fog_light_color, Color{0.32f, 0.4f, 0.3f}, "fog light");
    EXPECT_FLOAT_EQ(s.env.fog_light_energy, 0.6f);
    // The fog works by height alone: the plain density is written as 0, while the palette's fog
    // supplies the height and height density below.
    EXPECT_FLOAT_EQ(s.env.fog_density, 0.0f);
    EXPECT_FLOAT_EQ(s.env.fog_height, 0.8f);
    EXPECT_FLOAT_EQ(s.env.fog_height_density, 0.35f);

    expect_color(s.sun.color(), Color{0.88f, 0.92f, 0.72f}, "sun");
    EXPECT_FLOAT_EQ(s.sun.energy(), 0.7f);
    EXPECT_FLOAT_EQ(s.fill.energy(), 0.15f);
    // Untouched: the fill's colour, both directions, the sun's shadow, the environment's own setup.
    expect_color(s.fill.color(), Color{0.3f, 0.4f, 0.5f}, "fill");
    EXPECT_EQ(s.sun.direction(), sun_dir);
    EXPECT_EQ(s.fill.direction(), fill_dir);
    EXPECT_TRUE(s.sun.shadow_enabled());
    EXPECT_FLOAT_EQ(s.env.tonemap_white, 6.0f);
}

TEST(MapLighting, ExposureDefaultsTo1Point1) {
    struct Case {
        const char* id;
        float exposure;
    };
    // The first four maps end at the default of 1.1; the others show that a palette's own exposure
    // wins.
    const Case cases[] = {{"cave", 1.1f},   {"dungeon", 1.1f},        {"prison", 1.1f},    {"temple", 1.1f},
                          {"beach", 0.88f}, {"starter_beach", 0.88f}, {"celestial", 1.0f}, {"town", 1.0f}};
    for (const Case& c : cases) {
        Scene s;
        // No map expects 3.0, so a passing check proves that apply wrote the exposure and did not
        // just keep it.
        s.env.tonemap_exposure = 3.0f;
        s.apply(*game::Maps::by_id(c.id)->palette);
        EXPECT_FLOAT_EQ(s.env.tonemap_exposure, c.exposure) << c.id;
    }
    Scene s;
    s.apply(Palette{{K::EXPOSURE, 1.0}});
    EXPECT_FLOAT_EQ(s.env.tonemap_exposure, 1.0f);
    // The same scene gets an empty palette after an explicit 1.0. Exposure must return to 1.1, so
    // one map's value does not carry over to the next.
    s.apply(Palette{});
    EXPECT_FLOAT_EQ(s.env.tonemap_exposure, 1.1f);
}

// Whether fog is on depends only on the palette having a fog entry, not on its other keys or on
// the earlier state.
TEST(MapLighting, FogIsOnExactlyWithAFog) {
    struct Case {
        const char* name;
        Palette palette;
        bool fog;
    };
    const Case cases[] = {
        {"empty", Palette{}, false},
        {"lit without fog", Palette{{K::AMBIENT_ENERGY, 0.3}, {K::EXPOSURE, 1.0}}, false},
        {"fog", Palette{{K::FOG, Fog{rgb(0.5, 0.5, 0.5), 2.0, 3.0, 0.5}}}, true},
    };
    for (const Case& c : cases) {
        Scene s;
        s.env.fog_enabled = true;  // whatever the environment had
        // A value other than 0, so the check below shows that apply resets the density.
        s.env.fog_density = 0.2f;
        s.apply(c.palette);
        EXPECT_EQ(s.env.fog_enabled, c.fog) << c.name;
        if (c.fog) {
            // The values after the colour in the Fog above map in order: 2.0 to light energy, 3.0
            // to height and 0.5 to height density.
            EXPECT_FLOAT_EQ(s.env.fog_light_energy, 2.0f);
            EXPECT_FLOAT_EQ(s.env.fog_density, 0.0f);
            EXPECT_FLOAT_EQ(s.env.fog_height, 3.0f);
            EXPECT_FLOAT_EQ(s.env.fog_height_density, 0.5f);
        }
    }
    // Palettes without fog switch it off: the beach, after a foggy map.
    Scene s;
    // One scene takes both palettes in turn, as when the player changes map, so fog left over from
    // the first would be caught.
    s.apply(*game::Maps::by_id("graveyard")->palette);
    EXPECT_TRUE(s.env.fog_enabled);
    EXPECT_FLOAT_EQ(s.env.fog_light_energy, 0.75f);
    s.apply(*game::Maps::by_id("beach")->palette);
    EXPECT_FALSE(s.env.fog_enabled);
}

// Colours and energies keep their current value when the palette lacks their key. Exposure and fog
// differ: without a key they go back to 1.1 and off.
TEST(MapLighting, MissingKeysLeaveTheirSettingAlone) {
    Scene s;
    // Each setting starts at a value of its own, so a stray write can be told from one left alone.
    s.env.background_color = {0.2f, 0.2f, 0.2f, 1.0f};
    s.env.ambient_light_color = {0.4f, 0.4f, 0.4f, 1.0f};
    s.sun.set_color({0.7f, 0.6f, 0.5f});
    s.sun.set_energy(0.9f);
    s.fill.set_energy(0.3f);
    // Only the ambient energy is given; a colour's alpha never reaches the lights.
    s.apply(Palette{{K::AMBIENT_ENERGY, 0.25}, {K::SUN_COLOR, rgb(0.1, 0.2, 0.3, 0.5)}});
    expect_color(s.env.background_color, Color{0.2f, 0.2f, 0.2f}, "background");
    expect_color(s.env.ambient_light_color, Color{0.4f, 0.4f, 0.4f}, "ambient");
    EXPECT_FLOAT_EQ(s.env.ambient_light_energy, 0.25f);
    expect_color(s.sun.color(), Color{0.1f, 0.2f, 0.3f}, "sun");
    // The palette gave a sun colour but no sun energy; the two are applied independently, so 0.9
    // stays.
    EXPECT_FLOAT_EQ(s.sun.energy(), 0.9f);
    EXPECT_FLOAT_EQ(s.fill.energy(), 0.3f);
    // An empty palette changes none of the colours, yet it still decides the fog, which must be
    // off.
    s.apply(Palette{});
    expect_color(s.env.background_color, Color{0.2f, 0.2f, 0.2f}, "background");
    EXPECT_FALSE(s.env.fog_enabled);
}

}  // namespace
