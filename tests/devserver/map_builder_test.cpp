// The local backend's map builder, and its POST "/maps" route through Backend::handle.
#include "tools/devserver/map_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/math/base64.h"
#include "game/dungeon/beach_layout.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/swamp_layout.h"
#include "game/dungeon/town_view.h"
#include "game/maps/maps.h"
#include "game/maps/permanent/town.h"
#include "support/temp_dir.h"
#include "tools/devserver/backend.h"

namespace {

using engine::json::Json;
namespace json = engine::json;

// Closed list of the kinds an enemy entry may carry. A kind the builder starts to send has to be
// added here, or EveryReplyIsASoundMap fails on the first enemy that has it.
const std::set<std::string> ENEMY_KINDS = {"skeleton", "strong", "blue", "black", "green", "boss", "zombie"};
// Both ends of the 32-bit range are included, as seeds likely to trip arithmetic. 4294967295 is
// also the largest seed the "/maps" route accepts; one more is answered with 400.
const uint32_t SEEDS[] = {0u, 1u, 77u, 123456789u, 4294967295u};

// The reply's grid, as the builder meant it.
struct Grid {
    int cols = 0;
    int rows = 0;
    std::vector<uint8_t> cells;
    // Outside the grid everything reads as SOLID, so the flood fill and the checks around a
    // rectangle may step over the edge without bounds checks of their own. Cells lie row by row:
    // with cols 10, the cell x 3, z 2 is byte 23. Only the coordinates are checked, so cells must
    // hold cols * rows bytes before this is called.
    game::CellValue at(int x, int z) const {
        if (x < 0 || z < 0 || x >= cols || z >= rows) return game::CellValue::SOLID;
        return static_cast<game::CellValue>(cells[static_cast<size_t>(z) * cols + x]);
    }
    bool floor(int x, int z) const { return at(x, z) == game::CellValue::FLOOR; }
    // One text line per row, with z growing downward, to show the layout in a failure message.
    std::string ascii() const {
        std::string out;
        for (int z = 0; z < rows; ++z) {
            for (int x = 0; x < cols; ++x) out += floor(x, z) ? '.' : '#';
            out += '\n';
        }
        return out;
    }
};

// If the cells do not decode, cols and rows are still set but cells stays empty.
// EveryReplyIsASoundMap therefore compares the cell count with cols * rows before it reads a cell.
Grid grid_of(const Json& reply) {
    Grid g;
    g.cols = static_cast<int>(json::get_int(reply, "cols"));
    g.rows = static_cast<int>(json::get_int(reply, "rows"));
    auto bytes = engine::base64_decode(json::get_string(reply, "cells"));
    if (bytes) g.cells = std::move(*bytes);
    return g;
}

// Breadth-first flood fill over the four side neighbours; cells that touch only at a corner are
// not connected. The result is indexed like the grid's cells. A start that is not floor reaches
// nothing, so every later check against the result fails instead of passing by accident.
std::vector<bool> reached_from(const Grid& g, game::Cell from) {
    std::vector<bool> seen(g.cells.size(), false);
    if (!g.floor(from.x, from.z)) return seen;
    std::deque<game::Cell> queue{from};
    // Cells are marked when they are queued, not when they are taken out, so each enters the queue
    // at most once.
    seen[static_cast<size_t>(from.z) * g.cols + from.x] = true;
    while (!queue.empty()) {
        const game::Cell c = queue.front();
        queue.pop_front();
        const game::Cell steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int x = c.x + s.x, z = c.z + s.z;
            // The floor test has to come first: it is false outside the grid, and that keeps the
            // index into seen in range.
            if (!g.floor(x, z) || seen[static_cast<size_t>(z) * g.cols + x]) continue;
            seen[static_cast<size_t>(z) * g.cols + x] = true;
            queue.push_back({x, z});
        }
    }
    return seen;
}

// A map the builder refuses becomes a null Json, which the is_object assertion reports. The
// default run id is fixed so that two builds with the same id and seed can be compared whole,
// their run included.
Json build(const std::string& id, uint32_t seed, const std::string& run_id = "run-1") {
    auto built = devserver::build_map(id, seed, run_id);
    return built ? *built : Json();
}

// The cells under the temple's props.
std::set<std::pair<int, int>> prop_cells(const Json& reply) {
    std::set<std::pair<int, int>> out;
    for (const Json& f : reply["features"]) {
        const std::string kind = json::get_string(f, "kind");
        // These two kinds cover a rectangle, while the kinds in the other branch take one cell
        // each. A rect at x 4, z 2 with width 3 and depth 2 adds the six cells x 4 to 6, z 2 to 3.
        if (kind == "altar" || kind == "pool") {
            const game::CellRect r = game::to_rect(f["rect"]);
            for (int z = r.z; z < r.z + r.depth; ++z)
                for (int x = r.x; x < r.x + r.width; ++x) out.insert({x, z});
        } else if (kind == "idol" || kind == "statue" || kind == "brazier" || kind == "ruin") {
            const game::Cell c = game::to_cell(f["cell"]);
            out.insert({c.x, c.z});
        }
    }
    return out;
}

