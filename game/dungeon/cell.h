#pragma once
// Cells of the map grid: their values, positions and rectangles, and the lenient readers that
// turn the reply's cell records into them.
//
// Cells are (x, z) integer pairs; cell (x, z) covers the ground square from (x, z)·TILE to
// (x + 1, z + 1)·TILE, y is up.
#include <cstdint>
#include <vector>

#include "engine/io/json.h"

namespace game {

using engine::json::Json;

// The byte of one cell, as the reply sends it. Every value from 2 up reads as OPEN.
enum class CellValue : uint8_t {
    SOLID = 0,  // not open, not walkable
    FLOOR = 1,  // open and walkable
    OPEN = 2,   // open but not walkable: counts for walls and pillars, never for movement
};

constexpr uint8_t cell_byte(CellValue value) {
    return static_cast<uint8_t>(value);
}

struct Cell {
    int x = 0;
    int z = 0;
    constexpr bool operator==(const Cell&) const = default;
};

// x and z of the first cell, width along x and depth along z, in cells.
struct CellRect {
    int x = 0;
    int z = 0;
    int width = 0;
    int depth = 0;
    constexpr bool operator==(const CellRect&) const = default;
};

// floor(v) as an int for grid lookups. NaN and values beyond the int range come out as INT_MIN
// or INT_MAX, which lie outside every grid, so a bad coordinate can never index a cell.
int floor_to_cell(double v);

// Lenient readers of the reply's cell records (cells as [x, z], rectangles as
// [x, z, width, depth]). A pair is a list whose first two elements are numbers, a quad one whose
// first four are; each number is cut toward zero and must fit an int. Anything else gives (0, 0)
// or the empty rectangle at (0, 0); a list of cells that is not a list gives none; a whole
// number that is not a number fitting an int gives 0.
Cell to_cell(const Json& value);
CellRect to_rect(const Json& value);
std::vector<Cell> to_cells(const Json& value);
int to_whole(const Json& value);
Json cell_json(Cell cell);
Json rect_json(const CellRect& rect);

}  // namespace game
