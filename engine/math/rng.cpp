#include "engine/math/rng.h"

#include <chrono>
#include <random>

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

void MapRng::set_seed(uint64_t seed) {
    _seed = seed;
    uint64_t x = seed;
    // SplitMix64 never yields four zero words in a row, so the state is never all zero.
    for (auto& word : _state) word = splitmix64(x);
}

uint64_t MapRng::next_u64() {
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

int64_t MapRng::randi_range(int64_t lo, int64_t hi) {
    if (lo > hi) std::swap(lo, hi);
    // Unsigned arithmetic: hi - lo cannot overflow, and span wraps to 0 for the full range.
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    if (span == 0) return static_cast<int64_t>(next_u64());
    // Reject the lowest 2^64 mod span values so every residue is equally likely.
    const uint64_t threshold = (0 - span) % span;
    uint64_t x = next_u64();
    while (x < threshold) x = next_u64();
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + x % span);
}

MapRng& global_rng() {
    static MapRng rng(entropy_seed());
    return rng;
}

void seed_global_rng(uint64_t seed) {
    global_rng().set_seed(seed);
}

}  // namespace engine
