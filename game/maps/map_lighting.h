#pragma once
// Lights the play scene from a map's palette: the environment (background, ambient light,
// tone mapping, glow, ambient occlusion, fog) and the sun and fill lights.
#include "engine/render/environment.h"
#include "engine/render/light3d.h"
#include "game/maps/map_def.h"

namespace game {

class MapLighting {
public:
    // Tone-mapping exposure of a palette without `exposure`.
    static constexpr float DEFAULT_EXPOSURE = 1.1f;
    static constexpr float GLOW_INTENSITY = 0.7f;
    static constexpr float GLOW_BLOOM = 0.0f;
    static constexpr float GLOW_HDR_THRESHOLD = 1.0f;
    static constexpr float SSAO_RADIUS = 1.4f;
    static constexpr float SSAO_INTENSITY = 1.8f;

    // The shared night palette that the town, the demonic village, the graveyard and
    // "cube_open" build on.
    static const PaletteRef& NIGHT();

    // Sets the environment, the sun's colour and energy and the fill's energy from a palette.
    // Everything else (directions, shadows, the fill's colour, the environment's other
    // settings) stays as the caller set it. A lighting key the palette lacks leaves its
    // setting alone; without FOG the fog is switched off.
    static void apply(const Palette& palette, engine::Environment& environment,
                      engine::DirectionalLight3D& sun, engine::DirectionalLight3D& fill);
};

}  // namespace game