TEST(MapBuilder, BuildsEveryMapOfTheRegistry) {
    std::vector<std::string> ids(devserver::buildable_maps().begin(), devserver::buildable_maps().end());
    // The comparison covers order as well as content, so the builder's list has to follow the
    // registry's order.
    EXPECT_EQ(ids, game::Maps::all());
    EXPECT_FALSE(devserver::can_build("atlantis"));
    EXPECT_FALSE(devserver::can_build(""));
    // The builder itself refuses an unknown id with an empty result, so a caller that did not ask
    // can_build first still gets no map.
    EXPECT_FALSE(devserver::build_map("atlantis", 1, "r").has_value());
}

// The soundness of every reply: grid size, solid rim, rooms on floor and reachable from the
// spawn room, enemies and clutter on floor, a run exactly on combat maps; and the client
// accepts it.
TEST(MapBuilder, EveryReplyIsASoundMap) {
    for (const std::string& id : game::Maps::all()) {
        for (uint32_t seed : SEEDS) {
            SCOPED_TRACE(id + " seed " + std::to_string(seed));
            const Json r = build(id, seed);
            ASSERT_TRUE(r.is_object());
            EXPECT_EQ(json::get_string(r, "map_id"), id);
            const Grid g = grid_of(r);
            // A solid rim takes one cell on each side, so three is the smallest extent that leaves
            // anything inside.
            ASSERT_GE(g.cols, 3);
            ASSERT_GE(g.rows, 3);
            // Has to hold before the first read through g.at or g.floor, which index by cols and
            // rows alone.
            ASSERT_EQ(g.cells.size(), static_cast<size_t>(g.cols) * g.rows);
            // Only solid and floor cells; a solid rim.
            using game::CellValue;
            for (uint8_t v : g.cells) {
                // The plus in the message turns the byte into an int, so a failure prints a number
                // and not a character.
                ASSERT_TRUE(v == game::cell_byte(CellValue::SOLID) || v == game::cell_byte(CellValue::FLOOR))
                    << +v;
            }
            for (int x = 0; x < g.cols; ++x) {
                ASSERT_TRUE(g.at(x, 0) == CellValue::SOLID && g.at(x, g.rows - 1) == CellValue::SOLID) << x;
            }
            for (int z = 0; z < g.rows; ++z) {
                ASSERT_TRUE(g.at(0, z) == CellValue::SOLID && g.at(g.cols - 1, z) == CellValue::SOLID) << z;
            }

            ASSERT_TRUE(r["rooms"].is_array());
            ASSERT_FALSE(r["rooms"].empty());
            // The first room is the spawn room by convention; the checks on reachability and on
            // enemy distance both start from its centre.
            const game::CellRect spawn_room = game::to_rect(r["rooms"][0]);
            const std::vector<bool> reached = reached_from(g, game::DungeonMap::room_center(spawn_room));
            // The temple's props stand on solid cells inside rooms; every other room cell is floor.
            const std::set<std::pair<int, int>> props = prop_cells(r);
            // The loop below skips these cells, so they are checked here. Otherwise a prop
            // standing on floor would go unnoticed.
            for (const auto& [x, z] : props) EXPECT_FALSE(g.floor(x, z)) << x << "," << z;
            for (const Json& room : r["rooms"]) {
                const game::CellRect rect = game::to_rect(room);
                ASSERT_GT(rect.width, 0);
                ASSERT_GT(rect.depth, 0);
                for (int z = rect.z; z < rect.z + rect.depth; ++z) {
                    for (int x = rect.x; x < rect.x + rect.width; ++x) {
                        if (props.count({x, z})) continue;
                        ASSERT_TRUE(g.floor(x, z)) << room << "\n" << g.ascii();
                        // Floor alone is not enough: a room cut off from the spawn would pass the
                        // line above and fail here.
                        ASSERT_TRUE(reached[static_cast<size_t>(z) * g.cols + x]) << room << "\n"
                                                                                  << g.ascii();
                    }
                }
            }
            // The town is the one map without fighting, so it must have no enemies and no run.
            const bool combat = id != "town";
            // The default is the opposite of the wanted value, so a reply that lacks the field
            // fails for the town and for combat maps alike.
            EXPECT_EQ(json::get_bool(r, "combat", !combat), combat);
            std::set<std::pair<int, int>> enemy_cells;
            for (const Json& e : r["enemies"]) {
                const game::Cell c = game::to_cell(e["cell"]);
                EXPECT_TRUE(g.floor(c.x, c.z)) << e;
                // The index is in range only for a cell inside the grid; the floor check above
                // reports a cell that is not on walkable ground.
                EXPECT_TRUE(reached[static_cast<size_t>(c.z) * g.cols + c.x]) << e;
                EXPECT_TRUE(ENEMY_KINDS.count(json::get_string(e, "kind"))) << e;
                // The insert reports whether the cell was new, which makes the set a check for
                // duplicates.
                EXPECT_TRUE(enemy_cells.insert({c.x, c.z}).second) << "two enemies on one cell: " << e;
                // Nobody starts in reach of the player.
                const game::Cell spawn = game::DungeonMap::room_center(spawn_room);
                // Straight-line distance in cells. An enemy 6 cells along one axis passes; one at
                // 4 and 4 is about 5.66 away and fails.
                EXPECT_GE(std::hypot(c.x - spawn.x, c.z - spawn.z), 6.0) << e;
            }
            if (combat) {
                EXPECT_FALSE(r["enemies"].empty());
                // The whole object is compared, so an additional key in the run fails too. The
                // ground is empty even for starter_beach, because the builder is called directly
                // here; its items appear in the replies of the "/maps" route.
                EXPECT_EQ(r["run"], (Json{{"run_id", "run-1"}, {"ground", Json::array()}}));
            } else {
                EXPECT_TRUE(r["enemies"].empty());
                EXPECT_FALSE(r.contains("run"));
            }
            for (const Json& c : r["clutter"]) {
                EXPECT_TRUE(g.floor(game::to_cell(c).x, game::to_cell(c).z)) << c;
            }
            EXPECT_TRUE(r["features"].is_array());
            // The type check is strict: a negative or fractional view seed fails, and so does one
            // sent as text.
            EXPECT_TRUE(r["view_seed"].is_number_unsigned());

            game::DungeonMap map;
            // The reply also has to pass the client's own loader, and the count below shows that
            // the loader dropped no enemy.
            EXPECT_TRUE(map.load_built(r));
            EXPECT_EQ(map.enemies.size(), r["enemies"].size());
        }
    }
}

