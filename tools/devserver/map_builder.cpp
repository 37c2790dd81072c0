// Sections: styles of the maps; the grid and its walks; rooms and corridors; the beach; the
// swamp; the town; clutter and enemies; settling the map; the prison's cells; the temple's
// precinct; the builder.
#include "tools/devserver/map_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>

#include "engine/math/base64.h"
#include "engine/math/hash.h"
#include "engine/math/rng.h"
#include "game/dungeon/beach_layout.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/swamp_layout.h"
#include "game/dungeon/town_view.h"

namespace devserver {

namespace {

using engine::MapRng;
using engine::json::Json;
using game::BeachLayout;
using game::Cell;
using game::CellRect;
using game::SwampLayout;

constexpr uint8_t SOLID = 0;
constexpr uint8_t FLOOR = 1;
constexpr double TAU = 2.0 * std::numbers::pi;

// The permanent maps are always laid out from these seeds.
constexpr uint32_t TOWN_SEED = 1;
constexpr uint32_t STARTER_BEACH_SEED = 20'811;

enum class Layout { ROOMS, BEACH, SWAMP, TOWN };
// What a rooms map gets beyond its rooms: the prison's cells, the temple's precinct.
enum class Dressing { NONE, PRISON_CELLS, TEMPLE };

struct Style {
    std::string_view id;
    Layout layout = Layout::ROOMS;
    std::vector<std::string_view> kinds;  // drawn uniformly; a repeated kind weighs more
    bool boss = false;                    // one boss in the room farthest from the spawn
    bool rough = false;                   // ragged, cave-like room edges
    int corridor = 1;                     // corridor width in cells
    int room_min = 5;
    int room_max = 9;
    int side_min = 40;
    int side_max = 54;
    int max_per_room = 4;
    std::optional<uint32_t> fixed_seed;
    Dressing dressing = Dressing::NONE;
};

Style style(std::string_view id, Layout layout, std::vector<std::string_view> kinds) {
    Style s;
    s.id = id;
    s.layout = layout;
    s.kinds = std::move(kinds);
    return s;
}

// Organic maps: ragged edges and wider passages.
Style organic(Style s) {
    s.rough = true;
    s.corridor = 2;
    return s;
}

Style with_boss(Style s) {
    s.boss = true;
    return s;
}

Style rooms_of(Style s, int room_min, int room_max) {
    s.room_min = room_min;
    s.room_max = room_max;
    return s;
}

const std::vector<Style>& styles() {
    static const std::vector<Style> table = [] {
        std::vector<Style> t;
        Style town = style("town", Layout::TOWN, {});
        town.fixed_seed = TOWN_SEED;
        t.push_back(town);
        Style starter = style("starter_beach", Layout::BEACH, {"skeleton"});
        starter.max_per_room = 2;
        starter.fixed_seed = STARTER_BEACH_SEED;
        t.push_back(starter);
        const Layout R = Layout::ROOMS;
        t.push_back(with_boss(style("dungeon", R, {"skeleton", "skeleton", "strong", "blue", "green"})));
        Style village =
            rooms_of(with_boss(style("demonic_village", R, {"strong", "black", "zombie", "green"})), 6, 10);
        village.corridor = 2;
        t.push_back(village);
        Style cube = style("cube_open", R, {"skeleton", "black", "blue"});
        cube.corridor = 2;
        t.push_back(cube);
        t.push_back(style("beach", Layout::BEACH, {"skeleton", "skeleton", "blue", "strong"}));
        t.push_back(style("swamp", Layout::SWAMP, {"zombie", "zombie", "skeleton", "green"}));
        t.push_back(rooms_of(organic(style("forest", R, {"zombie", "skeleton", "blue", "green"})), 6, 10));
        t.push_back(organic(style("cave", R, {"skeleton", "skeleton", "blue", "black"})));
        t.push_back(organic(style("mossy_cave", R, {"skeleton", "green", "zombie", "blue"})));
        t.push_back(organic(style("flooded_cave", R, {"skeleton", "blue", "blue", "green"})));
        t.push_back(with_boss(organic(style("demonic_cave", R, {"strong", "black", "skeleton", "green"}))));
        t.push_back(organic(style("snowy_cave", R, {"blue", "blue", "skeleton", "strong"})));
        Style prison =
            rooms_of(with_boss(style("prison", R, {"skeleton", "strong", "black", "zombie"})), 5, 8);
        prison.dressing = Dressing::PRISON_CELLS;
        t.push_back(prison);
        t.push_back(
            rooms_of(organic(style("graveyard", R, {"zombie", "zombie", "skeleton", "green"})), 6, 10));
        Style temple =
            rooms_of(with_boss(style("temple", R, {"skeleton", "blue", "green", "strong", "black"})), 6, 11);
        temple.dressing = Dressing::TEMPLE;
        t.push_back(temple);
        t.push_back(with_boss(style("celestial", R, {"blue", "black", "green", "strong"})));
        return t;
    }();
    return table;
}

const Style* find_style(std::string_view id) {
    for (const Style& s : styles()) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

struct Grid {
    int cols = 0;
    int rows = 0;
    std::vector<uint8_t> cells;

    Grid(int c, int r) : cols(c), rows(r), cells(static_cast<size_t>(c) * static_cast<size_t>(r), SOLID) {}

    bool in(int x, int z) const { return x >= 0 && z >= 0 && x < cols && z < rows; }
    // Inside the rim, which always stays solid.
    bool inner(int x, int z) const { return x >= 1 && z >= 1 && x < cols - 1 && z < rows - 1; }
    size_t index(int x, int z) const { return static_cast<size_t>(z) * static_cast<size_t>(cols) + x; }
    uint8_t at(int x, int z) const { return in(x, z) ? cells[index(x, z)] : SOLID; }
    bool floor(int x, int z) const { return at(x, z) == FLOOR; }
    void set(int x, int z, uint8_t v) {
        if (in(x, z)) cells[index(x, z)] = v;
    }
    void carve(int x, int z) {
        if (inner(x, z)) cells[index(x, z)] = FLOOR;
    }
};

constexpr std::array<Cell, 4> STEPS = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

Cell center_of(const CellRect& r) {
    return game::DungeonMap::room_center(r);
}

bool all_floor(const Grid& g, const CellRect& r) {
    if (r.width <= 0 || r.depth <= 0) return false;
    for (int z = r.z; z < r.z + r.depth; ++z) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            if (!g.floor(x, z)) return false;
        }
    }
    return true;
}

bool overlaps(const CellRect& a, const CellRect& b, int gap) {
    return a.x - gap < b.x + b.width && b.x - gap < a.x + a.width && a.z - gap < b.z + b.depth &&
           b.z - gap < a.z + a.depth;
}

// Steps from `from` to every floor cell over the four orthogonal neighbours; -1 where
// unreachable.
std::vector<int> distances(const Grid& g, Cell from) {
    std::vector<int> dist(g.cells.size(), -1);
    if (!g.floor(from.x, from.z)) return dist;
    std::deque<Cell> queue{from};
    dist[g.index(from.x, from.z)] = 0;
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop_front();
        const int next = dist[g.index(c.x, c.z)] + 1;
        for (const Cell& s : STEPS) {
            const Cell n{c.x + s.x, c.z + s.z};
            if (!g.floor(n.x, n.z) || dist[g.index(n.x, n.z)] >= 0) continue;
            dist[g.index(n.x, n.z)] = next;
            queue.push_back(n);
        }
    }
    return dist;
}

