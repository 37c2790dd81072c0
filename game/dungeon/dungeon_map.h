#pragma once
// The logical map of one visit: the backend's built map decoded into a grid of cell values with
// its rooms, clutter, parsed features, enemy placements and combat flag, plus the map's seeded
// generator. Everything that moves on a map moves against this grid; there is no physics.
//
// Cells are as cell.h gives them; outside the grid every cell is solid.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/math/rng.h"
#include "game/dungeon/cell.h"
#include "game/dungeon/feature.h"

namespace game {

using MapRng = engine::MapRng;

struct PlacedEnemy {
    Cell cell;
    std::string kind;
    // The entry's index in the reply's raw `enemies` list: the value reported when it is
    // killed. Skipped (non-object) entries do not shift it.
    int kill_id = 0;
};
using placed_enemy = PlacedEnemy;

class DungeonMap {
public:
    static constexpr double TILE = 2.4;
    static constexpr double BASE_AREA = 1024.0;
    static constexpr double BODY_RADIUS = 0.42;
    // The largest grid side a reply may ask for; bigger sizes are refused.
    static constexpr int MAX_SIDE = 4096;

    std::vector<CellRect> rooms;  // rooms[0] is the spawn room after a successful load
    std::vector<Cell> clutter;
    std::vector<Feature> features;  // in reply order, each parsed by its kind
    bool combat = false;
    std::vector<PlacedEnemy> enemies;
    MapRng rng;

    DungeonMap() = default;

    int cols() const { return _cols; }
    int rows() const { return _rows; }
    // 0 when made; every reset and successful load takes a new value from one process-wide
    // counter, so a value names one grid state of one map, whichever object holds it.
    int64_t revision() const { return _revision; }

    // Validates and decodes a built map reply. False (and a 1 by 1 solid grid, rng untouched)
    // when it is refused: cols or rows not a number from 3 to MAX_SIDE, a cell byte count
    // other than cols·rows, or rooms not a non-empty list.
    bool load_built(const Json& data);
    // An all-solid grid of width × depth (each clamped to 0..MAX_SIDE) with no rooms, clutter,
    // features or enemies, combat off. rng is untouched.
    void reset(int width, int depth);

    bool in_grid(int64_t x, int64_t z) const { return x >= 0 && z >= 0 && x < _cols && z < _rows; }
    // The value of a cell (any byte the reply sent); SOLID outside the grid. Inline: the movers
    // and the chase route ask it for every probe.
    CellValue cell_value(int64_t x, int64_t z) const {
        if (!in_grid(x, z)) return CellValue::SOLID;
        const size_t i = static_cast<size_t>(z) * static_cast<size_t>(_cols) + static_cast<size_t>(x);
        // A map that was never loaded has no bytes behind its nominal size.
        return i < _cells.size() ? static_cast<CellValue>(_cells[i]) : CellValue::SOLID;
    }
    // The cell bytes as sent, row by row.
    const std::vector<uint8_t>& cells() const { return _cells; }

    bool is_floor(int64_t x, int64_t z) const { return cell_value(x, z) == CellValue::FLOOR; }
    bool is_open(int64_t x, int64_t z) const { return cell_value(x, z) != CellValue::SOLID; }
    // Not open, with an open cell among its eight neighbours.
    bool is_wall(int64_t x, int64_t z) const;
    // Not open, with all four orthogonal neighbours open.
    bool is_pillar(int64_t x, int64_t z) const;

    // The cell of a world point; a point on a boundary belongs to the higher cell.
    static Cell cell_of(double x, double z);
    static Cell cell_of(const glm::vec3& pos) { return cell_of(pos.x, pos.z); }
    bool floor_at(double x, double z) const;
    // The centre and the four points `radius` away along ±x and ±z all on floor cells.
    bool body_fits(double x, double z, double radius = BODY_RADIUS) const;
    // Tries the x step, then the z step; a blocked axis stays put (the body slides along
    // walls). The height of pos is kept, that of delta_move ignored.
    glm::vec3 move_body(const glm::vec3& pos, const glm::vec3& delta_move, double radius = BODY_RADIUS) const;
    // The low corner of every non-floor cell with a floor cell among its four neighbours,
    // row by row.
    std::vector<glm::vec3> blocking_tiles() const;

    static Cell room_center(const CellRect& room);
    static glm::vec3 tile_center(Cell cell);
    static glm::vec3 tile_center(int x, int z) { return tile_center(Cell{x, z}); }
    double area_scale() const { return static_cast<double>(_cols) * _rows / BASE_AREA; }

private:
    int _cols = 32;
    int _rows = 32;
    std::vector<uint8_t> _cells;  // row by row, z·cols + x; empty until the first load
    int64_t _revision = 0;
};

}  // namespace game
