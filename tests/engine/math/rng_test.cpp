#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/math/rng.h"

namespace {

using engine::MapRng;

constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();

// Computed once from this implementation (and cross-checked against an independent one).
// A change here means every seeded map in the game changes: do not "fix" these numbers.
struct Golden {
    uint64_t seed;
    std::vector<uint32_t> u32;
    std::vector<int64_t> dice;  // randi_range(1, 6)
    std::vector<int64_t> wide;  // randi_range(-1000, 1000)
    std::vector<double> reals;  // randf()
};

const std::vector<Golden>& goldens() {
    static const std::vector<Golden> table = {
        {0,
         {0x99ec5f36u, 0xbf6e1f78u, 0x1a5f849du, 0x6aa594f1u, 0xbba5ad4au},
         {3, 3, 5, 5, 4, 3, 3, 2},
         {-521, 988, 18, 159, 572},
         {0.6012629994179048, 0.7477740925472398, 0.10301998939503632}},
        {42,
         {0x15780b2eu, 0x6104d986u, 0xae175332u, 0xecb8ad47u, 0xfde6dc7fu},
         {1, 1, 6, 6, 5, 1, 5, 4},
         {-643, 827, 592, 229, -888},
         {0.08386297105988216, 0.3789802506626686, 0.6800434110281394}},
        {0xDEADBEEFCAFEBABEull,
         {0x2299b342u, 0x9af65504u, 0xda059cb5u, 0xcf86bd29u, 0x5cc883c9u},
         {3, 6, 4, 1, 5, 6, 3, 3},
         {-461, 982, 725, 830, 921},
         {0.13515777934904183, 0.6053212295554437, 0.8516481346294064}},
    };
    return table;
}

TEST(MapRng, GoldenSequences) {
    for (const Golden& g : goldens()) {
        SCOPED_TRACE(g.seed);
        MapRng rng(g.seed);
        EXPECT_EQ(rng.seed(), g.seed);
        for (uint32_t expected : g.u32) EXPECT_EQ(rng.next_u32(), expected);
        rng.set_seed(g.seed);
        for (int64_t expected : g.dice) EXPECT_EQ(rng.randi_range(1, 6), expected);
        rng.set_seed(g.seed);
        for (int64_t expected : g.wide) EXPECT_EQ(rng.randi_range(-1000, 1000), expected);
        rng.set_seed(g.seed);
        for (double expected : g.reals) EXPECT_EQ(rng.randf(), expected);
    }
}

TEST(MapRng, SetSeedRestartsTheSequence) {
    MapRng rng(7);
    std::vector<uint32_t> first;
    for (int i = 0; i < 10; ++i) first.push_back(rng.next_u32());
    rng.set_seed(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rng.next_u32(), first[static_cast<size_t>(i)]);
    rng.set_seed(7);
    EXPECT_EQ(rng, MapRng(7));
    EXPECT_NE(MapRng(7), MapRng(8));
}

TEST(MapRng, RangeBoundsAreInclusive) {
    MapRng rng(1);
    bool saw_lo = false;
    bool saw_hi = false;
    for (int i = 0; i < 2000; ++i) {
        const int64_t v = rng.randi_range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        saw_lo = saw_lo || v == -3;
        saw_hi = saw_hi || v == 3;
    }
    EXPECT_TRUE(saw_lo);
    EXPECT_TRUE(saw_hi);

    // The top of the int64 range, where lo + span would overflow in signed arithmetic.
    saw_lo = saw_hi = false;
    for (int i = 0; i < 200; ++i) {
        const int64_t v = rng.randi_range(I64_MAX - 1, I64_MAX);
        ASSERT_GE(v, I64_MAX - 1);
        saw_lo = saw_lo || v == I64_MAX - 1;
        saw_hi = saw_hi || v == I64_MAX;
    }
    EXPECT_TRUE(saw_lo);
    EXPECT_TRUE(saw_hi);
}

TEST(MapRng, DegenerateAndSwappedRanges) {
    // lo == hi gives lo and still takes exactly one draw.
    MapRng rng(3);
    MapRng twin(3);
    EXPECT_EQ(rng.randi_range(5, 5), 5);
    twin.next_u64();
    EXPECT_EQ(rng, twin);

    // lo > hi is the caller's mistake, with a defined outcome: the low bound and exactly one
    // step, so later draws do not depend on it; one warning per seeding.
    engine::LogCapture log;
    MapRng a(9);
    MapRng b(9);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(a.randi_range(10, -10), 10);
        b.next_u64();
        EXPECT_EQ(a, b);
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(
        engine::LogLevel::WARNING,
        "map generator: an integer draw whose low bound exceeds its high bound ([10, -10]) gives 10"));
    a.set_seed(9);
    EXPECT_EQ(a.randi_range(1, 0), 1);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(MapRng, FullAndNearFullInt64Ranges) {
    MapRng rng(11);
    MapRng twin(11);
    // The full range has no rejection: one draw, reinterpreted.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(rng.randi_range(I64_MIN, I64_MAX), static_cast<int64_t>(twin.next_u64()));
    }
    {
        engine::LogCapture quiet;
        EXPECT_EQ(rng.randi_range(I64_MAX, I64_MIN), I64_MAX);
        twin.next_u64();
    }
    bool saw_negative = false;
    for (int i = 0; i < 200; ++i) {
        const int64_t v = rng.randi_range(I64_MIN, I64_MAX - 1);
        ASSERT_LT(v, I64_MAX);
        saw_negative = saw_negative || v < 0;
    }
    EXPECT_TRUE(saw_negative);
}

