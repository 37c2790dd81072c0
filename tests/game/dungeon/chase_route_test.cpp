#include "game/dungeon/chase_route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/dungeon/map_fixtures.h"

namespace {

using dungeon_test::map_from_art;
using game::Cell;
using game::ChaseRoute;
using game::DungeonMap;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

glm::vec3 centre(int x, int z) {
    return DungeonMap::tile_center(x, z);
}

// A corridor along z = 1 from x = 1 that runs 12 cells past the mover's cell (1, 1), then
// turns down to the target's cell (13, 5).
const std::vector<std::string> LONG_RUN = {
    "################", "#.............##", "#############.##", "#############.##",
    "#############.##", "#############.##", "################",
};
// The same size and target cell, but the path turns down after 5 cells and reaches the
// target along z = 5.
const std::vector<std::string> SHORT_RUN = {
    "################", "#......#########", "######.#########", "######.#########",
    "######.#########", "######........##", "################",
};

TEST(ChaseRoute, ClearLinesAnswerTheTarget) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        glm::vec3 from, target;
    };
    const std::vector<Case> cases = {
        {"plain view across a room",
         {"#####", "#...#", "#...#", "#####"},
         centre(1, 1) + glm::vec3(0, 5, 0),
         centre(3, 2) + glm::vec3(0.3f, 3.0f, 0.1f)},
        // Inside a wall, but within the shortcut distance.
        {"within 0.2 units", {"###", "#.#", "###"}, glm::vec3(0.5f, 0, 0.5f), glm::vec3(0.62f, 9, 0.62f)},
        {"same point", LONG_RUN, centre(13, 5), centre(13, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DungeonMap map = map_from_art(c.art);
        ChaseRoute route;
        EXPECT_EQ(route.chase_point(map, c.from, c.target), c.target);
        EXPECT_EQ(route.builds(), 0);
        EXPECT_TRUE(route.field().empty());
    }
}

TEST(ChaseRoute, AnswersAlongThePath) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        glm::vec3 from, target;
        std::optional<Cell> answer;  // none: the target itself
    };
    const std::vector<Case> cases = {
        {"12 straight cells: the 8th", LONG_RUN, centre(1, 1), centre(13, 5), Cell{9, 1}},
        {"5 straight cells: the last before the turn", SHORT_RUN, centre(1, 1), centre(13, 5), Cell{6, 1}},
        // The mover hugs the top of its cell under the open cell (1, 1): its line to the third
        // cell of the run clips the corner of (2, 1), its line to the second does not.
        {"grazing a corner stops at the 2nd",
         {"##########", "#.########", "#........#", "##########"},
         glm::vec3(2.9f, 0, 4.85f),
         centre(8, 2),
         Cell{3, 2}},
        // Pressed against a wall no line from the mover is clear; the first step still counts.
        {"first step without a line test",
         {"##########", "##########", "#........#", "##########"},
         glm::vec3(2.9f, 0, 4.85f),
         centre(8, 2),
         Cell{2, 2}},
        // The target hugs the wall, so no body fits at it: the line is blocked.
        {"in the target's cell",
         {"#####", "#...#", "#####"},
         centre(2, 1) + glm::vec3(0.5f, 0, 0),
         centre(2, 1) + glm::vec3(0, 0, -1.0f),
         Cell{2, 1}},
        {"mover on an open cell that is not floor",
         {"#####", "#.~.#", "#####"},
         centre(2, 1),
         centre(3, 1),
         std::nullopt},
        {"mover cut off from the target",
         {"#######", "#..#..#", "#######"},
         centre(1, 1),
         centre(5, 1),
         std::nullopt},
        {"target on a solid cell",
         {"#######", "#..#..#", "#######"},
         centre(1, 1),
         centre(3, 1),
         std::nullopt},
        {"target outside the grid", LONG_RUN, centre(1, 1), glm::vec3(-50, 0, -50), std::nullopt},
        {"mover outside the grid", LONG_RUN, glm::vec3(-50, 0, -50), centre(13, 5), std::nullopt},
        {"NaN mover", LONG_RUN, glm::vec3(NaN, 0, NaN), centre(13, 5), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DungeonMap map = map_from_art(c.art);
        ChaseRoute route;
        const glm::vec3 got = route.chase_point(map, c.from, c.target);
        EXPECT_EQ(got, c.answer ? DungeonMap::tile_center(*c.answer) : c.target);
        EXPECT_EQ(route.builds(), 1);
        EXPECT_EQ(route.field().size(), static_cast<size_t>(map.cols()) * map.rows());
    }
}

TEST(ChaseRoute, NaNTargetLeavesAnEmptyField) {
    const DungeonMap map = map_from_art(LONG_RUN);
    ChaseRoute route;
    const glm::vec3 got = route.chase_point(map, centre(1, 1), glm::vec3(NaN, 0, NaN));
    EXPECT_TRUE(std::isnan(got.x) && std::isnan(got.z));
    ASSERT_EQ(route.builds(), 1);
    for (int32_t entry : route.field()) EXPECT_EQ(entry, -1);
}