TEST(MapBuilder, TheSeedDecidesTheLayout) {
    for (const std::string& id : game::Maps::all()) {
        SCOPED_TRACE(id);
        // The whole reply is compared, not only the grid, so any randomness that does not come
        // from the seed shows up here.
        EXPECT_EQ(build(id, 99), build(id, 99));
        // These two maps are laid out by hand or from a fixed seed, so they are compared by the
        // opposite rule from the others.
        const bool permanent = id == "town" || id == "starter_beach";
        if (permanent) {
            // A fixed layout, whatever the request asked for, reporting the seed it was built from.
            EXPECT_EQ(build(id, 1), build(id, 2));
        } else {
            // Single fields are compared, because whole replies to seeds 5 and 6 would differ by
            // their seed field alone and prove nothing about the layout.
            EXPECT_EQ(build(id, 5)["seed"], 5);
            EXPECT_NE(build(id, 5)["cells"], build(id, 6)["cells"]);
            EXPECT_NE(build(id, 5)["view_seed"], build(id, 6)["view_seed"]);
        }
    }
}

// The landscape features describe the very grid: the client's fields put every floor cell of a
// beach on the sand and every floor cell of the swamp on dry, open ground.
TEST(MapBuilder, LandscapeFeaturesAgreeWithTheGrid) {
    // The maps whose reply carries a landscape feature. The client computes sea, rock and water
    // from that feature and not from the cells, so the two descriptions could drift apart.
    for (const char* id : {"beach", "starter_beach", "swamp"}) {
        for (uint32_t seed : SEEDS) {
            SCOPED_TRACE(std::string(id) + " seed " + std::to_string(seed));
            const Json r = build(id, seed);
            const Grid g = grid_of(r);
            const game::FeatureKind kind =
                std::string(id) == "swamp" ? game::FeatureKind::SWAMP : game::FeatureKind::BEACH;
            std::vector<game::Feature> found;
            for (const Json& f : r["features"]) {
                // Parsed with the client's own reader, so the check below uses the very values the
                // game would use.
                game::Feature parsed = game::Feature::parse(f);
                if (parsed.kind == kind) found.push_back(std::move(parsed));
            }
            // Fatal on purpose: front() on an empty list is undefined, and with two landscapes it
            // would be unclear which one describes the grid.
            ASSERT_EQ(found.size(), 1u);
            const game::Feature& f = found.front();
            // The builder sends exactly the keys the client reads.
            EXPECT_EQ(f.extra, Json::object());
            int floors = 0;
            for (int z = 0; z < g.rows; ++z) {
                for (int x = 0; x < g.cols; ++x) {
                    if (!g.floor(x, z)) continue;
                    ++floors;
                    // A cell is sampled at its centre: x 3, z 4 is tested at 3.5, 4.5. Only
                    // centres are tested, so a border may still cut through the corner of a floor
                    // cell.
                    const glm::dvec2 p(x + 0.5, z + 0.5);
                    if (kind == game::FeatureKind::BEACH) {
                        const auto& shape = *f.get<game::BeachLayout::Shape>();
                        // The beach's fields work in the shape's own u and v, so the point is
                        // converted first. The swamp's fields below take map coordinates directly.
                        // In both, a value below zero means the point lies outside the sea, water
                        // or rock.
                        const glm::dvec2 uv = game::BeachLayout::to_uv(shape, p);
                        ASSERT_LT(game::BeachLayout::sea(shape, uv.x, uv.y), 0.0) << x << "," << z;
                        ASSERT_LT(game::BeachLayout::rock(shape, uv.x, uv.y), 0.0) << x << "," << z;
                    } else {
                        const auto& swamp = *f.get<game::SwampLayout::Swamp>();
                        ASSERT_LT(game::SwampLayout::rock(swamp, p), 0.0) << x << "," << z;
                        ASSERT_LT(game::SwampLayout::water(swamp, p), 0.0) << x << "," << z;
                    }
                }
            }
            // Enough ground to play on, not a sliver.
            EXPECT_GT(floors, g.cols * g.rows / 8) << g.ascii();
            if (kind == game::FeatureKind::SWAMP) {
                const auto& swamp = *f.get<game::SwampLayout::Swamp>();
                // The swamp's fields have to span exactly the grid, or points near the far edges
                // would be judged against the wrong extent.
                EXPECT_EQ(swamp.size, glm::dvec2(g.cols, g.rows));
                EXPECT_GE(swamp.pools.cols, 2);
            }
        }
    }
}

