// The route against a plain version of itself on random grids: the straight-line test probes
// every sample one by one, the field is a textbook breadth-first search and the look-ahead
// follows it cell by cell. Every answer, every line and every field must agree exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "game/dungeon/chase_route.h"
#include "game/dungeon/map_fixtures.h"

namespace {

using dungeon_test::map_from_art;
using game::Cell;
using game::ChaseRoute;
using game::DungeonMap;

constexpr double TILE = DungeonMap::TILE;
constexpr double RADIUS = DungeonMap::BODY_RADIUS;

// Joined within 0.2; else ceil(length / 0.35) equal steps, and a body must fit at the end of
// each (the far end too, the start not).
bool plain_line_fits(const DungeonMap& map, const glm::vec3& from, const glm::vec3& to) {
    const double dx = static_cast<double>(to.x) - from.x;
    const double dz = static_cast<double>(to.z) - from.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    if (length <= 0.2) return true;
    const double steps = std::ceil(length / 0.35);
    for (double i = 1.0; i <= steps; i += 1.0) {
        if (!map.body_fits(from.x + dx * (i / steps), from.z + dz * (i / steps))) return false;
    }
    return true;
}

// A route made of the plain line test above and a textbook search, with the same cache key.
struct PlainRoute {
    std::vector<int32_t> next;
    int64_t revision = -1;
    Cell cell{-99999, -99999};
    int cols = 0;

    void refresh(const DungeonMap& map, const glm::vec3& target) {
        const Cell c = DungeonMap::cell_of(target);
        if (revision == map.revision() && c == cell) return;
        revision = map.revision();
        cell = c;
        cols = map.cols();
        next.assign(static_cast<size_t>(map.cols()) * map.rows(), -1);
        if (!map.is_floor(c.x, c.z)) return;
        std::deque<Cell> queue{c};
        next[static_cast<size_t>(c.z * cols + c.x)] = c.z * cols + c.x;
        while (!queue.empty()) {
            const Cell here = queue.front();
            queue.pop_front();
            for (const Cell& d : ChaseRoute::NEIGHBORS) {
                const Cell n{here.x + d.x, here.z + d.z};
                if (!map.is_floor(n.x, n.z) || next[static_cast<size_t>(n.z * cols + n.x)] != -1) continue;
                next[static_cast<size_t>(n.z * cols + n.x)] = here.z * cols + here.x;
                queue.push_back(n);
            }
        }
    }

    bool parent(const DungeonMap& map, Cell c, Cell& out) const {
        if (!map.is_floor(c.x, c.z) || next.empty()) return false;
        const int32_t e = next[static_cast<size_t>(c.z * cols + c.x)];
        if (e < 0) return false;
        out = {e % cols, e / cols};
        return true;
    }

    glm::vec3 chase_point(const DungeonMap& map, const glm::vec3& from, const glm::vec3& target) {
        if (plain_line_fits(map, from, target)) return target;
        refresh(map, target);
        const Cell start = DungeonMap::cell_of(from);
        Cell n;
        if (!parent(map, start, n)) return target;
        if (n == start) return DungeonMap::tile_center(start);
        const Cell dir{n.x - start.x, n.z - start.z};
        Cell aim = n;
        for (int k = 0; k < ChaseRoute::AHEAD - 1; ++k) {
            Cell f;
            if (!parent(map, aim, f) || f == aim) break;
            if (Cell{f.x - aim.x, f.z - aim.z} != dir) break;
            if (!plain_line_fits(map, from, DungeonMap::tile_center(f))) break;
            aim = f;
        }
        return DungeonMap::tile_center(aim);
    }
};

// Random walls ('#'), floor ('.') and open cells that are not floor ('~'); some grids keep
// floor right up to their edge so that lines and the search run against the grid's end.
std::vector<std::string> random_art(game::MapRng& rng, int cols, int rows) {
    const double walls = rng.randf_range(0.02, 0.45);
    const bool rim = rng.randf() < 0.5;
    std::vector<std::string> art(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '.'));
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < cols; ++x) {
            char& c = art[static_cast<size_t>(z)][static_cast<size_t>(x)];
            if (rim && (x == 0 || z == 0 || x == cols - 1 || z == rows - 1)) {
                c = '#';
            } else if (rng.randf() < walls) {
                c = rng.randf() < 0.15 ? '~' : '#';
            }
        }
    }
    return art;
}

// World coordinates along one axis of `cells` cells, crowded where the answers are delicate:
// on cell boundaries and exactly a body radius from them (with and without a hair more), at
// cell centres, and a little off the grid.
float random_coord(game::MapRng& rng, int cells) {
    const double k = static_cast<double>(rng.randi_range(0, cells));
    switch (rng.randi_range(0, 4)) {
        case 0:
            return static_cast<float>(rng.randf_range(-1.0, cells * TILE + 1.0));
        case 1: {
            const double offsets[] = {0.0, RADIUS, -RADIUS, RADIUS + 1e-4, -RADIUS - 1e-4, 1e-5, -1e-5};
            return static_cast<float>(k * TILE + offsets[rng.randi_range(0, 6)]);
        }
        case 2:
            return static_cast<float>((k + 0.5) * TILE);
        default:
            return static_cast<float>((k + rng.randf_range(0.2, 0.8)) * TILE);
    }
}