// Fills every floor cell that cannot be walked to from `from`, so the map is one piece.
void keep_reachable(Grid& g, Cell from) {
    const std::vector<int> dist = distances(g, from);
    for (size_t i = 0; i < g.cells.size(); ++i) {
        if (g.cells[i] == FLOOR && dist[i] < 0) g.cells[i] = SOLID;
    }
}

// The largest rectangle centred on `c`, up to max_w × max_d and at least min_side on each side,
// whose cells are all floor.
std::optional<CellRect> fit_room(const Grid& g, Cell c, int max_w, int max_d, int min_side) {
    int w = std::max(max_w, min_side);
    int d = std::max(max_d, min_side);
    while (true) {
        const CellRect r{c.x - w / 2, c.z - d / 2, w, d};
        if (all_floor(g, r)) return r;
        if (w <= min_side && d <= min_side) return std::nullopt;
        if (w >= d && w > min_side) {
            --w;
        } else {
            --d;
        }
    }
}

void carve_rect(Grid& g, const CellRect& r) {
    for (int z = r.z; z < r.z + r.depth; ++z) {
        for (int x = r.x; x < r.x + r.width; ++x) g.carve(x, z);
    }
}

// An L-shaped corridor between two cells, `width` cells wide.
void carve_corridor(Grid& g, Cell a, Cell b, int width, bool x_first) {
    auto run_x = [&](int z, int x0, int x1) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            for (int k = 0; k < width; ++k) g.carve(x, z + k);
    };
    auto run_z = [&](int x, int z0, int z1) {
        for (int z = std::min(z0, z1); z <= std::max(z0, z1); ++z)
            for (int k = 0; k < width; ++k) g.carve(x + k, z);
    };
    if (x_first) {
        run_x(a.z, a.x, b.x);
        run_z(b.x, a.z, b.z);
    } else {
        run_z(a.x, a.z, b.z);
        run_x(b.z, a.x, b.x);
    }
}

// Opens some solid cells along the floor's edge, for ragged cave-like outlines. Only cells
// next to floor open, so everything stays one piece.
void roughen(Grid& g, MapRng& rng, int passes, double chance) {
    for (int p = 0; p < passes; ++p) {
        std::vector<Cell> open;
        for (int z = 1; z < g.rows - 1; ++z) {
            for (int x = 1; x < g.cols - 1; ++x) {
                if (g.floor(x, z)) continue;
                bool edge = false;
                for (const Cell& s : STEPS) edge = edge || g.floor(x + s.x, z + s.z);
                if (edge && rng.randf() < chance) open.push_back({x, z});
            }
        }
        for (const Cell& c : open) g.carve(c.x, c.z);
    }
}

struct Built {
    Grid grid{3, 3};
    std::vector<CellRect> rooms;
    std::vector<Cell> clutter;
    std::vector<Json> features;
    std::vector<std::pair<Cell, std::string>> enemies;
};

// The area of a map of the middle size, by which an asked-for size scales the room count.
constexpr double USUAL_AREA = 47.0 * 47.0;