TEST(MapBuilder, TheTownHasItsFeaturesInSoundPlaces) {
    const Json r = build("town", 0);
    const Grid g = grid_of(r);
    game::DungeonMap map;
    ASSERT_TRUE(map.load_built(r));

    using game::FeatureKind;
    // Holds pointers into map.features, so the map has to stay alive and its feature list
    // unchanged for the rest of the test.
    std::map<FeatureKind, std::vector<const game::Feature*>> by_kind;
    for (const game::Feature& f : map.features) {
        // Every kind the town carries has its reader, and the builder sends nothing else.
        EXPECT_NE(f.kind, FeatureKind::OTHER) << f.name;
        EXPECT_EQ(f.extra, Json::object()) << f.name;
        by_kind[f.kind].push_back(&f);
    }
    // Kinds the town must have exactly once. Stalls and huts are checked apart, since there may be
    // several of them.
    for (FeatureKind kind : {FeatureKind::FENCE, FeatureKind::SHORE, FeatureKind::PORTAL, FeatureKind::VENDOR,
                             FeatureKind::TALKER, FeatureKind::JUNKYARD, FeatureKind::FISHERMAN,
                             FeatureKind::CAMPFIRE, FeatureKind::STORAGE_CHEST, FeatureKind::JETTY}) {
        // Looking up a missing kind inserts an empty list, so an absent feature is reported as a
        // count of 0 and does not throw.
        EXPECT_EQ(by_kind[kind].size(), 1u) << game::feature_kind_name(kind);
    }
    EXPECT_GE(by_kind[FeatureKind::STALL].size(), 1u);
    EXPECT_GE(by_kind[FeatureKind::HUT].size(), 1u);

    // The town's characters and objects stand on walkable ground and can be walked to.
    const std::vector<bool> reached = reached_from(g, game::DungeonMap::room_center(map.rooms[0]));
    for (FeatureKind kind :
         {FeatureKind::PORTAL, FeatureKind::VENDOR, FeatureKind::TALKER, FeatureKind::JUNKYARD,
          FeatureKind::FISHERMAN, FeatureKind::CAMPFIRE, FeatureKind::STORAGE_CHEST}) {
        // Has to be fatal, because the next line takes the first entry. The count above is only an
        // EXPECT, so the test goes on after it fails.
        ASSERT_FALSE(by_kind[kind].empty()) << game::feature_kind_name(kind);
        // All the kinds in this list are read through the same record, which holds the cell the
        // thing stands on.
        const game::Cell c = by_kind[kind][0]->get<game::SpotFeature>()->cell;
        EXPECT_TRUE(g.floor(c.x, c.z)) << game::feature_kind_name(kind);
        EXPECT_TRUE(reached[static_cast<size_t>(c.z) * g.cols + c.x]) << game::feature_kind_name(kind);
    }
    // Every spawn slot lands on floor.
    const game::TownDef town;
    for (const char* name :
         {"ann", "bob", "cleo", "dmitri", "eve", "fay", "gus", "hal", "ivy", "jo", "kai"}) {
        // The spawn point is asked for by player name, so a range of names is tried to reach
        // different slots.
        const glm::vec3 p = town.spawn_point(map, name);
        EXPECT_TRUE(map.floor_at(p.x, p.z)) << name;
    }
    // Land lies landward of the waterline; beyond it only the jetty is walkable.
    ASSERT_FALSE(by_kind[FeatureKind::SHORE].empty());
    ASSERT_FALSE(by_kind[FeatureKind::JETTY].empty());
    const double shore = by_kind[FeatureKind::SHORE][0]->get<game::ShoreFeature>()->row.value_or(-1.0);
    // The game's own lookup of the shore row has to agree with the value in the feature. The
    // waterline tests below start from that row.
    EXPECT_EQ(game::TownDef::shore_row(map), shore);
    const game::JettyFeature& jetty = *by_kind[FeatureKind::JETTY][0]->get<game::JettyFeature>();
    const game::CellRect walk = jetty.rect;
    const game::CellRect head = jetty.head;
    // The far edges are excluded: a rect at x 4 with width 3 holds x 4, 5 and 6.
    auto in = [](const game::CellRect& rc, int x, int z) {
        return x >= rc.x && z >= rc.z && x < rc.x + rc.width && z < rc.z + rc.depth;
    };
    for (int z = 0; z < g.rows; ++z) {
        for (int x = 0; x < g.cols; ++x) {
            // The waterline is asked for per column, so each cell is compared with the line at its
            // own centre and not with one straight row.
            const bool sea = z + 0.5 > game::TownView::shore_at(shore, x + 0.5);
            // Checked both ways: floor beyond the waterline must belong to the jetty, and each
            // jetty cell must be floor, on land or over water. Either check alone would miss a gap
            // in the jetty or a stray walkable cell in the sea.
            if (sea && g.floor(x, z)) {
                EXPECT_TRUE(in(walk, x, z) || in(head, x, z)) << x << "," << z;
            }
            if (in(walk, x, z) || in(head, x, z)) {
                EXPECT_TRUE(g.floor(x, z)) << x << "," << z;
            }
        }
    }
    // The head's far edge must lie more than one cell past the shore row: with shore at 20, a head
    // at z 20 and depth 2 ends at 22 and passes.
    EXPECT_TRUE(head.z + head.depth > shore + 1.0);  // the jetty reaches out into the sea
    // Huts and stalls are solid.
    for (const game::Feature* f : by_kind[FeatureKind::HUT]) {
        const game::HutFeature& hut = *f->get<game::HutFeature>();
        const game::CellRect rc = hut.rect;
        for (int z = rc.z; z < rc.z + rc.depth; ++z)
            for (int x = rc.x; x < rc.x + rc.width; ++x) EXPECT_FALSE(g.floor(x, z)) << hut.model;
        EXPECT_TRUE(hut.model.starts_with("BPP_PLA_")) << hut.model;
        EXPECT_GT(hut.scale, 0.0) << hut.model;
    }
    for (const game::Feature* f : by_kind[FeatureKind::STALL]) {
        // Only the stall's own cell is tested; unlike a hut, its record is read here for a cell
        // and not for a rectangle.
        const game::Cell c = f->get<game::StallFeature>()->cell;
        EXPECT_FALSE(g.floor(c.x, c.z)) << c.x << "," << c.z;
    }
    // The stall's yaw arrives as a number: the raw reply, since the record reads anything else as 0.
    for (const Json& raw : r["features"]) {
        if (json::get_string(raw, "kind") == "stall") {
            EXPECT_TRUE(raw["yaw"].is_number()) << raw;
        }
    }
}

