#pragma once
// The grain of the stone views' crates and barrels: a seamless albedo image of fixed-seed
// fractal gradient noise (frequency 0.04 per pixel, three octaves) mapped through a two-stop
// ramp from the wood colour at 55 % to the wood colour moved 15 % of the way to white. The
// grain is the same on every map and draws nothing from the map's generator; only its colour
// follows the palette.
#include "engine/gfx/image.h"
#include "engine/math/color.h"

namespace game::WoodGrain {

constexpr int SIZE = 128;
constexpr double FREQUENCY = 0.04;
constexpr int OCTAVES = 3;

// The noise at pixel (x, z) of the tile, about -1..1; it repeats every SIZE pixels.
double noise(int x, int y);
// The ramp's colour at t in 0..1.
engine::Color ramp(const engine::Color& wood, double t);
engine::Image image(const engine::Color& wood);

}  // namespace game::WoodGrain