TEST(MapRng, LargeSpanIsUnbiased) {
    // span = 3 * 2^62 (from INT64_MIN to 2^62 - 1): plain "x % span" would put half the
    // draws in the lowest 2^62 values instead of a third.
    MapRng rng(5);
    const int64_t hi = static_cast<int64_t>(uint64_t{1} << 62) - 1;
    const int64_t first_third_end = -static_cast<int64_t>(uint64_t{1} << 62);
    int below = 0;
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
        const int64_t v = rng.randi_range(I64_MIN, hi);
        ASSERT_LE(v, hi);
        if (v < first_third_end) ++below;
    }
    EXPECT_NEAR(below, draws / 3, draws / 20);
}

TEST(MapRng, RealsStayInRange) {
    MapRng rng(2);
    for (int i = 0; i < 5000; ++i) {
        const double f = rng.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        const double r = rng.randf_range(2.0, 5.0);
        ASSERT_GE(r, 2.0);
        ASSERT_LT(r, 5.0);
    }
    // randf_range is one randf scaled.
    MapRng c(4);
    MapRng d(4);
    EXPECT_EQ(c.randf_range(-1.0, 3.0), -1.0 + 4.0 * d.randf());
}

TEST(MapRng, PickDrawsOnceAndEmptyIsSafe) {
    const std::vector<std::string> options = {"oak", "pine", "birch", "ash", "elm"};
    MapRng rng(21);
    MapRng twin(21);
    for (int i = 0; i < 20; ++i) {
        const std::string& picked = rng.pick(options);
        EXPECT_EQ(picked, options[static_cast<size_t>(twin.randi_range(0, 4))]);
        EXPECT_EQ(rng, twin);
    }
    const std::vector<std::string> single = {"only"};
    EXPECT_EQ(rng.pick(single), "only");
    twin.randi_range(0, 0);
    EXPECT_EQ(rng, twin);

    // An empty list is the caller's mistake: a default entry for one step, one warning.
    engine::LogCapture log;
    const std::vector<std::string> none;
    EXPECT_EQ(rng.pick(none), "");
    twin.next_u64();
    EXPECT_EQ(rng, twin);
    const std::vector<int> no_ints;
    EXPECT_EQ(rng.pick(no_ints), 0);
    twin.next_u64();
    EXPECT_EQ(rng, twin);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(engine::LogLevel::WARNING,
                             "map generator: a pick from an empty list ([0, -1]) gives 0"));
}

TEST(MapRng, ShuffleDrawCountAndOrder) {
    // 0 and 1 items take no draw; 2 items take exactly one randi_range(0, 1).
    MapRng rng(8);
    MapRng twin(8);
    std::vector<int> empty;
    std::vector<int> one = {1};
    rng.shuffle(empty);
    rng.shuffle(one);
    EXPECT_EQ(rng, twin);
    std::vector<int> two = {1, 2};
    rng.shuffle(two);
    const int64_t j = twin.randi_range(0, 1);
    EXPECT_EQ(rng, twin);
    EXPECT_EQ(two, j == 0 ? (std::vector<int>{2, 1}) : (std::vector<int>{1, 2}));

    // n items: Fisher-Yates from the end with n - 1 draws, replayed by hand on a twin.
    std::vector<int> items(10);
    std::iota(items.begin(), items.end(), 0);
    std::vector<int> expected = items;
    rng.shuffle(items);
    for (size_t i = expected.size() - 1; i >= 1; --i) {
        std::swap(expected[i], expected[static_cast<size_t>(twin.randi_range(0, static_cast<int64_t>(i)))]);
    }
    EXPECT_EQ(items, expected);
    EXPECT_EQ(rng, twin);
    std::vector<int> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(10);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
}

