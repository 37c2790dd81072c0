#pragma once
// Seedable fractal gradient noise over the plane: 2D simplex noise summed over OCTAVES octaves,
// each at LACUNARITY times the frequency and GAIN times the amplitude of the one before, the sum
// divided by the amplitudes' sum so values stay in about [-1, 1]. The terrain views sample it
// while they build, so every client must get the same numbers from the same seed: the
// evaluation uses only floor, addition and multiplication on doubles (no libm calls), and the
// permutation comes from our own seeded generator. Changing any of it changes every terrain.
#include <array>
#include <cstdint>

namespace engine {

class FractalNoise {
public:
    static constexpr int OCTAVES = 5;
    static constexpr double LACUNARITY = 2.0;
    static constexpr double GAIN = 0.5;

    explicit FractalNoise(uint32_t seed = 0, double frequency = 1.0);

    void set_seed(uint32_t seed);
    uint32_t seed() const { return _seed; }
    void set_frequency(double frequency) { _frequency = frequency; }
    double frequency() const { return _frequency; }

    // The fractal sum at (x, y), the point scaled by the frequency first.
    double get(double x, double y) const;
    // One octave: plain simplex noise at (x, y), about [-1, 1], 0 on every lattice corner.
    double simplex(double x, double y) const;

private:
    uint32_t _seed = 0;
    double _frequency = 1.0;
    // The permutation twice over, so an index sum needs no wrap.
    std::array<uint8_t, 512> _perm{};
};

}  // namespace engine
