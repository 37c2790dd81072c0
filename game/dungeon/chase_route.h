#pragma once
// Where a mover on the grid should head to reach a target around walls. A clear straight line
// wins; otherwise a breadth-first flow field toward the target's cell, cached until the target
// changes cell or the map changes, gives every floor cell its next step, and the answer looks
// ahead along the straight run of that path as far as the mover can see. One route serves
// every mover chasing the same target; it keeps no per-mover state and draws no randomness.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "game/dungeon/dungeon_map.h"

namespace game {

class ChaseRoute {
public:
    // The most cells along the path one answer may reach, the first step included.
    static constexpr int AHEAD = 8;
    // Search order: +x, -x, +z, -z.
    static constexpr std::array<Cell, 4> NEIGHBORS = {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}};
    // Points at most this far apart on the ground plane are joined by a clear line.
    static constexpr double LINE_SHORTCUT = 0.2;
    // The largest gap between two samples of the straight-line test.
    static constexpr double LINE_STEP = 0.35;

    // `target` itself (height included) or a cell centre at height 0. Heights of `from` and
    // `target` play no part.
    glm::vec3 chase_point(const DungeonMap& map, const glm::vec3& from, const glm::vec3& target);

    // The straight-line test: points at most LINE_SHORTCUT apart are joined; otherwise the line
    // is cut into ceil(length / LINE_STEP) equal steps and a body (BODY_RADIUS) must fit at the
    // end of every step, the far end included, the start not.
    static bool line_fits(const DungeonMap& map, const glm::vec3& from, const glm::vec3& to);

    // The flow field: per cell index, the index of the next cell toward the target (its own
    // for the target cell), -1 where the search did not reach. Empty until the first build.
    const std::vector<int32_t>& field() const { return _next; }
    // How many times the field was built (diagnostics and tests).
    int64_t builds() const { return _builds; }

private:
    void _refresh(const DungeonMap& map, const glm::vec3& target);
    // The next step of a cell; false when it has none.
    bool _parent(const DungeonMap& map, Cell cell, Cell& out) const;
    bool _ahead(const DungeonMap& map, const glm::vec3& from, Cell cell, Cell& out) const;

    // The cache key is the map's revision, unique to one grid state of one map in the process,
    // never the map's address (a new map may reuse a freed one's).
    Cell _cell{-99999, -99999};
    std::vector<int32_t> _next;
    // The search's queue and cell states, kept across builds so a build allocates nothing;
    // between builds the cells hold the start state of the grid of `_search_revision` (-1:
    // none).
    struct SearchCell {
        uint8_t open = 0;
        uint8_t from = 0;
    };
    std::vector<uint32_t> _queue;
    std::vector<SearchCell> _search;
    int64_t _search_revision = -1;
    int64_t _revision = -1;
    int _cols = 0;
    int64_t _builds = 0;
};

}  // namespace game
