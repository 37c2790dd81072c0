#pragma once
// The beach feature as continuous fields over the ground: a sandy strip along one axis with a
// bending centre line, the sea in front of it, cliffs behind it, a rock headland at its near
// end and a rounded spit at its far end. Points are in cell units on the ground plane; world
// position = point·TILE. Stateless.
//
// In beach coordinates (u, v), u runs along the beach and v across it. The field functions
// take the beach's parsed `Shape`, which the map decodes once when it loads.
#include <array>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/dungeon/cell.h"

namespace game {

class BeachLayout {
public:
    using Json = engine::json::Json;

    static constexpr double END = 3.0;
    static constexpr double HEADLAND = 4.0;
    static constexpr double SPIT = 5.0;

    // The record of a "beach" feature.
    struct Shape {
        bool along_x = true;
        double length = 0.0;
        double center = 0.0;
        double bend = 0.0, bend_freq = 0.0, bend_phase = 0.0;
        double wobble = 0.0, wobble_freq = 0.0, wobble_phase = 0.0;
        double half = 0.0;
        double breathe = 0.0, breathe_freq = 0.0, breathe_phase = 0.0;
    };
    // The feature's keys that `parse` reads.
    static constexpr std::array<std::string_view, 13> KEYS = {
        "along_x",     "length",       "center", "bend",    "bend_freq",    "bend_phase",   "wobble",
        "wobble_freq", "wobble_phase", "half",   "breathe", "breathe_freq", "breathe_phase"};
    // Missing or non-numeric keys read as 0. `along_x` is a boolean, a number (true when not 0),
    // or true when it is anything else or missing.
    static Shape parse(const Json& beach);

    // (x, z) → (u, v): unchanged along x, swapped along z.
    static glm::dvec2 to_uv(const Shape& beach, glm::dvec2 p);
    // (u, v) → the cell under it (swapped back, each coordinate rounded down).
    static Cell to_cell(const Shape& beach, glm::dvec2 uv);
    // The v of the centre line at u.
    static double middle(const Shape& beach, double u);
    static double half_width(const Shape& beach, double u);
    // Signed distance in cells from the land: positive in the sea, negative on land.
    static double sea(const Shape& beach, double u, double v);
    // Positive in rock: behind the back edge, and the headland along the first END cells.
    static double rock(const Shape& beach, double u, double v);
};

}  // namespace game
