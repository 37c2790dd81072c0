#include "engine/math/noise.h"

#include <cmath>

#include "engine/math/rng.h"

namespace engine {

namespace {

// Skew and unskew factors of the 2D simplex grid: (sqrt(3) - 1) / 2 and (3 - sqrt(3)) / 6,
// written out so no square root is taken at run time.
constexpr double F2 = 0.36602540378443864676;
constexpr double G2 = 0.21132486540518711775;

// Eight gradient directions: the axes and the diagonals.
constexpr double GRAD[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Brings the sum of three corner contributions to about [-1, 1].
constexpr double SCALE = 70.0;

// Offsets between octaves, so the lattice corners of one octave (where it is 0) do not line up
// with those of the next.
constexpr double OCTAVE_SHIFT_X = 19.31;
constexpr double OCTAVE_SHIFT_Y = 47.73;

double corner(double t, double x, double y, int g) {
    if (t <= 0.0) return 0.0;
    t *= t;
    return t * t * (GRAD[g][0] * x + GRAD[g][1] * y);
}

}  // namespace

FractalNoise::FractalNoise(uint32_t seed, double frequency) : _frequency(frequency) {
    set_seed(seed);
}

void FractalNoise::set_seed(uint32_t seed) {
    _seed = seed;
    std::array<uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Fisher-Yates from a generator of our own, so the table is the same on every platform.
    MapRng rng(0x6e6f697365ull << 32 | seed);
    for (int i = 255; i > 0; --i) {
        const auto j = static_cast<size_t>(rng.randi_range(0, i));
        const uint8_t t = p[static_cast<size_t>(i)];
        p[static_cast<size_t>(i)] = p[j];
        p[j] = t;
    }
    for (size_t i = 0; i < 512; ++i) _perm[i] = p[i & 255];
}

double FractalNoise::simplex(double x, double y) const {
    const double s = (x + y) * F2;
    const double fi = std::floor(x + s);
    const double fj = std::floor(y + s);
    const double t = (fi + fj) * G2;
    const double x0 = x - (fi - t);
    const double y0 = y - (fj - t);
    // Which of the cell's two triangles holds the point.
    const int i1 = x0 > y0 ? 1 : 0;
    const int j1 = 1 - i1;
    const double x1 = x0 - i1 + G2;
    const double y1 = y0 - j1 + G2;
    const double x2 = x0 - 1.0 + 2.0 * G2;
    const double y2 = y0 - 1.0 + 2.0 * G2;
    // Lattice indices wrap at 256; the modulo of a floored double keeps negative cells apart.
    const auto ii = static_cast<size_t>(static_cast<int64_t>(fi) & 255);
    const auto jj = static_cast<size_t>(static_cast<int64_t>(fj) & 255);
    const int g0 = _perm[ii + _perm[jj]] & 7;
    const int g1 = _perm[ii + static_cast<size_t>(i1) + _perm[jj + static_cast<size_t>(j1)]] & 7;
    const int g2 = _perm[ii + 1 + _perm[jj + 1]] & 7;
    const double n0 = corner(0.5 - x0 * x0 - y0 * y0, x0, y0, g0);
    const double n1 = corner(0.5 - x1 * x1 - y1 * y1, x1, y1, g1);
    const double n2 = corner(0.5 - x2 * x2 - y2 * y2, x2, y2, g2);
    return SCALE * (n0 + n1 + n2);
}

double FractalNoise::get(double x, double y) const {
    double px = x * _frequency;
    double py = y * _frequency;
    double sum = 0.0;
    double amplitude = 1.0;
    double total = 0.0;
    for (int o = 0; o < OCTAVES; ++o) {
        sum += amplitude * simplex(px, py);
        total += amplitude;
        px = px * LACUNARITY + OCTAVE_SHIFT_X;
        py = py * LACUNARITY + OCTAVE_SHIFT_Y;
        amplitude *= GAIN;
    }
    return sum / total;
}

}  // namespace engine