TEST(MapBuilder, AskedSizesApplyToRoomsMapsAndBeaches) {
    struct Case {
        const char* id;
        int asked;
        int expected;  // 0: the map's own size
    };
    // Sizes within range are taken as asked. Too small or too large is pulled to the limit: 10
    // becomes 24 for the dungeon, and 9999 becomes 256 for the temple. The last three maps keep
    // their own size whatever is asked.
    const Case cases[] = {{"dungeon", 32, 32},      {"cube_open", 64, 64}, {"prison", 48, 48},
                          {"temple", 128, 128},     {"cave", 40, 40},      {"dungeon", 10, 24},
                          {"temple", 9999, 256},    {"beach", 32, 32},     {"beach", 128, 128},
                          {"starter_beach", 32, 0}, {"swamp", 32, 0},      {"town", 32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.asked));
        const devserver::MapSize size{c.asked, c.asked};
        const Json r = *devserver::build_map(c.id, 7, "run", size);
        // The same map and seed without an asked size, as the yardstick for maps that ignore the
        // size and for the room count further down.
        const Json own = *devserver::build_map(c.id, 7, "run");
        if (c.expected == 0) {
            // The entire reply must be unchanged, so an ignored size may not influence the random
            // choices either.
            EXPECT_EQ(r, own);
            continue;
        }
        EXPECT_EQ(json::get_int(r, "cols"), c.expected);
        EXPECT_EQ(json::get_int(r, "rows"), c.expected);
        // Size is an input like the seed: the same id, seed and size have to give the same reply.
        EXPECT_EQ(r, *devserver::build_map(c.id, 7, "run", size));
        game::DungeonMap map;
        EXPECT_TRUE(map.load_built(r));
        // A bigger map gets more rooms, not the same few spread thin.
        if (c.expected >= 128) {
            EXPECT_GT(r["rooms"].size(), own["rooms"].size());
        }
    }
}

