/*
 * Turns doubles and JSON values into grid integers and writes cells and rectangles back as JSON;
 * the JSON readers all go through int_of, whose empty result becomes their zero default.
 */
#include "game/dungeon/cell.h"

#include <cmath>
#include <limits>
#include <optional>

namespace game {

namespace json = engine::json;

namespace {

constexpr int64_t INT_LO = std::numeric_limits<int>::min();
constexpr int64_t INT_HI = std::numeric_limits<int>::max();

std::optional<int> int_of(const Json& value) {
    const auto v = json::to_int_in(value, INT_LO, INT_HI);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

int floor_to_cell(double v) {
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(v)) return std::numeric_limits<int>::min();
    // The cast alone cuts toward zero; floor first puts -0.5 in cell -1, not 0.
    const double f = std::floor(v);
    if (f >= static_cast<double>(INT_HI)) return std::numeric_limits<int>::max();
    if (f <= static_cast<double>(INT_LO)) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

Cell to_cell(const Json& value) {
    if (!value.is_array() || value.size() < 2) return {};
    const auto x = int_of(value[0]);
    const auto z = int_of(value[1]);
    // One bad element drops the whole pair: [3, "a"] gives (0, 0), not (3, 0).
    if (!x || !z) return {};
    return {*x, *z};
}

CellRect to_rect(const Json& value) {
    if (!value.is_array() || value.size() < 4) return {};
    int v[4];
    for (size_t i = 0; i < 4; ++i) {
        const auto n = int_of(value[i]);
        if (!n) return {};
        v[i] = *n;
    }
    return {v[0], v[1], v[2], v[3]};
}

std::vector<Cell> to_cells(const Json& value) {
    std::vector<Cell> out;
    if (!value.is_array()) return out;
    out.reserve(value.size());
    // A bad entry still adds (0, 0), so indices match the input list.
    for (const Json& entry : value) out.push_back(to_cell(entry));
    return out;
}

int to_whole(const Json& value) {
    return int_of(value).value_or(0);
}

Json cell_json(Cell cell) {
    return Json::array({cell.x, cell.z});
}

// Keeps the element order that to_rect reads.
Json rect_json(const CellRect& rect) {
    return Json::array({rect.x, rect.z, rect.width, rect.depth});
}

}  // namespace game
