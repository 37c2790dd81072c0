#include "game/dungeon/wood_grain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game::WoodGrain {

namespace {

constexpr uint32_t SEED = 0x9e3779b9u;

// Gradients from a fixed set of eight directions: no trigonometry, so every build agrees.
constexpr double DIAGONAL = 0.70710678118654752;
constexpr double GRADIENTS[8][2] = {{1, 0},
                                    {-1, 0},
                                    {0, 1},
                                    {0, -1},
                                    {DIAGONAL, DIAGONAL},
                                    {-DIAGONAL, DIAGONAL},
                                    {DIAGONAL, -DIAGONAL},
                                    {-DIAGONAL, -DIAGONAL}};

uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// The gradient at lattice point (ix, iy) of a lattice that repeats every `period` points.
const double* gradient(int ix, int iy, int period, int octave) {
    const auto wx = static_cast<uint32_t>(((ix % period) + period) % period);
    const auto wy = static_cast<uint32_t>(((iy % period) + period) % period);
    const uint32_t h =
        mix(SEED ^ mix(wx * 0x27d4eb2du ^ mix(wy + 0x165667b1u * static_cast<uint32_t>(octave + 1))));
    return GRADIENTS[h & 7u];
}

double fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// Periodic gradient noise at (u, v) in lattice units.
double gradient_noise(double u, double v, int period, int octave) {
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const int ix = static_cast<int>(fu);
    const int iy = static_cast<int>(fv);
    const double du = u - fu;
    const double dv = v - fv;
    auto corner = [&](int cx, int cy) {
        const double* g = gradient(ix + cx, iy + cy, period, octave);
        return g[0] * (du - cx) + g[1] * (dv - cy);
    };
    const double su = fade(du);
    const double sv = fade(dv);
    const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * su;
    const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * su;
    return top + (bottom - top) * sv;
}

}  // namespace

double noise(int x, int y) {
    double sum = 0.0;
    double amplitude = 1.0;
    double total = 0.0;
    for (int o = 0; o < OCTAVES; ++o) {
        // Whole lattice periods across the tile keep it seamless; the first octave has
        // round(SIZE x FREQUENCY) = 5 of them, each further octave twice as many.
        const int period = static_cast<int>(std::lround(SIZE * FREQUENCY)) << o;
        const double scale = static_cast<double>(period) / SIZE;
        sum += amplitude * gradient_noise(x * scale, y * scale, period, o);
        total += amplitude;
        amplitude *= 0.5;
    }
    // Gradient noise stays within about +-0.7; stretch it toward +-1.
    return std::clamp(sum / total * 1.4, -1.0, 1.0);
}

engine::Color ramp(const engine::Color& wood, double t) {
    const engine::Color lo{wood.r * 0.55f, wood.g * 0.55f, wood.b * 0.55f, 1.0f};
    const engine::Color hi = wood.lightened(0.15f).with_alpha(1.0f);
    const auto k = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {lo.r + (hi.r - lo.r) * k, lo.g + (hi.g - lo.g) * k, lo.b + (hi.b - lo.b) * k, 1.0f};
}

engine::Image image(const engine::Color& wood) {
    engine::Image img(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) img.set_pixel(x, y, ramp(wood, 0.5 + 0.5 * noise(x, y)));
    }
    return img;
}

}  // namespace game::WoodGrain