// Rooms scattered over the grid, each joined to its nearest earlier room. An asked-for size
// replaces the drawn one (the draws are still made) and gets as many rooms per area.
void lay_rooms(const Style& style, MapRng& rng, Built& out, std::optional<MapSize> size) {
    int cols = static_cast<int>(rng.randi_range(style.side_min, style.side_max));
    int rows = static_cast<int>(rng.randi_range(style.side_min, style.side_max));
    double density = 1.0;
    if (size) {
        cols = size->cols;
        rows = size->rows;
        density = std::max(1.0, cols * static_cast<double>(rows) / USUAL_AREA);
    }
    out.grid = Grid(cols, rows);
    const int want = static_cast<int>(std::lround(static_cast<double>(rng.randi_range(6, 10)) * density));
    const int attempts = static_cast<int>(400 * density);
    for (int attempt = 0; attempt < attempts && static_cast<int>(out.rooms.size()) < want; ++attempt) {
        const int w = static_cast<int>(rng.randi_range(style.room_min, style.room_max));
        const int d = static_cast<int>(rng.randi_range(style.room_min, style.room_max));
        // Two cells from the edge: the rim plus one wall ring that corridors may not cross.
        const CellRect r{static_cast<int>(rng.randi_range(2, cols - 2 - w)),
                         static_cast<int>(rng.randi_range(2, rows - 2 - d)), w, d};
        bool clash = false;
        for (const CellRect& o : out.rooms) clash = clash || overlaps(o, r, 2);
        if (!clash) out.rooms.push_back(r);
    }
    for (const CellRect& r : out.rooms) carve_rect(out.grid, r);
    for (size_t i = 1; i < out.rooms.size(); ++i) {
        const Cell a = center_of(out.rooms[i]);
        size_t nearest = 0;
        long best = -1;
        for (size_t j = 0; j < i; ++j) {
            const Cell b = center_of(out.rooms[j]);
            const long dist = std::abs(a.x - b.x) + std::abs(a.z - b.z);
            if (best < 0 || dist < best) {
                best = dist;
                nearest = j;
            }
        }
        carve_corridor(out.grid, a, center_of(out.rooms[nearest]), style.corridor,
                       rng.randi_range(0, 1) == 1);
    }
    // A few loops, so the map is not a pure tree.
    const size_t loops = out.rooms.size() / 4;
    for (size_t k = 0; k < loops && out.rooms.size() > 2; ++k) {
        const auto i = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(out.rooms.size()) - 1));
        const auto j = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(out.rooms.size()) - 1));
        if (i == j) continue;
        carve_corridor(out.grid, center_of(out.rooms[i]), center_of(out.rooms[j]), style.corridor,
                       rng.randi_range(0, 1) == 1);
    }
    if (style.rough) roughen(out.grid, rng, 2, 0.3);
}

// The sandy strip: floor where the beach's fields say land and not rock, with rooms along it.
// An asked size sets the grid: the beach runs the length of its long side less the rim, and
// extra width across goes a third each to the sand, the cliffs and the sea.
void lay_beach(const Style& style, MapRng& rng, Built& out, std::optional<MapSize> size) {
    BeachLayout::Shape s;
    s.along_x = style.id == "starter_beach" || rng.randi_range(0, 1) == 1;
    s.length = static_cast<double>(rng.randi_range(46, 60));
    s.half = rng.randf_range(4.5, 5.5);
    s.breathe = rng.randf_range(0.5, 1.1);
    s.breathe_freq = rng.randf_range(0.08, 0.16);
    s.breathe_phase = rng.randf_range(0.0, TAU);
    s.bend = rng.randf_range(1.5, 3.0);
    s.bend_freq = rng.randf_range(0.05, 0.1);
    s.bend_phase = rng.randf_range(0.0, TAU);
    s.wobble = rng.randf_range(0.3, 0.8);
    s.wobble_freq = rng.randf_range(0.25, 0.45);
    s.wobble_phase = rng.randf_range(0.0, TAU);
    double reach = s.bend + s.wobble + s.half + s.breathe;  // how far the sand strays from the centre
    s.center = 3.0 + reach;                                 // cliffs at least 3 cells deep
    int across = static_cast<int>(std::ceil(s.center + reach + 7.0));  // and 7 cells of sea
    int along = static_cast<int>(s.length) + 2;
    if (size) {
        along = s.along_x ? size->cols : size->rows;
        const int asked = s.along_x ? size->rows : size->cols;
        s.length = static_cast<double>(along - 2);
        const double slack = asked - (10.0 + 2.0 * reach);
        s.half = std::max(2.0, s.half + slack / 6.0);
        reach = s.bend + s.wobble + s.half + s.breathe;
        s.center = 3.0 + reach + std::max(slack, 0.0) / 3.0;
        across = asked;
    }
    out.grid = s.along_x ? Grid(along, across) : Grid(across, along);

    Grid& g = out.grid;
    for (int z = 0; z < g.rows; ++z) {
        for (int x = 0; x < g.cols; ++x) {
            const glm::dvec2 uv = BeachLayout::to_uv(s, glm::dvec2(x + 0.5, z + 0.5));
            // A margin keeps floor cells clearly on the sand, not on the waterline.
            if (g.inner(x, z) && BeachLayout::sea(s, uv.x, uv.y) < -0.35 &&
                BeachLayout::rock(s, uv.x, uv.y) < -0.35)
                g.set(x, z, FLOOR);
        }
    }
    const int step = static_cast<int>(rng.randi_range(7, 9));
    for (double u = 9.0; u <= s.length - 8.0; u += step) {
        const Cell c = BeachLayout::to_cell(s, glm::dvec2(u, BeachLayout::middle(s, u)));
        const int across_cells = std::max(3, static_cast<int>(2.0 * BeachLayout::half_width(s, u)) - 2);
        const int w = s.along_x ? 5 : across_cells;
        const int d = s.along_x ? across_cells : 5;
        if (auto r = fit_room(g, c, w, d, 3)) {
            bool clash = false;
            for (const CellRect& o : out.rooms) clash = clash || overlaps(o, *r, 1);
            if (!clash) out.rooms.push_back(*r);
        }
    }
    Json beach{{"kind", "beach"},
               {"along_x", s.along_x},
               {"length", s.length},
               {"center", s.center},
               {"bend", s.bend},
               {"bend_freq", s.bend_freq},
               {"bend_phase", s.bend_phase},
               {"wobble", s.wobble},
               {"wobble_freq", s.wobble_freq},
               {"wobble_phase", s.wobble_phase},
               {"half", s.half},
               {"breathe", s.breathe},
               {"breathe_freq", s.breathe_freq},
               {"breathe_phase", s.breathe_phase}};
    out.features.push_back(std::move(beach));
}