// Records every draw and replaces the values it was scripted with, in order.
class Recorder : public engine::MapDrawHook {
public:
    std::vector<engine::MapDraw> draws;
    std::vector<double> script;

    void on_draw(engine::MapDraw& draw) override {
        draws.push_back(draw);
        if (draws.size() <= script.size()) draw.value = script[draws.size() - 1];
    }
};

TEST(MapRng, HookSeesEachDrawOnceWithItsKindAndBounds) {
    using engine::MapDrawKind;
    struct Case {
        const char* name;
        void (*call)(MapRng&);
        MapDrawKind kind;
        double lo, hi;
        size_t draws;
    };
    static const std::vector<int> five = {1, 2, 3, 4, 5};
    const Case cases[] = {
        {"u64", [](MapRng& r) { r.next_u64(); }, MapDrawKind::BITS, 0.0, 18446744073709551615.0, 1},
        {"u32", [](MapRng& r) { r.next_u32(); }, MapDrawKind::BITS, 0.0, 4294967295.0, 1},
        {"unit", [](MapRng& r) { r.randf(); }, MapDrawKind::UNIT, 0.0, 1.0, 1},
        {"real", [](MapRng& r) { r.randf_range(-2.5, 4.0); }, MapDrawKind::REAL, -2.5, 4.0, 1},
        {"int", [](MapRng& r) { r.randi_range(2, 6); }, MapDrawKind::INT, 2.0, 6.0, 1},
        {"pick", [](MapRng& r) { r.pick(five); }, MapDrawKind::INT, 0.0, 4.0, 1},
        // The last swap of a shuffle of five draws in [0, 1].
        {"shuffle",
         [](MapRng& r) {
             std::vector<int> v = five;
             r.shuffle(v);
         },
         MapDrawKind::INT, 0.0, 1.0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapRng watched(31);
        MapRng plain(31);
        Recorder rec;
        watched.set_hook(&rec);
        c.call(watched);
        c.call(plain);
        // Watching changes nothing of the sequence.
        EXPECT_EQ(watched, plain);
        ASSERT_EQ(rec.draws.size(), c.draws);
        const engine::MapDraw& last = rec.draws.back();
        EXPECT_EQ(last.kind, c.kind);
        EXPECT_EQ(last.lo, c.lo);
        EXPECT_EQ(last.hi, c.hi);
        EXPECT_FALSE(last.misuse);
        // A copy continues the sequence without the hook.
        MapRng copy = watched;
        EXPECT_EQ(copy.hook(), nullptr);
        copy.next_u64();
        EXPECT_EQ(rec.draws.size(), c.draws);
    }
}

TEST(MapRng, HookRecordsTheValuesAndScriptsReplaceThem) {
    MapRng watched(77);
    MapRng plain(77);
    Recorder rec;
    watched.set_hook(&rec);
    const double u = watched.randf();
    const double r = watched.randf_range(10.0, 20.0);
    const int64_t i = watched.randi_range(-3, 3);
    EXPECT_EQ(u, plain.randf());
    EXPECT_EQ(r, plain.randf_range(10.0, 20.0));
    EXPECT_EQ(i, plain.randi_range(-3, 3));
    ASSERT_EQ(rec.draws.size(), 3u);
    EXPECT_EQ(rec.draws[0].value, u);
    EXPECT_EQ(rec.draws[1].value, r);
    EXPECT_EQ(rec.draws[2].value, static_cast<double>(i));

    // Scripted values replace what the calls return, yet the sequence steps as before, so the
    // draws after the script come out as they would have.
    MapRng forced(77);
    Recorder script;
    script.script = {0.25, 12.5, 3.0};
    forced.set_hook(&script);
    EXPECT_EQ(forced.randf(), 0.25);
    EXPECT_EQ(forced.randf_range(10.0, 20.0), 12.5);
    EXPECT_EQ(forced.randi_range(-3, 3), 3);
    EXPECT_EQ(forced, plain);
    EXPECT_EQ(forced.randf(), plain.randf());

    // A misused range is marked so a harness can fail on it.
    Recorder misuse;
    watched.set_hook(&misuse);
    engine::LogCapture quiet;
    EXPECT_EQ(watched.randi_range(4, 1), 4);
    ASSERT_EQ(misuse.draws.size(), 1u);
    EXPECT_TRUE(misuse.draws[0].misuse);
}

TEST(MapRng, GlobalGeneratorCanBeSeeded) {
    engine::seed_global_rng(123);
    EXPECT_EQ(engine::global_rng(), MapRng(123));
    const uint32_t first = engine::global_rng().next_u32();
    engine::seed_global_rng(123);
    EXPECT_EQ(engine::global_rng().next_u32(), first);
}

}  // namespace
