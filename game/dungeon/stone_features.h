#pragma once
// The records of the prison's and the temple's feature kinds. Each is parsed once when the map
// is decoded. A key that is missing, or not the list of whole numbers it should be, is left
// unset (nullopt), so the view can pass over a feature it cannot place instead of building it
// at the rim's corner.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/io/json.h"
#include "game/dungeon/cell.h"

namespace game {

// The cell readers of cell.h that tell a missing or malformed value from (0, 0).
std::optional<Cell> read_cell(const Json& value);
std::optional<CellRect> read_rect(const Json& value);
// A step of one cell along x or z: (1, 0), (-1, 0), (0, 1) or (0, -1).
bool is_unit_step(Cell step);

// "prison_cell": the doorway `cell`, the `side` step from the cell's back toward its doorway
// (out of the cell) and the interior `rect`.
struct PrisonCellFeature {
    std::optional<Cell> cell;
    std::optional<Cell> side;
    std::optional<CellRect> rect;

    static constexpr std::array<std::string_view, 3> KEYS = {"cell", "side", "rect"};
    static PrisonCellFeature parse(const Json& raw);
};

// "temple" (the building), "pool" and "altar": the cells of `rect`.
struct RectFeature {
    std::optional<CellRect> rect;

    static constexpr std::array<std::string_view, 1> KEYS = {"rect"};
    static RectFeature parse(const Json& raw);
};

// "road": the avenue's cells (entries that are no cell read as (0, 0), like every cell list).
struct RoadFeature {
    std::vector<Cell> cells;

    static constexpr std::array<std::string_view, 1> KEYS = {"cells"};
    static RoadFeature parse(const Json& raw);
};

// "door": the opening's cells `rect` and the `side` step toward the face with the gold band.
struct DoorFeature {
    std::optional<CellRect> rect;
    std::optional<Cell> side;

    static constexpr std::array<std::string_view, 2> KEYS = {"rect", "side"};
    static DoorFeature parse(const Json& raw);
};

// "idol", "statue" (which face along `side`), "brazier" and "ruin": a prop on one `cell`.
struct PropFeature {
    std::optional<Cell> cell;
    std::optional<Cell> side;

    static constexpr std::array<std::string_view, 2> KEYS = {"cell", "side"};
    static PropFeature parse(const Json& raw);
};

}  // namespace game
