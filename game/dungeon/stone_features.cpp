/*
 * Reads raw map records into typed ones, checking single cells and rects before the converters see
 * them. Each key is read on its own, so a bad one is left unset without losing the others.
 */
#include "game/dungeon/stone_features.h"

#include <cstdlib>
#include <limits>

namespace game {

namespace json = engine::json;

namespace {

// Only the first n entries are checked, so a longer list passes. The test asks whether a value
// came back, not whether it is nonzero: [0, 0] is a good cell.
bool whole_numbers(const Json& value, size_t n) {
    if (!value.is_array() || value.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!json::to_int_in(value[i], std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
            return false;
    }
    return true;
}

}  // namespace

std::optional<Cell> read_cell(const Json& value) {
    if (!whole_numbers(value, 2)) return std::nullopt;
    return to_cell(value);
}

std::optional<CellRect> read_rect(const Json& value) {
    if (!whole_numbers(value, 4)) return std::nullopt;
    return to_rect(value);
}

bool is_unit_step(Cell step) {
    // Exactly one axis may move, and by exactly one: (0, 0), (1, 1) and (2, 0) are all refused.
    return (std::abs(step.x) == 1 && step.z == 0) || (step.x == 0 && std::abs(step.z) == 1);
}

PrisonCellFeature PrisonCellFeature::parse(const Json& raw) {
    return {read_cell(json::member(raw, "cell")), read_cell(json::member(raw, "side")),
            read_rect(json::member(raw, "rect"))};
}

RectFeature RectFeature::parse(const Json& raw) {
    return {read_rect(json::member(raw, "rect"))};
}

RoadFeature RoadFeature::parse(const Json& raw) {
    return {to_cells(json::member(raw, "cells"))};
}

DoorFeature DoorFeature::parse(const Json& raw) {
    return {read_rect(json::member(raw, "rect")), read_cell(json::member(raw, "side"))};
}

PropFeature PropFeature::parse(const Json& raw) {
    return {read_cell(json::member(raw, "cell")), read_cell(json::member(raw, "side"))};
}

}  // namespace game
