#include "engine/math/rng.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <random>

#include "engine/math/warning.h"

namespace engine {

namespace {

uint64_t splitmix64(uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

uint64_t entropy_seed() {
    // random_device may throw where no entropy source exists; the clock is good enough then.
    try {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device());
    } catch (...) {
        return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }
}

}  // namespace

MapRng& MapRng::operator=(const MapRng& other) {
    _seed = other._seed;
    _state = other._state;
    _misuse_logged = other._misuse_logged;
    _hook = nullptr;
    return *this;
}

void MapRng::set_seed(uint64_t seed) {
    _seed = seed;
    _misuse_logged = false;
    uint64_t x = seed;
    // SplitMix64 never yields four zero words in a row, so the state is never all zero.
    for (auto& word : _state) word = splitmix64(x);
}

uint64_t MapRng::_step() {
    const uint64_t result = rotl(_state[1] * 5, 7) * 9;
    const uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = rotl(_state[3], 45);
    return result;
}

uint64_t MapRng::next_u64() {
    const uint64_t bits = _step();
    if (!_hook) return bits;
    MapDraw draw{MapDrawKind::BITS, 0.0, 18446744073709551615.0, 0.0, bits};
    _report(draw);
    return draw.bits;
}

uint32_t MapRng::next_u32() {
    const auto bits = static_cast<uint32_t>(_step() >> 32);
    if (!_hook) return bits;
    MapDraw draw{MapDrawKind::BITS, 0.0, 4294967295.0, 0.0, bits};
    _report(draw);
    return static_cast<uint32_t>(draw.bits);
}

double MapRng::randf() {
    const double u = _unit();
    if (!_hook) return u;
    MapDraw draw{MapDrawKind::UNIT, 0.0, 1.0, u};
    _report(draw);
    return draw.value;
}

double MapRng::randf_range(double lo, double hi) {
    const double v = lo + (hi - lo) * _unit();
    if (!_hook) return v;
    MapDraw draw{MapDrawKind::REAL, lo, hi, v};
    _report(draw);
    return draw.value;
}

int64_t MapRng::randi_range(int64_t lo, int64_t hi) {
    return _randi(lo, hi, "an integer draw whose low bound exceeds its high bound");
}

int64_t MapRng::_randi(int64_t lo, int64_t hi, const char* call) {
    int64_t result = lo;
    const bool misuse = lo > hi;
    if (misuse) {
        // Defined so that the draw order never depends on the caller's mistake.
        _step();
        _warn_misuse(call, lo, hi);
    } else {
        // Unsigned arithmetic: hi - lo cannot overflow, and span wraps to 0 for the full range.
        const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
        if (span == 0) {
            result = static_cast<int64_t>(_step());
        } else {
            // Reject the lowest 2^64 mod span values so every residue is equally likely.
            const uint64_t threshold = (0 - span) % span;
            uint64_t x = _step();
            while (x < threshold) x = _step();
            result = static_cast<int64_t>(static_cast<uint64_t>(lo) + x % span);
        }
    }
    if (!_hook) return result;
    const auto as_real = static_cast<double>(result);
    MapDraw draw{MapDrawKind::INT, static_cast<double>(lo), static_cast<double>(hi), as_real, 0, misuse};
    _report(draw);
    // Untouched, the exact integer stands (a double cannot hold every int64).
    return draw.value == as_real ? result : static_cast<int64_t>(draw.value);
}

void MapRng::_warn_misuse(const char* call, int64_t lo, int64_t hi) {
    if (_misuse_logged) return;
    _misuse_logged = true;
    char text[200];
    std::snprintf(text, sizeof text, "map generator: %s ([%" PRId64 ", %" PRId64 "]) gives %" PRId64, call,
                  lo, hi, lo);
    math_warning(text);
}

MapRng& global_rng() {
    static MapRng rng(entropy_seed());
    return rng;
}

void seed_global_rng(uint64_t seed) {
    global_rng().set_seed(seed);
}

}  // namespace engine
