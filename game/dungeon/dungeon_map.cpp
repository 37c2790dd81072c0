/*
 * Decodes a map reply into a grid of cell bytes with its rooms and props, and answers the spatial
 * questions asked of that grid. A load decides whether to refuse before it fills anything, so a
 * refused reply leaves the small solid map and not a half-filled one. Reset and load both finish
 * by taking a new revision, which is how a cached flow field learns that the grid changed. The
 * movement queries build on one another: a world point becomes a cell, five floor tests make a
 * body fit, and two body fits make one move.
 */
#include "game/dungeon/dungeon_map.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "engine/math/base64.h"

namespace game {

namespace json = engine::json;

namespace {

// Held as 64-bit values because std::clamp needs its value and both bounds to have one type.
constexpr int64_t INT_LO = std::numeric_limits<int>::min();
constexpr int64_t INT_HI = std::numeric_limits<int>::max();

// Shared by every map in the process: a revision never repeats, so a cache keyed on it can
// not mistake one map (or one load) for another, even at the same address.
std::atomic<int64_t> g_last_revision{0};

// fetch_add returns the old count, so the first revision handed out is 1 and 0 stays with maps
// that were never reset or loaded. Relaxed order is enough: only the uniqueness of the number
// matters, and no other data is published through it.
int64_t next_revision() {
    return g_last_revision.fetch_add(1, std::memory_order_relaxed) + 1;
}

int clamp_to_int(int64_t v) {
    return static_cast<int>(std::clamp(v, INT_LO, INT_HI));
}

// The 64-bit seed of `view_seed`: any integer the JSON holds (negative ones wrap), else 0.
uint64_t seed_of(const Json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>();
    const auto v = json::to_int(value);
    return v ? static_cast<uint64_t>(*v) : 0;
}

}  // namespace

bool DungeonMap::load_built(const Json& data) {
    const auto width = json::to_int_in(json::member(data, "cols"), 3, MAX_SIDE);
    const auto depth = json::to_int_in(json::member(data, "rows"), 3, MAX_SIDE);
    std::vector<uint8_t> bytes;
    const Json& text = json::member(data, "cells");
    if (text.is_string()) {
        if (auto decoded = engine::base64_decode(text.get_ref<const std::string&>())) {
            bytes = std::move(*decoded);
        }
    }
    const Json& room_list = json::member(data, "rooms");
    // Both sides are at most MAX_SIDE, so the product cannot overflow 64 bits.
    if (!width || !depth || *width * *depth != static_cast<int64_t>(bytes.size()) || !room_list.is_array() ||
        room_list.empty()) {
        // Also drops whatever an earlier load left, so a caller that ignores the false result does
        // not keep walking the old map.
        reset(1, 1);
        return false;
    }

    // Must come before the fills below, because it empties every list they append to.
    reset(static_cast<int>(*width), static_cast<int>(*depth));
    // The size was matched to cols times rows above, so cell_value can index by z * cols + x.
    _cells = std::move(bytes);
    combat = json::get_bool(data, "combat", false);

    const Json& enemy_list = json::member(data, "enemies");
    if (enemy_list.is_array()) {
        for (size_t i = 0; i < enemy_list.size(); ++i) {
            const Json& entry = enemy_list[i];
            if (!entry.is_object()) continue;
            enemies.push_back({to_cell(json::member(entry, "cell")),
                               json::as_text(json::member(entry, "kind")), static_cast<int>(i)});
        }
    }
    for (const Json& entry : room_list) rooms.push_back(to_rect(entry));
    const Json& clutter_list = json::member(data, "clutter");
    if (clutter_list.is_array()) {
        for (const Json& entry : clutter_list) clutter.push_back(to_cell(entry));
    }
    const Json& feature_list = json::member(data, "features");
    if (feature_list.is_array()) {
        for (const Json& entry : feature_list) {
            if (entry.is_object()) features.push_back(Feature::parse(entry));
        }
    }

    rng.set_seed(seed_of(json::member(data, "view_seed")));
    // reset already took a number for the solid grid; the filled grid needs its own.
    _revision = next_revision();
    return true;
}

void DungeonMap::reset(int width, int depth) {
    _cols = std::clamp(width, 0, MAX_SIDE);
    _rows = std::clamp(depth, 0, MAX_SIDE);
    _cells.assign(static_cast<size_t>(_cols) * static_cast<size_t>(_rows), cell_byte(CellValue::SOLID));
    rooms.clear();
    clutter.clear();
    features.clear();
    enemies.clear();
    combat = false;
    _revision = next_revision();
}

bool DungeonMap::is_wall(int64_t x, int64_t z) const {
    if (is_open(x, z)) return false;
    for (int64_t dz = -1; dz <= 1; ++dz) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
            if ((dx != 0 || dz != 0) && is_open(x + dx, z + dz)) return true;
        }
    }
    return false;
}

bool DungeonMap::is_pillar(int64_t x, int64_t z) const {
    // A cell on the grid's border cannot pass, since its outer neighbour counts as solid. A pillar
    // also satisfies is_wall, so callers that treat the two differently must test for both.
    return !is_open(x, z) && is_open(x + 1, z) && is_open(x - 1, z) && is_open(x, z + 1) && is_open(x, z - 1);
}

Cell DungeonMap::cell_of(double x, double z) {
    return {floor_to_cell(x / TILE), floor_to_cell(z / TILE)};
}

bool DungeonMap::floor_at(double x, double z) const {
    const Cell c = cell_of(x, z);
    return is_floor(c.x, c.z);
}

bool DungeonMap::body_fits(double x, double z, double radius) const {
    return floor_at(x, z) && floor_at(x + radius, z) && floor_at(x - radius, z) && floor_at(x, z + radius) &&
           floor_at(x, z - radius);
}

glm::vec3 DungeonMap::move_body(const glm::vec3& pos, const glm::vec3& delta_move, double radius) const {
    glm::vec3 next = pos;
    // The x step is judged at the old z and the z step at whichever x was accepted. Walking
    // diagonally into a wall on the +x side therefore loses x and keeps z.
    next.x = pos.x + delta_move.x;
    if (!body_fits(next.x, pos.z, radius)) next.x = pos.x;
    next.z = pos.z + delta_move.z;
    if (!body_fits(next.x, next.z, radius)) next.z = pos.z;
    return next;
}

std::vector<glm::vec3> DungeonMap::blocking_tiles() const {
    std::vector<glm::vec3> out;
    for (int z = 0; z < _rows; ++z) {
        for (int x = 0; x < _cols; ++x) {
            if (is_floor(x, z)) continue;
            if (is_floor(x + 1, z) || is_floor(x - 1, z) || is_floor(x, z + 1) || is_floor(x, z - 1)) {
                out.emplace_back(static_cast<float>(x * TILE), 0.0f, static_cast<float>(z * TILE));
            }
        }
    }
    return out;
}

Cell DungeonMap::room_center(const CellRect& room) {
    // Widened before adding so that a huge room cannot overflow int. Halves round down: x 4 with
    // width 5 gives 4 + 2 = 6.
    return {clamp_to_int(int64_t{room.x} + room.width / 2), clamp_to_int(int64_t{room.z} + room.depth / 2)};
}

glm::vec3 DungeonMap::tile_center(Cell cell) {
    return {static_cast<float>((cell.x + 0.5) * TILE), 0.0f, static_cast<float>((cell.z + 0.5) * TILE)};
}

}  // namespace game