// A table sample stored the way it travels: a signed 16-bit integer over 32767.
int16_t quantise(double v) {
    const double scaled = std::round(std::clamp(v, -1.0, 1.0) * SwampLayout::TABLE_SCALE);
    return static_cast<int16_t>(scaled);
}

std::string encode_samples(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t s : samples) {
        const auto u = static_cast<uint16_t>(s);
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    return engine::base64_encode(bytes);
}

std::vector<double> decoded(const std::vector<int16_t>& samples) {
    std::vector<double> out;
    out.reserve(samples.size());
    for (int16_t s : samples) out.push_back(s / SwampLayout::TABLE_SCALE);
    return out;
}

Json pair_json(glm::dvec2 p) {
    return Json::array({p.x, p.y});
}

double segment_distance(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) {
    const glm::dvec2 ab = b - a;
    const double t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 0.0001), 0.0, 1.0);
    return glm::length(p - (a + ab * t));
}

// Rock walls along the low sides, open water along the high sides, ridges and pools between.
void lay_swamp(MapRng& rng, Built& out) {
    const int cols = static_cast<int>(rng.randi_range(48, 60));
    const int rows = static_cast<int>(rng.randi_range(48, 60));
    out.grid = Grid(cols, rows);
    SwampLayout::Swamp sw;
    sw.size = glm::dvec2(cols, rows);
    sw.center = glm::dvec2(rng.randi_range(12, 16) + 0.5, rng.randi_range(12, 16) + 0.5);

    auto table1 = [&](int n) {
        std::vector<int16_t> raw;
        for (int k = 0; k < n; ++k) raw.push_back(quantise(rng.randf_range(-1.0, 1.0)));
        return raw;
    };
    const std::vector<int16_t> ex = table1(rows / 4 + 2);
    const std::vector<int16_t> ez = table1(cols / 4 + 2);
    const std::vector<int16_t> ew = table1((cols + rows) / 6 + 2);
    sw.edge_x = {0.0, 4.0, decoded(ex)};
    sw.edge_z = {0.0, 4.0, decoded(ez)};
    sw.edge_w = {0.0, 6.0, decoded(ew)};

    // Pools: high samples make pools, none within 10 cells of the spawn clearing's centre.
    constexpr double POOL_STEP = 4.0;
    const int pc = cols / 4 + 2;
    const int pr = rows / 4 + 2;
    std::vector<int16_t> pools;
    for (int j = 0; j < pr; ++j) {
        for (int i = 0; i < pc; ++i) {
            const glm::dvec2 at(i * POOL_STEP, j * POOL_STEP);
            double v = rng.randf_range(-1.0, 0.1);
            if (rng.randf() < 0.2) v = rng.randf_range(0.3, 0.9);
            if (glm::length(at - sw.center) < 10.0) v = std::min(v, 0.0);
            pools.push_back(quantise(v));
        }
    }
    sw.pools = {glm::dvec2(0.0, 0.0), POOL_STEP, pc, pr, decoded(pools)};

    const int want_ridges = static_cast<int>(rng.randi_range(2, 4));
    for (int attempt = 0; attempt < 40 && static_cast<int>(sw.ridges.size()) < want_ridges; ++attempt) {
        SwampLayout::Ridge r;
        r.a = glm::dvec2(rng.randf_range(8.0, cols - 10.0), rng.randf_range(8.0, rows - 10.0));
        const double angle = rng.randf_range(0.0, TAU);
        const double length = rng.randf_range(5.0, 10.0);
        r.b = r.a + glm::dvec2(std::cos(angle), std::sin(angle)) * length;
        r.radius = rng.randf_range(0.9, 1.6);
        r.height = rng.randf_range(1.2, 2.6);
        // The spawn clearing stays free of rock.
        if (segment_distance(sw.center, r.a, r.b) < r.radius + SwampLayout::SPAWN_CLEAR) continue;
        sw.ridges.push_back(r);
    }

    Grid& g = out.grid;
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < cols; ++x) {
            const glm::dvec2 p(x + 0.5, z + 0.5);
            if (g.inner(x, z) && SwampLayout::rock(sw, p) < -0.2 && SwampLayout::water(sw, p) < -0.2)
                g.set(x, z, FLOOR);
        }
    }
    const Cell spawn{static_cast<int>(sw.center.x), static_cast<int>(sw.center.y)};
    if (auto r = fit_room(g, spawn, 5, 5, 3)) out.rooms.push_back(*r);
    const int want_rooms = static_cast<int>(rng.randi_range(5, 8));
    for (int attempt = 0; attempt < 120 && static_cast<int>(out.rooms.size()) < want_rooms; ++attempt) {
        const Cell c{static_cast<int>(rng.randi_range(6, cols - 7)),
                     static_cast<int>(rng.randi_range(6, rows - 7))};
        const int size = static_cast<int>(rng.randi_range(4, 6));
        auto r = fit_room(g, c, size, size, 3);
        if (!r) continue;
        bool clash = false;
        for (const CellRect& o : out.rooms) clash = clash || overlaps(o, *r, 2);
        if (!clash) out.rooms.push_back(*r);
    }

    Json ridges = Json::array();
    for (const auto& r : sw.ridges) {
        ridges.push_back(
            Json{{"a", pair_json(r.a)}, {"b", pair_json(r.b)}, {"radius", r.radius}, {"height", r.height}});
    }
    auto table_json = [](double step, const std::vector<int16_t>& raw) {
        return Json{{"from", 0.0}, {"step", step}, {"values", encode_samples(raw)}};
    };
    Json swamp{{"kind", "swamp"},
               {"size", pair_json(sw.size)},
               {"center", pair_json(sw.center)},
               {"ridges", std::move(ridges)},
               {"edge_x", table_json(4.0, ex)},
               {"edge_z", table_json(4.0, ez)},
               {"edge_w", table_json(6.0, ew)},
               {"pools", Json{{"from", Json::array({0.0, 0.0})},
                              {"step", POOL_STEP},
                              {"cols", pc},
                              {"rows", pr},
                              {"values", encode_samples(pools)}}}};
    out.features.push_back(std::move(swamp));
}