// True for the four side directions alone: no step sums to 0 and a diagonal to 2. Features use
// such a step to say which way they face.
bool unit_step(const game::Cell& s) {
    return std::abs(s.x) + std::abs(s.z) == 1;
}

TEST(MapBuilder, PrisonCellsOpenOntoTheirRoomAlone) {
    // Counted over all seeds and sizes. The checks below run per feature, so a builder that sent
    // no prison cells would pass them all; the count at the end rules that out.
    size_t cells = 0;
    for (uint32_t seed : SEEDS) {
        // 0 stands for the map's default size, which goes through build() without a size argument.
        for (int side : {32, 64, 0}) {
            SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(side));
            const Json r = side ? *devserver::build_map("prison", seed, "r", devserver::MapSize{side, side})
                                : build("prison", seed);
            const Grid g = grid_of(r);
            // Gathers the inner cells of one map, so that two prison cells sharing a grid cell are
            // found. It is new for each map, since other layouts may reuse the same coordinates.
            std::set<std::pair<int, int>> inner;
            for (const Json& f : r["features"]) {
                ASSERT_EQ(json::get_string(f, "kind"), "prison_cell") << f;
                const game::Cell door = game::to_cell(f["cell"]);
                const game::Cell s = game::to_cell(f["side"]);
                const game::CellRect rect = game::to_rect(f["rect"]);
                ASSERT_TRUE(unit_step(s)) << f;
                ASSERT_TRUE(g.floor(door.x, door.z)) << f;
                // One step back from the doorway lies inside the cell, one step out in its room.
                const game::Cell back{door.x - s.x, door.z - s.z};
                EXPECT_TRUE(back.x >= rect.x && back.x < rect.x + rect.width && back.z >= rect.z &&
                            back.z < rect.z + rect.depth)
                    << f;
                EXPECT_TRUE(g.floor(door.x + s.x, door.z + s.z)) << f;
                for (int z = rect.z; z < rect.z + rect.depth; ++z)
                    for (int x = rect.x; x < rect.x + rect.width; ++x) {
                        EXPECT_TRUE(g.floor(x, z)) << f;
                        EXPECT_TRUE(inner.insert({x, z}).second) << "cells overlap: " << f;
                    }
                // Rock all round but for the doorway.
                for (int z = rect.z - 1; z <= rect.z + rect.depth; ++z)
                    for (int x = rect.x - 1; x <= rect.x + rect.width; ++x) {
                        // The scan covers the rect grown by one cell on each side, corners
                        // included. For a cell of 3 by 2 that is 20 positions: 6 inside, which
                        // were checked above, and 14 around it, which must be solid apart from the
                        // doorway.
                        const bool in =
                            x >= rect.x && x < rect.x + rect.width && z >= rect.z && z < rect.z + rect.depth;
                        if (!in && !(game::Cell{x, z} == door)) {
                            EXPECT_FALSE(g.floor(x, z)) << f << x << "," << z;
                        }
                    }
                ++cells;
            }
        }
    }
    EXPECT_GT(cells, 20u);
    // The other stone themes get no dressing.
    for (const char* id : {"dungeon", "cube_open"}) EXPECT_TRUE(build(id, 1)["features"].empty()) << id;
}

