#pragma once
// The map's seeded generator: xoshiro256** with its state expanded from the 64-bit seed by
// SplitMix64. Every draw is our own integer arithmetic (no std distributions, which differ
// between standard libraries), so one seed gives the same map on every client and compiler.
// This algorithm is fixed: changing it changes every seeded map.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class MapRng {
public:
    explicit MapRng(uint64_t seed = 0) { set_seed(seed); }

    // Restarts the sequence from the seed.
    void set_seed(uint64_t seed);
    uint64_t seed() const { return _seed; }

    uint64_t next_u64();
    // The high 32 bits of one 64-bit draw.
    uint32_t next_u32() { return static_cast<uint32_t>(next_u64() >> 32); }
    // Uniform in [lo, hi], both included; the bounds are swapped when lo > hi. Unbiased
    // (rejection on 64-bit draws) and defined for the full int64 range. Always takes at least
    // one draw, even when lo == hi, so the number of draws never depends on the values.
    int64_t randi_range(int64_t lo, int64_t hi);
    // [0, 1) from the top 53 bits of one draw.
    double randf() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }
    double randf_range(double lo, double hi) { return lo + (hi - lo) * randf(); }

    // One draw: options[randi_range(0, n - 1)]. An empty vector takes no draw and gives a
    // default-constructed T.
    template <class T>
    const T& pick(const std::vector<T>& options) {
        if (options.empty()) {
            static const T fallback{};
            return fallback;
        }
        const auto i = randi_range(0, static_cast<int64_t>(options.size()) - 1);
        return options[static_cast<size_t>(i)];
    }

    // Fisher-Yates from the end: for i = n-1 down to 1, swap items[i] with items[randi_range(0, i)].
    // n - 1 draws; 0 or 1 items take none.
    template <class T>
    void shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i) {
            const auto j = static_cast<size_t>(randi_range(0, static_cast<int64_t>(i - 1)));
            using std::swap;
            swap(items[i - 1], items[j]);
        }
    }

    bool operator==(const MapRng&) const = default;

private:
    uint64_t _seed = 0;
    std::array<uint64_t, 4> _state{};
};

// The process-wide unseeded generator (for effects that need no reproducibility), seeded
// from std::random_device at first use. Main thread only.
MapRng& global_rng();
// Fixes the global generator's seed (tests).
void seed_global_rng(uint64_t seed);

}  // namespace engine