Json cell_feature(std::string_view kind, Cell c) {
    return Json{{"kind", std::string(kind)}, {"cell", game::cell_json(c)}};
}

// The fixed town: land down to a wavy shore with a jetty out into the sea, the spawn square in
// the middle, a market with stalls, huts, and a spot for each character and object.
void lay_town(Built& out) {
    constexpr int COLS = 44;
    constexpr int ROWS = 36;
    constexpr double SHORE_ROW = 27.0;
    out.grid = Grid(COLS, ROWS);
    Grid& g = out.grid;
    for (int z = 0; z < ROWS; ++z) {
        for (int x = 0; x < COLS; ++x) {
            if (z + 0.5 < game::TownView::shore_at(SHORE_ROW, x + 0.5)) g.carve(x, z);
        }
    }
    const CellRect walkway{28, 24, 2, 8};
    const CellRect head{27, 31, 4, 3};
    carve_rect(g, walkway);
    carve_rect(g, head);

    struct Hut {
        CellRect rect;
        int turn;
        const char* model;
        double scale;
    };
    const Hut huts[] = {{{3, 16, 4, 4}, 1, "BPP_PLA_House03", 0.8},
                        {{36, 4, 4, 4}, 2, "BPP_PLA_House05", 0.8}};
    const Cell stalls[] = {{7, 4}, {12, 4}};
    const double stall_yaws[] = {0.0, std::numbers::pi};
    for (const Hut& h : huts) {
        for (int z = h.rect.z; z < h.rect.z + h.rect.depth; ++z)
            for (int x = h.rect.x; x < h.rect.x + h.rect.width; ++x) g.set(x, z, SOLID);
    }
    for (const Cell& s : stalls) g.set(s.x, s.z, SOLID);

    out.rooms = {{18, 10, 8, 8}, {6, 6, 10, 8}, {26, 18, 12, 6}};
    out.clutter = {{4, 21}, {8, 16}, {35, 9}, {40, 6}, {20, 24}, {10, 22}};

    auto& f = out.features;
    f.push_back(Json{{"kind", "fence"}, {"rect", game::rect_json({0, 0, COLS, ROWS})}});
    f.push_back(Json{{"kind", "shore"}, {"row", SHORE_ROW}});
    for (size_t i = 0; i < std::size(stalls); ++i) {
        f.push_back(Json{{"kind", "stall"}, {"cell", game::cell_json(stalls[i])}, {"yaw", stall_yaws[i]}});
    }
    f.push_back(cell_feature("portal", {22, 4}));
    f.push_back(cell_feature("vendor", {10, 7}));
    f.push_back(cell_feature("talker", {30, 10}));
    f.push_back(cell_feature("junkyard", {36, 14}));
    f.push_back(cell_feature("fisherman", {31, 24}));
    for (const Hut& h : huts) {
        f.push_back(Json{{"kind", "hut"},
                         {"rect", game::rect_json(h.rect)},
                         {"turn", h.turn},
                         {"model", h.model},
                         {"scale", h.scale}});
    }
    f.push_back(Json{{"kind", "jetty"},
                     {"rect", game::rect_json(walkway)},
                     {"head", game::rect_json(head)},
                     {"cell", game::cell_json({29, 32})}});
    f.push_back(cell_feature("campfire", {14, 20}));
    f.push_back(cell_feature("storage_chest", {17, 21}));
}

// Dresses the edge cells of every room but the spawn room.
void place_clutter(MapRng& rng, Built& out, double chance) {
    const Grid& g = out.grid;
    for (size_t i = 1; i < out.rooms.size(); ++i) {
        const CellRect& r = out.rooms[i];
        for (int z = r.z; z < r.z + r.depth; ++z) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                bool edge = false;
                for (const Cell& s : STEPS) edge = edge || !g.floor(x + s.x, z + s.z);
                if (g.floor(x, z) && edge && rng.randf() < chance) out.clutter.push_back({x, z});
            }
        }
    }
}

// Enemies stand at least this far (in cells) from the spawn cell, so none starts in reach.
constexpr int SAFE_CELLS = 6;

