#pragma once
// A recorder on a map's generator for view tests: it logs every draw (kind, bounds, value) while
// it is attached, and can script the value of chosen draws to force a branch. The generator's
// sequence itself never changes, so the draws after a scripted one are those of an unscripted
// build. Typical use:
//
//     test_support::DrawRecorder rec(map.rng);
//     rec.force(12, 0.1);            // the 13th draw from now gives 0.1
//     view.build(map, palette);
//     EXPECT_EQ(rec.count(), 40u);
//     EXPECT_TRUE(rec.matches(5, {{UNIT}, {INT, 2, 3}})) << rec.describe(5, 7);
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/rng.h"

namespace test_support {

// What a test expects of one draw: its kind and, unless left open, its bounds.
struct DrawShape {
    engine::MapDrawKind kind = engine::MapDrawKind::UNIT;
    std::optional<double> lo;
    std::optional<double> hi;

    DrawShape(engine::MapDrawKind k) : kind(k) {}  // NOLINT: a bare kind reads well in tables
    DrawShape(engine::MapDrawKind k, double l, double h) : kind(k), lo(l), hi(h) {}
};

class DrawRecorder : public engine::MapDrawHook {
public:
    // Decides a draw's value from the draw and its index; nothing leaves it as drawn.
    using Script = std::function<std::optional<double>(const engine::MapDraw& draw, size_t index)>;

    explicit DrawRecorder(engine::MapRng& rng) : _rng(rng) { rng.set_hook(this); }
    ~DrawRecorder() override {
        if (_rng.hook() == this) _rng.set_hook(nullptr);
    }
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    // The draw with this index (0 for the first one recorded) gives `value` instead.
    void force(size_t index, double value) { _forced[index] = value; }
    // Consulted for every draw not forced by index.
    void script(Script s) { _script = std::move(s); }

    const std::vector<engine::MapDraw>& draws() const { return _draws; }
    size_t count() const { return _draws.size(); }
    const engine::MapDraw& at(size_t i) const { return _draws.at(i); }
    // Whether some draw broke its contract (an inverted range, a pick from nothing).
    bool any_misuse() const;
    // The draws from `from` on match the shapes, in order.
    bool matches(size_t from, const std::vector<DrawShape>& shapes) const;
    // One line per draw in [from, to), for failure messages.
    std::string describe(size_t from = 0, size_t to = static_cast<size_t>(-1)) const;
    // The index of the first draw at or after `from` of this shape, or none.
    std::optional<size_t> find(const DrawShape& shape, size_t from = 0) const;

    void on_draw(engine::MapDraw& draw) override;

private:
    engine::MapRng& _rng;
    std::vector<engine::MapDraw> _draws;
    std::map<size_t, double> _forced;
    Script _script;
};

}  // namespace test_support
