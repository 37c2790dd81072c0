// Sections: the height function; the build; rocks; sand and cliff-top scatter; palms.
#include "game/dungeon/beach_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"

namespace game {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

// Far beyond any grid the backend may send, short of running the view's loops away.
constexpr double MAX_LENGTH = 4.0 * DungeonMap::MAX_SIDE;

glm::vec3 v3(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Eases from 0 at e0 to 1 at e1. When e1 is not above e0 it becomes a plain step at e0, which
// avoids a division by zero.
double smoothstep(double e0, double e1, double x) {
    const double w = e1 > e0 ? std::clamp((x - e0) / (e1 - e0), 0.0, 1.0) : (x < e0 ? 0.0 : 1.0);
    return w * w * (3.0 - 2.0 * w);
}

engine::StandardMaterialPtr plain(engine::Color albedo, float roughness) {
    auto m = engine::StandardMaterial::create(albedo);
    m->roughness = roughness;
    return m;
}

engine::ParamValue param(engine::Color c) {
    return c;
}

}  // namespace

// _scatter_sand draws an index from 0 to 1 into this list, so its range must change along with the
// number of entries.
const std::vector<std::string>& BeachView::PEBBLES() {
    static const std::vector<std::string> pebbles{"SM_rock02", "SM_rock04"};
    return pebbles;
}

// _dress_cliff_top makes one full pass over the grid for each row, drawing from the map's
// generator, so adding or reordering rows also changes the palms placed after it.
const std::vector<BeachView::Cover>& BeachView::TOP_COVER() {
    static const std::vector<Cover> cover{
        {"SM_Tallgrass01", 0.5, 1.0, 1.6},
        {"SM_Tallgrass02", 0.15, 0.8, 1.2},
        {"SM_Grass03", 0.4, 1.2, 2.0},
    };
    return cover;
}

// ---- The height function ----

double BeachView::_length() const {
    // Palms and sea rocks are counted out along this length, so a non-finite value becomes 0 and a
    // huge one is capped. The BeachLayout fields still read the raw length.
    if (!_beach || !std::isfinite(_beach->length)) return 0.0;
    return std::clamp(_beach->length, 0.0, MAX_LENGTH);
}

// Takes a point in cell units and lays the cliff over a sloping sand floor. Both noises must be
// seeded before the first call on a beach.
double BeachView::_height_at(double gx, double gz) const {
    if (!_beach) return 0.0;
    const BeachLayout::Shape& b = *_beach;
    const glm::dvec2 uv = BeachLayout::to_uv(b, {gx, gz});
    const double s = BeachLayout::sea(b, uv.x, uv.y);
    // The sand starts to fall 0.3 cells before the shoreline: it is level at sea = -0.3, below 0
    // at sea = 0, and stops falling at SEA_FLOOR.
    const double ground = std::clamp(-(s + 0.3) * SHORE_SLOPE, SEA_FLOOR, 0.0);
    // For noise from -1 to 1 this takes 0 to 0.45 off the rock field, so the cliff line wavers
    // back into the rock and not out over the sand.
    const double r = BeachLayout::rock(b, uv.x, uv.y) - (_rock_noise.get(gx, gz) * 0.5 + 0.5) * 0.45;
    if (!(r > 0.0)) return ground;
    double top = CLIFF_HEIGHT + _top_noise.get(gx, gz) * 2.5;
    // Swapping the coordinates reads another part of the same noise, so the point's relief does
    // not copy the cliff top's.
    const double point = POINT_HEIGHT + _top_noise.get(gz, gx) * 0.4;
    const double length = _length();
    // Over the last TAPER cells the cliff top blends into the lower or higher point height; at the
    // full length only the point height is left.
    top = top + (point - top) * smoothstep(length - TAPER, length, uv.x);
    return TerrainGrid::rise(r, top, CLIFF_RUN, ground, 0.04, _rock_noise.get(gz * 0.5, gx * 0.5));
}

double BeachView::wetness_at(double gx, double gz) const {
    if (!_beach) return 0.0;
    const glm::dvec2 uv = BeachLayout::to_uv(*_beach, {gx, gz});
    // Fully wet from the shoreline outwards, fading inland: sea = -0.8 gives 0.5, and sea = -1.6
    // or less gives 0.
    return std::clamp(1.0 + BeachLayout::sea(*_beach, uv.x, uv.y) / 1.6, 0.0, 1.0);
}

// to_uv undoes its own swap, so it serves here as the way back from beach to ground coordinates.
// _beach must be set, as it is read unchecked.
glm::vec3 BeachView::_world(double u, double v, double y) const {
    const glm::dvec2 p = BeachLayout::to_uv(*_beach, {u, v});
    return v3(p.x * T, y, p.y * T);
}

// ---- The build ----

void BeachView::_build() {
    for (const Feature& f : _map->features) {
        if (f.kind != FeatureKind::BEACH) continue;
        // With several, the last one counts.
        if (const auto* shape = f.get<BeachLayout::Shape>()) _beach = *shape;
    }
    // Without a shape the build stops here, before the placement steps, which read _beach
    // unchecked.
    if (!_beach) {
        _build_plain();
        return;
    }
    // Every step below shares this one generator, so a draw added, removed or moved in one step
    // changes what the later ones receive.
    MapRng& rng = _map->rng;
    _rock_noise = engine::FractalNoise(rng.next_u32(), 0.35);
    _top_noise = engine::FractalNoise(rng.next_u32(), 0.08);
    // Must come before _scatter_sand, which hands the pebble material to its instances.
    _make_materials();
    _sample_heights(MARGIN);

    auto ground = _shader_material(GROUND_SHADER, {{"sand_light", param(_color(PaletteKey::SAND_LIGHT))},
                                                   {"sand_dark", param(_color(PaletteKey::SAND_DARK))},
                                                   {"sand_wet", param(_color(PaletteKey::SAND_WET))},
                                                   {"rock_light", param(_color(PaletteKey::ROCK_LIGHT))},
                                                   {"rock_dark", param(_color(PaletteKey::ROCK_DARK))},
                                                   {"grass", param(_color(PaletteKey::GRASS))},
                                                   {"top_height", static_cast<float>(CLIFF_HEIGHT * 0.5)}});
    _build_ground(ground, [this](glm::ivec2 g) {
        // Ground vertices count SUB to a cell, so the division gives the cell units that
        // wetness_at expects.
        return wetness_at(static_cast<double>(g.x) / SUB, static_cast<double>(g.y) / SUB);
    });
    auto water = _shader_material(WATER_SHADER, {{"shallow", param(_color(PaletteKey::WATER_SHALLOW))},
                                                 {"deep", param(_color(PaletteKey::WATER_DEEP))},
                                                 {"foam", param(_color(PaletteKey::FOAM))}});
    _build_water(water, WATER_Y, WATER_Y, DEEP);

    // The placements look up ground heights, so they follow the sampling above.
    _place_boulders();
    _place_cliff_foot();
    _place_sea_rocks();
    _scatter_sand();
    _dress_cliff_top();
    _place_palms();
}

void BeachView::_make_materials() {
    _props.make_rock_material(_color(PaletteKey::BOULDER));
    // A copy, so that giving the pebbles their own colour leaves the boulders' material as it was.
    // The rock material has to be made first.
    _pebble_material =
        std::static_pointer_cast<engine::StandardMaterial>(_props.rock_material()->duplicate());
    _pebble_material->albedo_color = _color(PaletteKey::PEBBLE);
}

void BeachView::_build_plain() {
    engine::log::warn("beach view: the map has no \"beach\" feature; plain sand stands in");
    // The empty last argument stands where a height function would go: with no shape there is
    // nothing to compute heights from.
    _grid.sample(_map->cols(), _map->rows(), MARGIN, {});
    auto ground = _shader_material(GROUND_SHADER, {{"sand_light", param(_color(PaletteKey::SAND_LIGHT))},
                                                   {"sand_dark", param(_color(PaletteKey::SAND_DARK))},
                                                   {"sand_wet", param(_color(PaletteKey::SAND_WET))},
                                                   {"rock_light", param(_color(PaletteKey::ROCK_LIGHT))},
                                                   {"rock_dark", param(_color(PaletteKey::ROCK_DARK))},
                                                   {"grass", param(_color(PaletteKey::GRASS))},
                                                   {"top_height", static_cast<float>(CLIFF_HEIGHT * 0.5)}});
    // No sea, so the whole ground is dry.
    _build_ground(ground, [](glm::ivec2) { return 0.0; });
}

// ---- Rocks ----

void BeachView::_place_boulders() {
    MapRng& rng = _map->rng;
    for (const Cell& cell : _map->clutter) {
        const glm::vec3 at = DungeonMap::tile_center(cell);
        const auto big = static_cast<float>(rng.randf_range(8.0, 9.5));
        // Set slightly below the tile's level, so its underside does not show on the sand.
        _rock(at + glm::vec3(0.0f, -0.15f, 0.0f), big);
        const double a = rng.randf() * TAU;
        // A unit vector on the ground plane, so the small rock's centre stands one world unit from
        // the big one's: a = 0 gives (0, 0, -1).
        const glm::vec3 side = v3(-std::sin(a), 0.0, -std::cos(a));
        const auto small = static_cast<float>(rng.randf_range(3.5, 5.0));
        _rock(at + side + glm::vec3(0.0f, -0.1f, 0.0f), small);
    }
}

void BeachView::_place_cliff_foot() {
    MapRng& rng = _map->rng;
    for (int z = 0; z < _map->rows(); ++z) {
        for (int x = 0; x < _map->cols(); ++x) {
            if (!_map->is_wall(x, z)) continue;
            const glm::dvec2 uv = BeachLayout::to_uv(*_beach, {x + 0.5, z + 0.5});
            // Wall cells in the sea, or with their centre less than half a cell from it, get no
            // rock.
            if (BeachLayout::sea(*_beach, uv.x, uv.y) > -0.5) continue;
            // Lets through roughly 35 % of the remaining wall cells.
            if (rng.randf() > 0.35) continue;
            const double dx = rng.randf_range(-0.6, 0.6);
            const double dz = rng.randf_range(-0.6, 0.6);
            glm::vec3 spot = DungeonMap::tile_center(x, z) + v3(dx, 0.0, dz);
            // Read after the random shift, so the rock follows the ground where it really stands,
            // sunk by 0.2.
            spot.y = _ground_y(spot) - 0.2f;
            const auto size = static_cast<float>(rng.randf_range(3.0, 7.0));
            _rock(spot, size);
        }
    }
}

void BeachView::_place_sea_rocks() {
    MapRng& rng = _map->rng;
    const double length = _length();
    // About one rock for every 16 cells of beach: a length of 100 gives 6, and one below 8 gives
    // none.
    const auto count = static_cast<int>(std::round(length / 16.0));
    for (int i = 0; i < count; ++i) {
        const double u = rng.randf_range(0.0, length);
        // The front edge at u plus 4 to 12 cells puts the rock out to sea, following the bends of
        // the beach.
        const double v = BeachLayout::middle(*_beach, u) + BeachLayout::half_width(*_beach, u) +
                         rng.randf_range(4.0, 12.0);
        glm::vec3 at = _world(u, v);
        at.y = _ground_y(at);
        const auto size = static_cast<float>(rng.randf_range(12.0, 22.0));
        _rock(at, size);
        if (rng.randf() < 0.6) {
            const double dx = rng.randf_range(-2.0, 2.0);
            const double dz = rng.randf_range(-2.0, 2.0);
            const auto second = static_cast<float>(rng.randf_range(5.0, 9.0));
            // The companion keeps the first rock's height; the ground under its own spot is not
            // looked up.
            _rock(at + v3(dx, 0.0, dz), second);
        }
    }
}

// ---- Sand and cliff-top scatter ----

void BeachView::_scatter_sand() {
    MapRng& rng = _map->rng;
    scatter::Lists pebbles;
    std::vector<engine::Transform3D> driftwood;
    for (int z = 0; z < _map->rows(); ++z) {
        for (int x = 0; x < _map->cols(); ++x) {
            if (!_map->is_floor(x, z)) continue;
            if (rng.randf() < 0.12) {
                const auto model = static_cast<int>(rng.randi_range(0, 1));
                const glm::vec3 spot = scatter::spot(rng, x, z, -0.02f);
                const double s = rng.randf_range(1.0, 2.2);
                // The model is part of the chunk key, so each list holds a single model and can be
                // drawn with one mesh.
                _add(pebbles, TerrainGrid::cell_chunk(x, z, model), scatter::transform(rng, spot, s));
            }
            // A separate draw from the pebble's, so one cell may hold both a pebble and a log.
            if (rng.randf() < 0.025) {
                const double length = rng.randf_range(1.2, 2.6);
                driftwood.push_back(scatter::lying_log(rng, v3((x + 0.5) * T, 0.1, (z + 0.5) * T), length));
            }
        }
    }
    // The key's model is the index drawn above, which leads back to the mesh name.
    _instance_lists(
        pebbles, [this](const ChunkKey& key) { return _mesh(PEBBLES()[static_cast<size_t>(key.model)]); },
        _pebble_material);
    if (!driftwood.empty()) {
        _multimesh(_cylinder(0.11f, 0.14f, 1.0f, 7), plain(_color(PaletteKey::DRIFTWOOD), 0.95f), driftwood,
                   true);
    }
}

void BeachView::_dress_cliff_top() {
    MapRng& rng = _map->rng;
    for (const Cover& row : TOP_COVER()) {
        scatter::Lists lists;
        // Runs MARGIN cells past the map on every side, because the ground was sampled that far
        // and its cliffs need cover too.
        for (int z = -MARGIN; z < _map->rows() + MARGIN; ++z) {
            for (int x = -MARGIN; x < _map->cols() + MARGIN; ++x) {
                if (!scatter::one_chance(rng, row.density)) continue;
                glm::vec3 spot = scatter::spot(rng, x, z, 0.0f);
                const glm::ivec2 g = _vertex_at(spot);
                const float height = _h(g);
                // Keeps plants off the sand and off steep faces: a level vertex has a normal with
                // y = 1, and y shrinks as the slope grows.
                if (height < LIP || _normal(g).y < STEEP) continue;
                spot.y = height - 0.05f;
                const double s = rng.randf_range(row.scale_lo, row.scale_hi);
                _add(lists, TerrainGrid::cell_chunk(x, z), scatter::transform(rng, spot, s));
            }
        }
        engine::MeshPtr mesh = _mesh(row.model);
        _instance_lists(
            lists, [&](const ChunkKey&) { return mesh; }, nullptr);
    }
}

// ---- Palms ----

void BeachView::_place_palms() {
    MapRng& rng = _map->rng;
    _trunk_material = plain(_color(PaletteKey::PALM_TRUNK), 0.9f);
    _leaf_material = plain(_color(PaletteKey::PALM_LEAF), 0.8f);
    // Fronds are single sheets without thickness, so they must be drawn from below as well as from
    // above.
    _leaf_material->cull_disabled = true;
    const double length = _length();
    double u = rng.randf_range(2.0, 8.0);
    // Runs 4 cells past the beach's end. Each pass adds at least 5 to u, even when no palm is
    // placed, so the loop ends.
    while (u < length + 4.0) {
        const double back = BeachLayout::middle(*_beach, u) - BeachLayout::half_width(*_beach, u);
        // Smaller v lies behind the beach, so this is 1.8 to 4 cells back from the sand's rear
        // edge, on the cliff side.
        const double v = back - rng.randf_range(1.8, 4.0);
        glm::vec3 at = _world(u, v);
        const float height = _h(_vertex_at(at));
        // Where the cliff has not risen to LIP the palm is skipped, not moved.
        if (height >= LIP) {
            at.y = height - 0.1f;
            _palm(at);
        }
        u += rng.randf_range(5.0, 12.0);
    }
}

namespace {

// The frame of a trunk segment running along unit `a`: its own y along a, its x along
// side × a, where side is a × +x (a × -z when a lies close to the x axis).
glm::mat3 segment_frame(const glm::vec3& a) {
    // The cross product of nearly parallel vectors is close to zero and gives no steady direction,
    // hence the second helper.
    const glm::vec3 helper =
        std::abs(a.x) >= 0.9f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 side = engine::safe_normalize(glm::cross(a, helper));
    const glm::vec3 x = engine::safe_normalize(glm::cross(side, a));
    // A zero x means that no direction could be found; the identity keeps the segment upright
    // instead of collapsing it.
    if (x == glm::vec3(0.0f)) return glm::mat3(1.0f);
    const glm::vec3 z = glm::cross(x, a);
    // For an upright segment, a = (0, 1, 0), side is (0, 0, -1), x is (1, 0, 0) and z is (0, 0,
    // 1): the identity, with no twist.
    return {x, a, z};
}

// Twice the area of a triangle is below this: it shows nothing and has no normal to give.
constexpr float DEGENERATE = 1e-6f;

}  // namespace

// Builds the trunk from the foot up, then hangs one crown mesh on its top. Both are laid out
// relative to the palm node, whose origin is the foot.
engine::Node3D* BeachView::_palm(const glm::vec3& at) {
    MapRng& rng = _map->rng;
    const double height = rng.randf_range(5.0, 7.5);
    const double a = rng.randf() * TAU;
    const glm::vec3 lean_dir = v3(-std::sin(a), 0.0, -std::cos(a));
    const double lean = rng.randf_range(0.6, 2.2);

    auto* palm = emplace_child<engine::Node3D>("Palm");
    palm->set_position(at);

    constexpr int SEGMENTS = 7;
    engine::MeshPtr segment = _cylinder(0.2f, 0.27f, static_cast<float>(height / SEGMENTS + 0.08), 8);
    glm::vec3 prev(0.0f);
    for (int i = 0; i < SEGMENTS; ++i) {
        const double t = static_cast<double>(i + 1) / SEGMENTS;
        // The lean grows with the square of the height, so the trunk leaves the ground almost
        // upright and bends more towards the top, where it is off by the full lean.
        const glm::vec3 p = v3(0.0, height * t, 0.0) + lean_dir * static_cast<float>(lean * t * t);
        const glm::vec3 dir = engine::safe_normalize(p - prev);
        const glm::mat3 frame = dir == glm::vec3(0.0f) ? glm::mat3(1.0f) : segment_frame(dir);
        engine::MeshInstance3D* part = _part(palm, segment, _trunk_material, (prev + p) * 0.5f);
        part->set_transform({frame * static_cast<float>(1.0 - 0.25 * t), (prev + p) * 0.5f});
        prev = p;
    }

    // The last trunk point is the top; every frond starts there.
    const glm::vec3 r = prev;
    const auto fronds = static_cast<int>(rng.randi_range(7, 9));
    engine::MeshBuilder leaves;
    for (int i = 0; i < fronds; ++i) {
        // Each frond strays at most 0.2 of the even spacing, so neighbours stay at least 0.6 of it
        // apart and their order holds.
        const double angle = TAU * (i + rng.randf_range(-0.2, 0.2)) / fronds;
        const double frond = rng.randf_range(2.6, 3.4);
        const glm::vec3 out = v3(std::cos(angle), 0.0, std::sin(angle));
        const glm::vec3 across = glm::cross(out, UP);
        glm::vec3 prev_left = r, prev_right = r;
        for (int k = 1; k <= 6; ++k) {
            const double t = k / 6.0;
            const glm::vec3 spine =
                r + out * static_cast<float>(frond * t) + UP * static_cast<float>(0.9 * t - 2.0 * t * t);
            // Half the frond's width: 0 at the base, 0.55 midway and 0 at the tip. The first step
            // therefore loses its second triangle and the last step its first, leaving 10 of 12.
            const auto width = static_cast<float>(0.55 * std::sin(std::numbers::pi * t));
            const glm::vec3 left = spine + across * width - UP * (0.3f * width);
            const glm::vec3 right = spine - across * width - UP * (0.3f * width);
            for (const auto& tri : {std::array<glm::vec3, 3>{prev_left, left, right},
                                    std::array<glm::vec3, 3>{prev_left, right, prev_right}}) {
                // The pointed base and the closed tip give slivers: they are left out.
                if (glm::length(glm::cross(tri[1] - tri[0], tri[2] - tri[0])) < DEGENERATE) continue;
                const uint32_t i0 = leaves.add_vertex(tri[0]);
                const uint32_t i1 = leaves.add_vertex(tri[1]);
                const uint32_t i2 = leaves.add_vertex(tri[2]);
                leaves.add_triangle(i0, i1, i2);
            }
            prev_left = left;
            prev_right = right;
        }
    }
    if (!leaves.empty()) {
        // Must run before to_surface, because the loop below corrects the normals in the surface
        // that it returns.
        leaves.generate_smooth_normals();
        engine::MeshSurface surface = leaves.to_surface();
        // Where the fronds' faces cancel at a shared corner the sum has no direction.
        for (glm::vec3& n : surface.normals) {
            // Written as a negated comparison so that a normal that is not a number is replaced
            // too.
            if (!(glm::length(n) > 0.5f)) n = UP;
        }
        auto mesh = engine::Mesh::create();
        mesh->add_surface(std::move(surface));
        auto* crown = palm->emplace_child<engine::MeshInstance3D>("Crown", mesh, _leaf_material);
        (void)crown;
    }
    return palm;
}

}  // namespace game