void place_enemies(const Style& style, MapRng& rng, Built& out) {
    const Grid& g = out.grid;
    std::vector<uint8_t> taken(g.cells.size(), 0);
    for (const Cell& c : out.clutter) taken[g.index(c.x, c.z)] = 1;
    const Cell spawn = center_of(out.rooms.front());
    const std::vector<int> dist = distances(g, spawn);
    auto free_cells = [&](const CellRect& r) {
        std::vector<Cell> cells;
        for (int z = r.z; z < r.z + r.depth; ++z) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                if (!g.floor(x, z) || taken[g.index(x, z)]) continue;
                const int dx = x - spawn.x, dz = z - spawn.z;
                if (dx * dx + dz * dz < SAFE_CELLS * SAFE_CELLS) continue;
                cells.push_back({x, z});
            }
        }
        return cells;
    };
    auto place = [&](Cell c, std::string kind) {
        taken[g.index(c.x, c.z)] = 1;
        out.enemies.emplace_back(c, std::move(kind));
    };
    // The spawn room holds enemies only when it is the only room.
    for (size_t i = out.rooms.size() < 2 ? 0 : 1; i < out.rooms.size(); ++i) {
        std::vector<Cell> cells = free_cells(out.rooms[i]);
        rng.shuffle(cells);
        const int area = out.rooms[i].width * out.rooms[i].depth;
        const int most = std::clamp(area / 10, 1, style.max_per_room);
        const auto count = static_cast<size_t>(rng.randi_range(1, most));
        for (size_t k = 0; k < count && k < cells.size(); ++k)
            place(cells[k], std::string(rng.pick(style.kinds)));
    }
    // A combat map always has someone to fight: the farthest walkable cell gets one.
    Cell farthest = spawn;
    for (int z = 0; z < g.rows; ++z) {
        for (int x = 0; x < g.cols; ++x) {
            if (dist[g.index(x, z)] > dist[g.index(farthest.x, farthest.z)]) farthest = {x, z};
        }
    }
    if (out.enemies.empty() && !(farthest == spawn)) place(farthest, std::string(rng.pick(style.kinds)));
    if (!style.boss) return;
    // The boss waits in the room that is the longest walk from the spawn.
    size_t far = 0;
    int far_dist = -1;
    for (size_t i = 0; i < out.rooms.size(); ++i) {
        const Cell c = center_of(out.rooms[i]);
        const int d = g.floor(c.x, c.z) ? dist[g.index(c.x, c.z)] : -1;
        if (d > far_dist) {
            far_dist = d;
            far = i;
        }
    }
    const std::vector<Cell> cells = free_cells(out.rooms[far]);
    if (!cells.empty()) {
        const Cell c = center_of(out.rooms[far]);
        const bool centre_free = std::find(cells.begin(), cells.end(), c) != cells.end();
        place(centre_free ? c : cells.front(), "boss");
    }
}

// Keeps the part of the map that the spawn room reaches and the rooms wholly inside it; a
// layout that left no room gets one carved in the middle, so every reply is sound.
void settle(Built& out) {
    Grid& g = out.grid;
    if (out.rooms.empty() || !all_floor(g, out.rooms.front())) {
        const CellRect middle{g.cols / 2 - 1, g.rows / 2 - 1, 3, 3};
        carve_rect(g, middle);
        out.rooms.insert(out.rooms.begin(), middle);
    }
    keep_reachable(g, center_of(out.rooms.front()));
    std::vector<CellRect> kept;
    for (const CellRect& r : out.rooms) {
        if (all_floor(g, r)) kept.push_back(r);
    }
    out.rooms = std::move(kept);
    std::vector<Cell> clutter;
    for (const Cell& c : out.clutter) {
        if (g.floor(c.x, c.z)) clutter.push_back(c);
    }
    out.clutter = std::move(clutter);
}

std::optional<MapSize> clamped(std::optional<MapSize> size) {
    if (!size) return size;
    size->cols = std::clamp(size->cols, MapSize::MIN_SIDE, MapSize::MAX_SIDE);
    size->rows = std::clamp(size->rows, MapSize::MIN_SIDE, MapSize::MAX_SIDE);
    return size;
}

// ---- Prison cells ----

// Every cell of `r` is solid and inside the rim.
bool all_solid(const Grid& g, const CellRect& r) {
    for (int z = r.z; z < r.z + r.depth; ++z) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            if (!g.inner(x, z) || g.at(x, z) != SOLID) return false;
        }
    }
    return true;
}

CellRect grown(const CellRect& r, int by) {
    return {r.x - by, r.z - by, r.width + 2 * by, r.depth + 2 * by};
}