TEST(ChaseRoute, FieldIsCachedPerTargetCellAndMapRevision) {
    DungeonMap map = map_from_art(LONG_RUN);
    ChaseRoute route;
    const glm::vec3 from = centre(1, 1);
    const Cell eighth{9, 1};

    EXPECT_EQ(route.chase_point(map, from, centre(13, 5)), DungeonMap::tile_center(eighth));
    EXPECT_EQ(route.builds(), 1);
    // Inside the same cell: kept, for every mover.
    route.chase_point(map, from, centre(13, 5) + glm::vec3(0.9f, 0, -0.9f));
    route.chase_point(map, centre(2, 1), centre(13, 5));
    EXPECT_EQ(route.builds(), 1);
    // A clear line never touches the field.
    route.chase_point(map, centre(13, 2), centre(13, 5));
    EXPECT_EQ(route.builds(), 1);
    // Into the next cell: rebuilt.
    route.chase_point(map, from, centre(13, 4));
    EXPECT_EQ(route.builds(), 2);
    // The same grid loaded again: rebuilt although the target kept its cell.
    ASSERT_TRUE(map.load_built(dungeon_test::reply_from_art(LONG_RUN)));
    route.chase_point(map, from, centre(13, 4));
    EXPECT_EQ(route.builds(), 3);

    // Another layout in the very same object, the target in the same cell and the grid the
    // same size: a field kept by address would send the mover into the wall at (9, 1).
    EXPECT_EQ(route.chase_point(map, from, centre(13, 5)), DungeonMap::tile_center(eighth));
    EXPECT_EQ(route.builds(), 4);
    map = map_from_art(SHORT_RUN);
    EXPECT_EQ(route.chase_point(map, from, centre(13, 5)), DungeonMap::tile_center(6, 1));
    EXPECT_EQ(route.builds(), 5);

    // Two maps alternating on one route each get their own answer.
    const DungeonMap other = map_from_art(LONG_RUN);
    EXPECT_EQ(route.chase_point(other, from, centre(13, 5)), DungeonMap::tile_center(eighth));
    EXPECT_EQ(route.chase_point(map, from, centre(13, 5)), DungeonMap::tile_center(6, 1));
    EXPECT_EQ(route.builds(), 7);
}

TEST(ChaseRoute, TiesKeepThePathFoundFirst) {
    // From the target (0, 0) the search reaches (1, 0) before (0, 1), so (1, 1) steps to (1, 0).
    const DungeonMap map = map_from_art({"...", "...", "..."});
    ChaseRoute route;
    route.chase_point(map, glm::vec3(-9, 0, -9), centre(0, 0));
    ASSERT_EQ(route.builds(), 1);
    const std::vector<int32_t> expected = {0, 0, 1, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(route.field(), expected);
}

// On random grids every reached cell steps to a floor neighbour one step nearer the target,
// and exactly the cells connected to the target are reached.
TEST(ChaseRoute, FieldFollowsShortestPathsOnRandomGrids) {
    constexpr int N = 24;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        game::MapRng rng(seed);
        std::vector<std::string> art(N, std::string(N, '#'));
        for (auto& row : art) {
            for (char& c : row) c = rng.randf() < 0.65 ? '.' : (rng.randf() < 0.2 ? '~' : '#');
        }
        art[N / 2][N / 2] = '.';
        const DungeonMap map = map_from_art(art);
        ChaseRoute route;
        const glm::vec3 target = centre(N / 2, N / 2);
        EXPECT_EQ(route.chase_point(map, glm::vec3(-9, 0, -9), target), target);
        const std::vector<int32_t>& next = route.field();
        ASSERT_EQ(next.size(), static_cast<size_t>(N * N));

        // Reference distances by a plain search.
        std::vector<int> dist(N * N, -1);
        std::deque<int> queue{(N / 2) * N + N / 2};
        dist[queue.front()] = 0;
        while (!queue.empty()) {
            const int i = queue.front();
            queue.pop_front();
            for (const Cell& d : ChaseRoute::NEIGHBORS) {
                const int x = i % N + d.x;
                const int z = i / N + d.z;
                if (map.is_floor(x, z) && dist[z * N + x] < 0) {
                    dist[z * N + x] = dist[i] + 1;
                    queue.push_back(z * N + x);
                }
            }
        }
        for (int i = 0; i < N * N; ++i) {
            ASSERT_EQ(next[i] >= 0, dist[i] >= 0) << i;
            if (next[i] < 0) continue;
            const int step = std::abs(next[i] % N - i % N) + std::abs(next[i] / N - i / N);
            EXPECT_EQ(step, dist[i] == 0 ? 0 : 1) << i;
            EXPECT_EQ(dist[next[i]], std::max(dist[i] - 1, 0)) << i;
        }
    }
}

}  // namespace
