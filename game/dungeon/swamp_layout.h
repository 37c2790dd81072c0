#pragma once
// The swamp feature as continuous fields over the ground: where the rock walls and ridges
// stand and where open water and pools lie. Points are in cell units (x, z) on the ground
// plane; world position = point·TILE. Stateless.
//
// The backend sends its tables as base64 of signed 16-bit little-endian integers; `parse`
// turns the feature into a `Swamp` of plain reals, once, when the map loads. The field
// functions take that record.
#include <array>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"

namespace game {

class SwampLayout {
public:
    using Json = engine::json::Json;

    static constexpr double SIDE = 5.0;
    static constexpr double POOL_LEVEL = 0.16;
    static constexpr double POOL_SCALE = 14.0;
    static constexpr double SPAWN_CLEAR = 7.0;
    static constexpr double TABLE_SCALE = 32767.0;
    static constexpr double MIN_STEP = 0.0001;

    // Samples at from + k·step; never empty.
    struct Table1 {
        double from = 0.0;
        double step = 1.0;
        std::vector<double> values{0.0};
        // Linear between neighbouring samples, the end samples beyond the ends.
        double sample(double x) const;
    };
    // Samples at from + (i, j)·step, row by row; at least 2 × 2 and cols·rows samples.
    struct Table2 {
        glm::dvec2 from{0.0, 0.0};
        double step = 1.0;
        int cols = 2;
        int rows = 2;
        std::vector<double> values = std::vector<double>(4, 0.0);
        // Bilinear, clamped to the table's extent.
        double sample(glm::dvec2 p) const;
    };
    struct Ridge {
        glm::dvec2 a{0.0, 0.0};
        glm::dvec2 b{0.0, 0.0};
        double radius = 0.0;
        double height = 0.0;
    };
    struct Swamp {
        glm::dvec2 size{0.0, 0.0};
        glm::dvec2 center{0.0, 0.0};
        std::vector<Ridge> ridges;
        Table1 edge_x;
        Table1 edge_z;
        Table1 edge_w;
        Table2 pools;
    };

    // The feature's keys that `parse` reads.
    static constexpr std::array<std::string_view, 7> KEYS = {"size",   "center", "ridges", "edge_x",
                                                             "edge_z", "edge_w", "pools"};
    // The record of a "swamp" feature, normalised: pairs that are not two numbers are (0, 0);
    // ridges that are not objects are dropped; a one-dimensional table that is not an object,
    // or has no samples, is flat; a two-dimensional one that is not a sound table of at least
    // 2 × 2 is the flat 2 × 2 table; steps are at least MIN_STEP. Table values are base64 text
    // (a list of numbers is taken as the samples).
    static Swamp parse(const Json& swamp);
    // base64 of int16 LE samples → reals (÷ TABLE_SCALE); invalid text gives none and a
    // trailing odd byte is ignored.
    static std::vector<double> decode_samples(std::string_view text);

    // Positive inside the rock wall along the low-x / low-z side.
    static double wall_x(const Swamp& swamp, glm::dvec2 p);
    static double wall_z(const Swamp& swamp, glm::dvec2 p);
    // (how far p lies inside its deepest ridge, that ridge's height); (-inf, 0) without ridges.
    static std::pair<double, double> ridge(const Swamp& swamp, glm::dvec2 p);
    // Positive in rock.
    static double rock(const Swamp& swamp, glm::dvec2 p);
    // Positive in open water or in a pool.
    static double water(const Swamp& swamp, glm::dvec2 p);
};

}  // namespace game