// Cells three wide and two deep dug into the rock behind the walls of every room but the spawn
// room, each with a one-cell doorway through the room's wall. Neighbouring cells share a wall;
// a cell goes only where rock surrounds it, so it opens onto its room alone.
void lay_prison_cells(MapRng& rng, Built& out) {
    constexpr int WIDTH = 3;
    constexpr int DEPTH = 2;
    constexpr int SPACING = WIDTH + 1;
    constexpr int MOST = 24;
    Grid& g = out.grid;
    int made = 0;
    for (size_t i = 1; i < out.rooms.size() && made < MOST; ++i) {
        const CellRect& room = out.rooms[i];
        // Each outward step, and along it the room's edge cells in order.
        for (const Cell& o : STEPS) {
            const bool along_x = o.x == 0;
            const int length = along_x ? room.width : room.depth;
            for (int t = 1; t + 1 < length && made < MOST; t += SPACING) {
                if (rng.randf() >= 0.55) continue;
                const Cell edge = along_x ? Cell{room.x + t, o.z < 0 ? room.z : room.z + room.depth - 1}
                                          : Cell{o.x < 0 ? room.x : room.x + room.width - 1, room.z + t};
                const Cell door{edge.x + o.x, edge.z + o.z};
                // The interior: DEPTH cells beyond the doorway, WIDTH across, centred on it.
                const Cell near{door.x + o.x, door.z + o.z};
                const Cell far{door.x + o.x * DEPTH, door.z + o.z * DEPTH};
                const int half = WIDTH / 2;
                CellRect interior;
                if (along_x) {
                    interior = {near.x - half, std::min(near.z, far.z), WIDTH, DEPTH};
                } else {
                    interior = {std::min(near.x, far.x), near.z - half, DEPTH, WIDTH};
                }
                if (!all_solid(g, grown(interior, 1)) || g.at(door.x, door.z) != SOLID) continue;
                carve_rect(g, interior);
                g.carve(door.x, door.z);
                out.features.push_back(Json{{"kind", "prison_cell"},
                                            {"cell", game::cell_json(door)},
                                            {"side", game::cell_json({-o.x, -o.z})},
                                            {"rect", game::rect_json(interior)}});
                ++made;
            }
        }
    }
}

// ---- The temple precinct ----

// Turns the rectangle solid when it is floor with a ring of floor all round it; true when it
// did. The ring walks round the prop, so no walk is ever cut.
bool try_prop(Grid& g, const CellRect& r) {
    for (int z = r.z - 1; z <= r.z + r.depth; ++z) {
        for (int x = r.x - 1; x <= r.x + r.width; ++x) {
            if (!g.floor(x, z)) return false;
        }
    }
    for (int z = r.z; z < r.z + r.depth; ++z) {
        for (int x = r.x; x < r.x + r.width; ++x) g.set(x, z, SOLID);
    }
    return true;
}

bool try_prop(Grid& g, Cell c) {
    return try_prop(g, CellRect{c.x, c.z, 1, 1});
}

bool inside(const CellRect& r, Cell c) {
    return c.x >= r.x && c.z >= r.z && c.x < r.x + r.width && c.z < r.z + r.depth;
}

// The shortest walk from `from` to `to` over floor cells (both included), or none.
std::vector<Cell> walk(const Grid& g, Cell from, Cell to) {
    const std::vector<int> dist = distances(g, to);
    if (!g.floor(from.x, from.z) || dist[g.index(from.x, from.z)] < 0) return {};
    std::vector<Cell> path{from};
    Cell c = from;
    while (!(c == to)) {
        for (const Cell& s : STEPS) {
            const Cell n{c.x + s.x, c.z + s.z};
            if (g.floor(n.x, n.z) && dist[g.index(n.x, n.z)] == dist[g.index(c.x, c.z)] - 1) {
                c = n;
                break;
            }
        }
        path.push_back(c);
    }
    return path;
}

// The temple building is the room farthest from the spawn, with its wall ring; its doorways
// are the runs of floor through that ring. An avenue leads to it from the spawn room, an altar
// flanked by braziers stands in its middle and an idol at its back; the other rooms get pools,
// statue pairs and ruins. Props stand on cells made solid, each with floor all round it.
void lay_temple(MapRng& rng, Built& out) {
    Grid& g = out.grid;
    if (out.rooms.size() < 2) return;
    const Cell spawn = center_of(out.rooms.front());
    const std::vector<int> dist = distances(g, spawn);
    size_t hall = 1;
    for (size_t i = 2; i < out.rooms.size(); ++i) {
        const Cell a = center_of(out.rooms[i]);
        const Cell b = center_of(out.rooms[hall]);
        if (dist[g.index(a.x, a.z)] > dist[g.index(b.x, b.z)]) hall = i;
    }
    const CellRect room = out.rooms[hall];
    const CellRect temple = grown(room, 1);
    auto& f = out.features;
    f.push_back(Json{{"kind", "temple"}, {"rect", game::rect_json(temple)}});

    // Doorways: runs of floor along each side of the ring, corners left out.
    std::vector<Json> doors;
    for (const Cell& o : STEPS) {
        const bool along_x = o.x == 0;
        const int length = along_x ? room.width : room.depth;
        auto ring_cell = [&](int t) {
            return along_x ? Cell{room.x + t, o.z < 0 ? temple.z : temple.z + temple.depth - 1}
                           : Cell{o.x < 0 ? temple.x : temple.x + temple.width - 1, room.z + t};
        };
        for (int t = 0; t < length;) {
            if (!g.floor(ring_cell(t).x, ring_cell(t).z)) {
                ++t;
                continue;
            }
            const int start = t;
            while (t < length && g.floor(ring_cell(t).x, ring_cell(t).z)) ++t;
            const Cell a = ring_cell(start);
            const CellRect run =
                along_x ? CellRect{a.x, a.z, t - start, 1} : CellRect{a.x, a.z, 1, t - start};
            doors.push_back(
                Json{{"kind", "door"}, {"rect", game::rect_json(run)}, {"side", game::cell_json(o)}});
        }
    }
    for (Json& d : doors) f.push_back(d);

    // Inside the building: the altar in the middle, braziers at its ends, the idol at the back.
    const Cell mid = center_of(room);
    const CellRect altar{mid.x - 1, mid.z, 2, 1};
    if (room.width >= 6 && room.depth >= 5 && try_prop(g, altar))
        f.push_back(Json{{"kind", "altar"}, {"rect", game::rect_json(altar)}});
    for (const Cell& c : {Cell{altar.x - 2, mid.z}, Cell{altar.x + altar.width + 1, mid.z}}) {
        if (c.x > room.x && c.x < room.x + room.width - 1 && try_prop(g, c))
            f.push_back(cell_feature("brazier", c));
    }
    const Cell idol{mid.x, room.z + 1};
    if (mid.z - idol.z >= 2 && try_prop(g, idol)) {
        Json j = cell_feature("idol", idol);
        j["side"] = game::cell_json({0, 1});
        f.push_back(std::move(j));
    }

    // The other rooms, the spawn room left clear.
    int pools = 0;
    int statues = 0;
    for (size_t i = 1; i < out.rooms.size(); ++i) {
        if (i == hall) continue;
        const CellRect& r = out.rooms[i];
        const Cell c = center_of(r);
        if (pools < 2 && r.width >= 7 && r.depth >= 7 && rng.randf() < 0.6) {
            const CellRect pool{c.x - 1, c.z - 1, 3, 2};
            if (try_prop(g, pool)) {
                f.push_back(Json{{"kind", "pool"}, {"rect", game::rect_json(pool)}});
                ++pools;
            }
        }
        if (statues < 6 && rng.randf() < 0.5) {
            for (const Cell& s : {Cell{r.x + 1, r.z + 1}, Cell{r.x + r.width - 2, r.z + 1}}) {
                if (!try_prop(g, s)) continue;
                Json j = cell_feature("statue", s);
                j["side"] = game::cell_json({0, 1});
                f.push_back(std::move(j));
                ++statues;
            }
        }
        const int ruins = static_cast<int>(rng.randi_range(0, 2));
        for (int k = 0; k < ruins; ++k) {
            const Cell at{static_cast<int>(rng.randi_range(r.x + 1, r.x + r.width - 2)),
                          static_cast<int>(rng.randi_range(r.z + 1, r.z + r.depth - 2))};
            if (!(at == c) && try_prop(g, at)) f.push_back(cell_feature("ruin", at));
        }
    }

    // The avenue: the walk from the spawn to the first doorway, outside the building, round
    // the props.
    if (!doors.empty()) {
        const Cell door = game::to_cell(doors.front()["rect"]);
        Json cells = Json::array();
        for (const Cell& c : walk(g, spawn, door)) {
            if (!inside(temple, c)) cells.push_back(game::cell_json(c));
        }
        if (!cells.empty()) f.push_back(Json{{"kind", "road"}, {"cells", std::move(cells)}});
    }
}

}  // namespace

