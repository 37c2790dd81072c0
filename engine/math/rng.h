#pragma once
// The map's seeded generator: xoshiro256** with its state expanded from the 64-bit seed by
// SplitMix64. Every draw is our own integer arithmetic (no std distributions, which differ
// between standard libraries), so one seed gives the same map on every client and compiler.
// This algorithm is fixed: changing it changes every seeded map.
//
// Each public call is one draw of the sequence. A hook (MapDrawHook) may watch every draw and
// replace what it gives, without changing the sequence itself: tests record the draws of a
// build and script values to force branches.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// What a draw was asked for.
enum class MapDrawKind : uint8_t {
    BITS,  // next_u64 or next_u32: raw bits in [lo, hi]
    UNIT,  // randf: a real in [0, 1)
    REAL,  // randf_range: a real in [lo, hi)
    INT,   // randi_range, pick and shuffle: a whole number in [lo, hi], both ends included
};

// One draw as the hook sees it: what was asked for and what the call returns, the number of a
// UNIT, REAL or INT draw in `value` (whole for INT), the bits of a BITS draw in `bits`.
struct MapDraw {
    MapDrawKind kind = MapDrawKind::BITS;
    double lo = 0.0;
    double hi = 0.0;
    double value = 0.0;
    uint64_t bits = 0;
    // The call broke its contract (an integer range whose low bound exceeds its high bound, a
    // pick from an empty list); it still took one step and gives the low bound.
    bool misuse = false;
};

class MapDrawHook {
public:
    virtual ~MapDrawHook() = default;
    // Called once per draw after the generator stepped, before the value is returned. It may
    // rewrite `draw.value` (or `draw.bits` for BITS draws); an INT value must stay whole.
    virtual void on_draw(MapDraw& draw) = 0;
};

class MapRng {
public:
    explicit MapRng(uint64_t seed = 0) { set_seed(seed); }
    // A copy continues the same sequence but carries no hook: a hook watches one generator.
    MapRng(const MapRng& other)
        : _seed(other._seed), _state(other._state), _misuse_logged(other._misuse_logged) {}
    MapRng& operator=(const MapRng& other);

    // Restarts the sequence from the seed (and re-arms the once-only misuse warning).
    void set_seed(uint64_t seed);
    uint64_t seed() const { return _seed; }

    // The watcher of every draw, or null. The generator does not own it.
    void set_hook(MapDrawHook* hook) { _hook = hook; }
    MapDrawHook* hook() const { return _hook; }

    uint64_t next_u64();
    // The high 32 bits of one 64-bit draw.
    uint32_t next_u32();
    // Uniform in [lo, hi], both included. Unbiased (rejection on 64-bit draws) and defined for
    // the full int64 range. Always takes at least one step, even when lo == hi, so the number
    // of draws never depends on the values. lo > hi is a caller's mistake with a defined
    // outcome: one step, the low bound, one warning per seeding.
    int64_t randi_range(int64_t lo, int64_t hi);
    // [0, 1) from the top 53 bits of one draw.
    double randf();
    double randf_range(double lo, double hi);

    // One integer draw in [0, n - 1]: options[that]. An empty vector is a caller's mistake
    // with a defined outcome: one step (the draw [0, -1]), a default-constructed T, one
    // warning per seeding.
    template <class T>
    const T& pick(const std::vector<T>& options) {
        const auto i = _randi(0, static_cast<int64_t>(options.size()) - 1, "a pick from an empty list");
        if (options.empty()) {
            static const T fallback{};
            return fallback;
        }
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

    // Same seed and same place in the sequence (the hook does not count).
    bool operator==(const MapRng& other) const { return _seed == other._seed && _state == other._state; }

private:
    uint64_t _step();
    // randi_range, naming the call in the misuse warning.
    int64_t _randi(int64_t lo, int64_t hi, const char* call);
    // Hands the draw to the hook, if any; returns it as the hook left it.
    void _report(MapDraw& draw) {
        if (_hook) _hook->on_draw(draw);
    }
    double _unit() { return static_cast<double>(_step() >> 11) * 0x1.0p-53; }
    void _warn_misuse(const char* call, int64_t lo, int64_t hi);

    uint64_t _seed = 0;
    std::array<uint64_t, 4> _state{};
    bool _misuse_logged = false;
    MapDrawHook* _hook = nullptr;
};

// The process-wide unseeded generator (for effects that need no reproducibility), seeded
// from std::random_device at first use. Main thread only.
MapRng& global_rng();
// Fixes the global generator's seed (tests).
void seed_global_rng(uint64_t seed);

}  // namespace engine