TEST(MapBuilder, TheTemplePrecinctStandsInSoundPlaces) {
    // Counts each kind over all seeds and sizes. No single map has to hold every kind, as a small
    // one may lack some; together they must.
    std::map<std::string, int> kinds;
    for (uint32_t seed : SEEDS) {
        for (int side : {32, 64, 0}) {
            SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(side));
            const Json r = side ? *devserver::build_map("temple", seed, "r", devserver::MapSize{side, side})
                                : build("temple", seed);
            const Grid g = grid_of(r);
            std::vector<game::CellRect> rooms;
            for (const Json& room : r["rooms"]) rooms.push_back(game::to_rect(room));
            // Gives the index of the room that holds a cell, or -1 for none. Index 0 is the spawn
            // room, so "greater than 0" below means in a room other than the spawn, and "less than
            // 0" means outside all rooms.
            auto room_of = [&](int x, int z) {
                for (size_t i = 0; i < rooms.size(); ++i) {
                    const game::CellRect& q = rooms[i];
                    if (x >= q.x && z >= q.z && x < q.x + q.width && z < q.z + q.depth)
                        return static_cast<int>(i);
                }
                return -1;
            };
            std::vector<game::CellRect> temples;
            for (const Json& f : r["features"]) {
                const std::string kind = json::get_string(f, "kind");
                ++kinds[kind];
                if (kind == "temple") temples.push_back(game::to_rect(f["rect"]));
            }
            ASSERT_EQ(temples.size(), 1u);
            const game::CellRect t = temples.front();
            // The building is a room (not the spawn room) with its wall ring.
            const game::CellRect hall{t.x + 1, t.z + 1, t.width - 2, t.depth - 2};
            // The search starts at the second room, so a temple built around the spawn room fails.
            EXPECT_NE(std::find(rooms.begin() + 1, rooms.end(), hall), rooms.end());
            auto in_temple = [&](int x, int z) {
                return x >= t.x && z >= t.z && x < t.x + t.width && z < t.z + t.depth;
            };
            for (const Json& f : r["features"]) {
                const std::string kind = json::get_string(f, "kind");
                if (kind == "door") {
                    // A door may be several cells wide, so every cell of its rect is tested. Each
                    // must lie on the wall ring, and its side must lead straight out of the
                    // building, which rules out a door at right angles to its wall.
                    const game::CellRect d = game::to_rect(f["rect"]);
                    const game::Cell s = game::to_cell(f["side"]);
                    ASSERT_TRUE(unit_step(s)) << f;
                    for (int z = d.z; z < d.z + d.depth; ++z)
                        for (int x = d.x; x < d.x + d.width; ++x) {
                            EXPECT_TRUE(g.floor(x, z)) << f;
                            // On the ring, and the step outward leaves the building.
                            EXPECT_TRUE(in_temple(x, z) && room_of(x, z) < 0) << f;
                            EXPECT_FALSE(in_temple(x + s.x, z + s.z)) << f;
                        }
                } else if (kind == "road") {
                    // The cells come in walking order from the spawn, and the checks below rely on
                    // that order.
                    const std::vector<game::Cell> cells = game::to_cells(f["cells"]);
                    ASSERT_FALSE(cells.empty());
                    EXPECT_EQ(room_of(cells.front().x, cells.front().z), 0)
                        << "the avenue starts at the spawn";
                    for (size_t i = 0; i < cells.size(); ++i) {
                        EXPECT_TRUE(g.floor(cells[i].x, cells[i].z)) << f;
                        EXPECT_FALSE(in_temple(cells[i].x, cells[i].z)) << f;
                        // Neighbours in the list must share an edge, so the road has no gap, no
                        // diagonal step and no cell twice in a row.
                        if (i > 0) {
                            EXPECT_EQ(
                                std::abs(cells[i].x - cells[i - 1].x) + std::abs(cells[i].z - cells[i - 1].z),
                                1);
                        }
                    }
                } else if (kind == "idol" || kind == "statue" || kind == "brazier" || kind == "ruin") {
                    const game::Cell c = game::to_cell(f["cell"]);
                    // Keeps these props out of the spawn room as well as out of corridors and
                    // walls.
                    EXPECT_GT(room_of(c.x, c.z), 0) << f;
                    if (kind == "idol" || kind == "brazier") {
                        EXPECT_TRUE(in_temple(c.x, c.z)) << f;
                    }
                    // The side is optional for these kinds, so it is checked only where it is
                    // sent.
                    if (f.contains("side")) {
                        EXPECT_TRUE(unit_step(game::to_cell(f["side"]))) << f;
                    }
                } else if (kind == "altar" || kind == "pool") {
                    const game::CellRect q = game::to_rect(f["rect"]);
                    EXPECT_GT(room_of(q.x, q.z), 0) << f;
                    // Two opposite corners in the same room are enough, since rooms are
                    // rectangles: the whole prop then lies inside it.
                    EXPECT_EQ(room_of(q.x, q.z), room_of(q.x + q.width - 1, q.z + q.depth - 1)) << f;
                    if (kind == "altar") {
                        EXPECT_TRUE(in_temple(q.x, q.z)) << f;
                    }
                } else {
                    // Any kind not handled above ends up here, so a new kind fails until it gets
                    // checks of its own.
                    EXPECT_EQ(kind, "temple");
                }
            }
        }
    }
    // Over these maps every kind turns up.
    for (const char* kind : {"temple", "door", "road", "altar", "brazier", "idol", "statue", "pool", "ruin"})
        EXPECT_GT(kinds[kind], 0) << kind;
}