const std::vector<std::string>& buildable_maps() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const Style& s : styles()) out.emplace_back(s.id);
        return out;
    }();
    return ids;
}

bool can_build(std::string_view map_id) {
    return find_style(map_id) != nullptr;
}

std::optional<Json> build_map(std::string_view map_id, uint32_t seed, std::string_view run_id,
                              std::optional<MapSize> size) {
    const Style* style = find_style(map_id);
    if (!style) return std::nullopt;
    const uint32_t layout_seed = style->fixed_seed.value_or(seed);
    // The id goes into the generator's seed too, so the caves do not share one layout per seed.
    MapRng rng((static_cast<uint64_t>(engine::stable_hash(map_id)) << 32) | layout_seed);
    const uint32_t view_seed = rng.next_u32();
    const bool combat = style->layout != Layout::TOWN;

    Built out;
    switch (style->layout) {
        case Layout::ROOMS:
            lay_rooms(*style, rng, out, clamped(size));
            break;
        case Layout::BEACH:
            lay_beach(*style, rng, out, style->fixed_seed ? std::nullopt : clamped(size));
            break;
        case Layout::SWAMP:
            lay_swamp(rng, out);
            break;
        case Layout::TOWN:
            lay_town(out);
            break;
    }
    settle(out);
    if (style->dressing != Dressing::NONE) {
        // A generator of its own, so dressing a map leaves the draws of its layout, clutter
        // and enemies as they were.
        MapRng dress((static_cast<uint64_t>(engine::stable_hash(std::string(map_id) + "/dressing")) << 32) |
                     layout_seed);
        if (style->dressing == Dressing::PRISON_CELLS) lay_prison_cells(dress, out);
        if (style->dressing == Dressing::TEMPLE) lay_temple(dress, out);
    }
    if (combat) {
        place_clutter(rng, out, style->layout == Layout::ROOMS ? 0.15 : 0.06);
        place_enemies(*style, rng, out);
    }

    Json rooms = Json::array();
    for (const CellRect& r : out.rooms) rooms.push_back(game::rect_json(r));
    Json clutter = Json::array();
    for (const Cell& c : out.clutter) clutter.push_back(game::cell_json(c));
    Json enemies = Json::array();
    for (const auto& [cell, kind] : out.enemies)
        enemies.push_back(Json{{"cell", game::cell_json(cell)}, {"kind", kind}});
    Json features = Json::array();
    for (Json& f : out.features) features.push_back(std::move(f));

    Json reply{{"map_id", std::string(map_id)},
               {"seed", layout_seed},
               {"cols", out.grid.cols},
               {"rows", out.grid.rows},
               {"cells", engine::base64_encode(out.grid.cells)},
               {"rooms", std::move(rooms)},
               {"combat", combat},
               {"enemies", std::move(enemies)},
               {"clutter", std::move(clutter)},
               {"features", std::move(features)},
               {"view_seed", view_seed}};
    if (combat) reply["run"] = Json{{"run_id", std::string(run_id)}, {"ground", Json::array()}};
    return reply;
}

}  // namespace devserver