// Three points in four are drawn again (a few times at most) until they stand on floor, where
// movers are.
glm::vec3 random_point(game::MapRng& rng, const DungeonMap& map) {
    const bool on_floor = rng.randi_range(0, 3) != 0;
    glm::vec3 p;
    for (int tries = 0; tries < 8; ++tries) {
        p = {random_coord(rng, map.cols()), static_cast<float>(rng.randf_range(-2.0, 2.0)),
             random_coord(rng, map.rows())};
        if (!on_floor || map.floor_at(p.x, p.z)) break;
    }
    return p;
}

TEST(ChaseRouteRandom, LineTestMatchesThePlainSamples) {
    int clear = 0;
    int blocked = 0;
    for (uint64_t seed = 1; seed <= 80; ++seed) {
        game::MapRng rng(seed * 7717);
        const int cols = static_cast<int>(rng.randi_range(3, 36));
        const int rows = static_cast<int>(rng.randi_range(3, 36));
        const DungeonMap map = map_from_art(random_art(rng, cols, rows));
        ASSERT_EQ(map.cols(), cols);
        for (int i = 0; i < 500; ++i) {
            const glm::vec3 from = random_point(rng, map);
            // Short lines as often as long ones: most lines in play end a few cells away.
            glm::vec3 to = random_point(rng, map);
            if (i % 2 == 0) {
                to = from + glm::vec3(static_cast<float>(rng.randf_range(-6.0, 6.0)), 0.0f,
                                      static_cast<float>(rng.randf_range(-6.0, 6.0)));
            }
            const bool expected = plain_line_fits(map, from, to);
            ASSERT_EQ(ChaseRoute::line_fits(map, from, to), expected)
                << "seed " << seed << " line " << i << " from (" << from.x << ", " << from.z << ") to ("
                << to.x << ", " << to.z << ")";
            ++(expected ? clear : blocked);
        }
    }
    // Both answers are common, so neither can hide behind the other.
    EXPECT_GT(clear, 8000);
    EXPECT_GT(blocked, 8000);
}

TEST(ChaseRouteRandom, AnswersAndFieldsMatchThePlainRoute) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        game::MapRng rng(seed * 104729);
        const int cols = static_cast<int>(rng.randi_range(3, 40));
        const int rows = static_cast<int>(rng.randi_range(3, 40));
        const DungeonMap map = map_from_art(random_art(rng, cols, rows));
        ChaseRoute route;
        PlainRoute plain;
        for (int t = 0; t < 6; ++t) {
            // Targets on floor centres mostly, so that fields get built and walked.
            glm::vec3 target = random_point(rng, map);
            if (t % 3 != 2) {
                target = DungeonMap::tile_center(static_cast<int>(rng.randi_range(0, cols - 1)),
                                                 static_cast<int>(rng.randi_range(0, rows - 1)));
            }
            for (int m = 0; m < 60; ++m) {
                const glm::vec3 from =
                    m % 2 == 0 ? random_point(rng, map)
                               : DungeonMap::tile_center(static_cast<int>(rng.randi_range(0, cols - 1)),
                                                         static_cast<int>(rng.randi_range(0, rows - 1)));
                const glm::vec3 expected = plain.chase_point(map, from, target);
                ASSERT_EQ(route.chase_point(map, from, target), expected)
                    << "seed " << seed << " target " << t << " mover " << m;
            }
            if (route.builds() > 0) {
                ASSERT_EQ(route.field(), plain.next) << "seed " << seed << " target " << t;
            }
        }
    }
}

// One route over a run of grids of changing shape (the same cell count turned on its side,
// smaller, larger, the same again): whatever the route keeps between builds must not leak into
// the next field.
TEST(ChaseRouteRandom, FieldsStayExactAcrossGridsOfChangingShape) {
    const int shapes[][2] = {{10, 20}, {20, 10},   {20, 10},   {6, 5},   {33, 17}, {17, 33},
                             {3, 3},   {257, 131}, {131, 257}, {40, 40}, {10, 20}};
    game::MapRng rng(99);
    ChaseRoute route;
    for (const auto& shape : shapes) {
        // No solid rim: the floor reaches every edge of the grid.
        std::vector<std::string> art(static_cast<size_t>(shape[1]),
                                     std::string(static_cast<size_t>(shape[0]), '.'));
        for (std::string& row : art) {
            for (char& c : row) c = rng.randf() < 0.25 ? '#' : '.';
        }
        art[0][0] = '.';
        const DungeonMap map = map_from_art(art);
        for (const Cell target : {Cell{0, 0}, Cell{shape[0] - 1, shape[1] - 1}, Cell{shape[0] / 2, 0}}) {
            SCOPED_TRACE(std::to_string(shape[0]) + "x" + std::to_string(shape[1]));
            PlainRoute plain;
            const glm::vec3 t = DungeonMap::tile_center(target);
            plain.refresh(map, t);
            // A mover off the grid never has a clear line, so every call builds the field.
            route.chase_point(map, glm::vec3(-50.0f, 0.0f, -50.0f), t);
            EXPECT_EQ(route.field(), plain.next);
        }
    }
}

}  // namespace