// Runs a backend on a state file in a temporary directory and signs in as the demo account.
// Requests go straight into Backend::handle, with no network between. Bodies are passed as raw
// text, so a test can send malformed JSON as well.
class DevserverMaps : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::Options options;
        options.state_path = _dir.path() + "/state.json";
        // Fixes the backend's randomness, so a test that lets the backend roll a map seed can be
        // repeated.
        options.seed = 3;
        _backend = std::make_unique<devserver::Backend>(options);
        const devserver::Reply r = call("/sign-in", R"({"username":"demo","password":"demo"})", "");
        ASSERT_EQ(r.status, 200);
        _token = json::get_string(json::parse(r.body), "token");
    }
    devserver::Reply call(const std::string& path, const std::string& body, const std::string& token) {
        // An empty token gives an empty authorization field and no bare "Bearer", which is how
        // sign-in and the signed-out case are sent.
        return _backend->handle({"POST", "/api/v0" + path, token.empty() ? "" : "Bearer " + token, body});
    }
    devserver::Reply maps(const std::string& body) { return call("/maps", body, _token); }

    // Members are destroyed in reverse order, so the backend, declared later, is gone before the
    // directory that holds its state file.
    test_support::TempDir _dir{"maps"};
    engine::LogCapture _log;
    std::unique_ptr<devserver::Backend> _backend;
    std::string _token;
};

TEST_F(DevserverMaps, RefusesWhatIsNotASoundRequest) {
    struct Case {
        const char* body;
        int status;
    };
    // The form of the body is judged before the map id: an unknown map with a bad seed is a 400,
    // not a 404. A missing seed is fine but a null one is not, 12.0 counts as a whole number, and
    // ids are case-sensitive.
    const Case cases[] = {
        {R"({"map_id":"dungeon"})", 200},
        {R"({"map_id":"dungeon","seed":0})", 200},
        {R"({"map_id":"dungeon","seed":4294967295})", 200},
        {R"({"map_id":"dungeon","seed":12.0})", 200},
        {R"({"map_id":"town","seed":5})", 200},
        {R"({"map_id":"atlantis"})", 404},
        {R"({"map_id":""})", 404},
        {R"({"map_id":"Dungeon"})", 404},
        {R"({"map_id":"dungeon","seed":-1})", 400},
        {R"({"map_id":"dungeon","seed":4294967296})", 400},
        {R"({"map_id":"dungeon","seed":1.5})", 400},
        {R"({"map_id":"dungeon","seed":"7"})", 400},
        {R"({"map_id":"dungeon","seed":null})", 400},
        {R"({"map_id":"dungeon","seed":1e300})", 400},
        {R"({"map_id":"atlantis","seed":-1})", 400},
        {R"({"map_id":7})", 400},
        {R"({"seed":7})", 400},
        {R"(["dungeon"])", 400},
        {"map_id=dungeon", 400},
        {"", 400},
    };
    for (const Case& c : cases) {
        const devserver::Reply r = maps(c.body);
        EXPECT_EQ(r.status, c.status) << c.body;
        if (c.status != 200) {
            // A refusal carries no text, so the status is all a client can go by.
            EXPECT_EQ(r.body, "") << c.body;
        }
    }
    // The body is a sound one, so the 401 can only come from the token.
    EXPECT_EQ(call("/maps", R"({"map_id":"dungeon"})", "").status, 401);
    EXPECT_EQ(call("/maps", R"({"map_id":"dungeon"})", "not-a-token").status, 401);
}

TEST_F(DevserverMaps, RepliesTheBuiltMapWithAFreshRun) {
    const Json a = json::parse(maps(R"({"map_id":"cave","seed":42})").body);
    const Json b = json::parse(maps(R"({"map_id":"cave","seed":42})").body);
    ASSERT_TRUE(a.is_object());
    EXPECT_EQ(a["map_id"], "cave");
    EXPECT_EQ(a["seed"], 42);
    const std::string run_a = json::get_string(a["run"], "run_id");
    const std::string run_b = json::get_string(b["run"], "run_id");
    // Two builds of the same map and seed must still be separate runs, since kills are reported
    // against the run id.
    EXPECT_EQ(run_a.size(), 24u);
    EXPECT_NE(run_a, run_b);
    // The run is the only part allowed to differ, so it is removed before the comparison. The
    // originals keep theirs.
    Json a_map = a, b_map = b;
    a_map.erase("run");
    b_map.erase("run");
    EXPECT_EQ(a_map, b_map);
    // The route has to hand out the builder's map unaltered. The builder's own run is erased too,
    // as it carries the fixed id of build().
    Json expected = build("cave", 42);
    expected.erase("run");
    EXPECT_EQ(a_map, expected);

    // Without a seed the backend rolls one and reports it.
    const Json rolled = json::parse(maps(R"({"map_id":"cave"})").body);
    ASSERT_TRUE(rolled["seed"].is_number_unsigned());
    // Building with the reported seed and run id must give the whole reply again, which proves
    // that the seed in the reply is the one really used.
    Json again = build("cave", rolled["seed"].get<uint32_t>(), json::get_string(rolled["run"], "run_id"));
    EXPECT_EQ(rolled, again);

    const Json town = json::parse(maps(R"({"map_id":"town"})").body);
    EXPECT_FALSE(town.contains("run"));
    EXPECT_EQ(town["combat"], false);
}

}  // namespace
