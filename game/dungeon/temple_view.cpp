// Sections: features and cell tests; materials; paving and walls; faces and urns; the feature
// builders.
#include "game/dungeon/temple_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/primitives.h"

namespace game {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

// The builders lay things out in double and narrow to float only here, where a vector goes to the
// engine.
glm::vec3 v3(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

engine::Transform3D at(double x, double y, double z) {
    return engine::Transform3D::from_translation(v3(x, y, z));
}

// Division toward minus infinity, so the margin's cells -10 to -1 fall in chunks -2 and -1.
int floor_div(int v, int d) {
    // Plain `/` rounds toward zero, which would put cells on both sides of 0 into the same chunk.
    // With d = 8, v = -1 gives -((1 + 7) / 8) = -1 and v = -10 gives -((10 + 7) / 8) = -2. Needs d
    // > 0.
    return v >= 0 ? v / d : -((-v + d - 1) / d);
}

}  // namespace

const StoneParams& TempleView::DEFAULT_COURT() {
    // A function-local static is built on the first call and lives until the program ends, so
    // callers may keep the reference.
    static const StoneParams p{{StoneParam::STONE_LIGHT, rgb(0.5, 0.45, 0.36)},
                               {StoneParam::STONE_DARK, rgb(0.36, 0.32, 0.26)},
                               {StoneParam::GROUT, rgb(0.16, 0.14, 0.1)},
                               {StoneParam::GRIME, rgb(0.17, 0.19, 0.1)},
                               {StoneParam::STONE_SIZE, 1.7},
                               {StoneParam::PUDDLES, 0.0}};
    return p;
}

const StoneParams& TempleView::DEFAULT_GROUND() {
    static const StoneParams p{{StoneParam::STONE_LIGHT, rgb(0.3, 0.26, 0.19)},
                               {StoneParam::STONE_DARK, rgb(0.25, 0.22, 0.16)},
                               {StoneParam::GROUT, rgb(0.22, 0.19, 0.14)},
                               {StoneParam::GRIME, rgb(0.13, 0.15, 0.08)},
                               {StoneParam::STONE_SIZE, 3.2},
                               {StoneParam::GROUT_WIDTH, 0.01},
                               {StoneParam::PUDDLES, 0.0}};
    return p;
}

// ---- Features and cell tests ----

void TempleView::_build() {
    // Has to come before the base build: `_is_block`, `_is_column` and `_height` read the sets and
    // the rect filled here. Were they still empty, the building's walls would come out low and
    // prop cells would lose their paving.
    _read_features();
    DungeonView::_build();
    // The builders use the materials and shapes made during the base build, so this loop follows
    // it. Several also draw from `_map->rng`, so the order of the features decides which numbers
    // each one gets.
    for (const Feature& f : _map->features) {
        switch (f.kind) {
            case FeatureKind::DOOR:
                _build_lintel(*f.get<DoorFeature>());
                break;
            case FeatureKind::POOL:
            case FeatureKind::ALTAR: {
                // A rect without cells is rejected here, and it has reserved nothing either: the
                // loops of `_read_features` run zero times over it.
                const std::optional<CellRect>& rect = f.get<RectFeature>()->rect;
                if (!rect || rect->width <= 0 || rect->depth <= 0) {
                    _warn_feature(f.name, "lacks a rect with cells in it");
                } else if (f.kind == FeatureKind::POOL) {
                    _build_pool(*rect);
                } else {
                    _build_altar(*rect);
                }
                break;
            }
            case FeatureKind::IDOL:
            case FeatureKind::STATUE: {
                const PropFeature& p = *f.get<PropFeature>();
                // The side becomes the normal of the wall frame, so it must be a real direction.
                // When only the side is bad, the cell is already in `_props`: it stays paved and
                // is no block, but nothing stands on it.
                if (!p.cell || !p.side || !is_unit_step(*p.side)) {
                    _warn_feature(f.name, "lacks its cell or a side that is a unit step");
                } else if (f.kind == FeatureKind::IDOL) {
                    _build_idol(*p.cell, *p.side);
                } else {
                    _build_statue(*p.cell, *p.side);
                }
                break;
            }
            case FeatureKind::BRAZIER:
            case FeatureKind::RUIN: {
                const PropFeature& p = *f.get<PropFeature>();
                if (!p.cell) {
                    _warn_feature(f.name, "lacks its cell");
                } else if (f.kind == FeatureKind::BRAZIER) {
                    _build_brazier(DungeonMap::tile_center(*p.cell));
                } else {
                    _build_ruin(DungeonMap::tile_center(*p.cell));
                }
                break;
            }
            // TEMPLE and ROAD have nothing to build; they take effect through the cell tests.
            default:
                break;
        }
    }
}

void TempleView::_read_features() {
    // Half-open on both axes: x = 4 with width 3 reserves columns 4, 5 and 6. Overlapping props
    // are harmless because the set keeps a cell once.
    auto add_rect = [this](const CellRect& r) {
        for (int z = r.z; z < r.z + r.depth; ++z) {
            for (int x = r.x; x < r.x + r.width; ++x) _props.insert({x, z});
        }
    };
    // Features with absent parts are passed over silently here; the warnings come from the loop in
    // `_build`, so each is reported once.
    for (const Feature& f : _map->features) {
        switch (f.kind) {
            case FeatureKind::TEMPLE:
                // With several, the last one counts.
                if (const auto& rect = f.get<RectFeature>()->rect) {
                    _temple = *rect;
                    _has_temple = true;
                }
                break;
            case FeatureKind::ROAD:
                for (const Cell& c : f.get<RoadFeature>()->cells) _road.insert({c.x, c.z});
                break;
            case FeatureKind::POOL:
            case FeatureKind::ALTAR:
                if (const auto& rect = f.get<RectFeature>()->rect) add_rect(*rect);
                break;
            case FeatureKind::IDOL:
            case FeatureKind::STATUE:
            case FeatureKind::BRAZIER:
            case FeatureKind::RUIN:
                if (const auto& cell = f.get<PropFeature>()->cell) _props.insert({cell->x, cell->z});
                break;
            default:
                break;
        }
    }
}

bool TempleView::_in_temple(int x, int z) const {
    // The far edges are exclusive, matching the loops that reserve prop cells. Without a temple
    // feature no cell is inside, whatever `_temple` holds.
    return _has_temple && x >= _temple.x && z >= _temple.z && x < _temple.x + _temple.width &&
           z < _temple.z + _temple.depth;
}

double TempleView::_height(int x, int z) const {
    // Does not check that the cell is a block: any cell outside the building gives LOW_WALL.
    // Callers test `_is_block` first.
    return _in_temple(x, z) ? WALL_HEIGHT : LOW_WALL;
}

bool TempleView::_is_block(int x, int z) const {
    // Walkable, prop and pillar cells are ruled out first, so a prop keeps its cell free even
    // where the map has a wall.
    if (_map->is_open(x, z) || is_prop(x, z) || _map->is_pillar(x, z)) return false;
    // Inside the building every remaining cell is solid, whether or not the map calls it a wall.
    // Outside, only the map's own wall cells are; the rest becomes ground.
    return _in_temple(x, z) || _map->is_wall(x, z);
}

bool TempleView::_is_column(int x, int z) const {
    // A prop on a pillar cell replaces the column, which would otherwise stand inside the prop.
    // The cell is still paved, since `_build_chunks` accepts props as well as pillars.
    return _map->is_pillar(x, z) && !is_prop(x, z);
}

// ---- Materials ----

void TempleView::_make_materials() {
    DungeonView::_make_materials();
    // Starts from the full defaults and overwrites by parameter name, so a palette entry that sets
    // only the stone size keeps the default colours. A null entry leaves the defaults as they are;
    // court and avenue then get the same parameters.
    auto paving = [this](const StoneParams& base, PaletteKey key) {
        std::map<std::string, engine::ParamValue> params = _program_params(base);
        if (const StoneParams* own = _theme->params(key)) {
            for (auto& [name, value] : _program_params(*own)) params[name] = value;
        }
        return _shader_material(FLOOR_SHADER, params);
    };
    _court_material = paving(DEFAULT_COURT(), PaletteKey::COURT);
    _avenue_material = paving(DEFAULT_COURT(), PaletteKey::AVENUE);
    _ground_material = paving(DEFAULT_GROUND(), PaletteKey::GROUND);

    _gold_material = engine::StandardMaterial::create(_color(PaletteKey::TRIM));
    _gold_material->metallic = 0.75f;
    _gold_material->roughness = 0.35f;
    _water_material = engine::StandardMaterial::create(_theme->color(PaletteKey::WATER, DEFAULT_WATER));
    _water_material->metallic = 0.2f;
    _water_material->roughness = 0.04f;
    _water_material->specular = 0.8f;
    // The base colour is black so that the look comes from the emission. `_build_idol` reads that
    // emission again for its light, which keeps the eyes and their glow the same colour.
    _glow_material = engine::StandardMaterial::create(engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    _glow_material->emission = _theme->color(PaletteKey::IDOL_GLOW, DEFAULT_IDOL_GLOW);
    _glow_material->emission_energy = 4.0f;
    _urn_material = engine::StandardMaterial::create(_theme->color(PaletteKey::URN, DEFAULT_URN));
    _urn_material->roughness = 0.9f;
    // Altar runners take the first banner colour. `front()` requires `_colors` to return at least
    // one.
    _cloth_material = engine::StandardMaterial::create(_colors(PaletteKey::BANNERS).front());
    _cloth_material->roughness = 0.95f;
}

// ---- Paving and walls ----

void TempleView::_ground_cell(engine::MeshBuilder& builder, int x, int z) const {
    // One white per corner of the quad, allocated once and shared by every ground cell.
    static const std::vector<engine::Color> white(4, engine::Color::white());
    _quad(builder,
          {v3(x * T, 0, z * T), v3((x + 1) * T, 0, z * T), v3((x + 1) * T, 0, (z + 1) * T),
           v3(x * T, 0, (z + 1) * T)},
          UP, white);
}

void TempleView::_block_cell(engine::MeshBuilder& builder, int x, int z) const {
    const double h = _height(x, z);
    _quad(builder,
          {v3(x * T, h, z * T), v3((x + 1) * T, h, z * T), v3((x + 1) * T, h, (z + 1) * T),
           v3(x * T, h, (z + 1) * T)},
          UP);
    // Draws only the part of each side that shows above the neighbour. A full-height block beside
    // a low wall gets a face from 1.1 up to WALL_HEIGHT; the low wall's own pass finds bottom >= h
    // and adds nothing, so the step is drawn once. Equal heights give no face.
    for (const Cell& d : DIRS) {
        const int nx = x + d.x;
        const int nz = z + d.z;
        const bool block = _is_block(nx, nz);
        const double bottom = block ? _height(nx, nz) : 0.0;
        if (bottom >= h) continue;
        // Every face that reaches the ground has a plinth, toward ground cells too.
        _side_face(builder, x, z, d, bottom, h, !block);
    }
}

void TempleView::_build_chunks() {
    using Key = std::pair<int, int>;
    enum Kind { WALL, FLOOR, COURT, AVENUE, GROUND, KINDS };
    // Each kind has its own chunk map because each is committed with its own material. `order`
    // records chunks as the scan first meets them, and the commits below follow that order instead
    // of the sorted order of the keys.
    std::map<Key, engine::MeshBuilder> tools[KINDS];
    std::vector<Key> order[KINDS];
    auto builder = [&](Kind kind, const Key& key) -> engine::MeshBuilder& {
        // Has to be tested before `_tool` is asked for the builder, as the key must be recorded
        // only on its first use.
        if (!tools[kind].count(key)) order[kind].push_back(key);
        return _tool(tools[kind], key);
    };
    std::vector<engine::Transform3D> boulders;
    MapRng& rng = _map->rng;
    // The scan order is also the order of the random draws. Only ground cells draw, so a change in
    // which cells count as ground shifts the boulders after it and whatever later takes numbers
    // from the same `rng`.
    for (int z = -MARGIN; z < _map->rows() + MARGIN; ++z) {
        for (int x = -MARGIN; x < _map->cols() + MARGIN; ++x) {
            const Key key{floor_div(x, CHUNK), floor_div(z, CHUNK)};
            if (_is_block(x, z)) {
                // The three branches leave no gap: the second repeats the exclusions of
                // `_is_block`, so what reaches the last one is neither walkable, a prop nor a
                // pillar, lies outside the building and is no wall of the map.
                _block_cell(builder(WALL, key), x, z);
            } else if (_map->is_open(x, z) || is_prop(x, z) || _map->is_pillar(x, z)) {
                // The building wins over the road, so an avenue that runs through the door turns
                // into floor paving at the threshold.
                const Kind kind = _in_temple(x, z) ? FLOOR : is_road(x, z) ? AVENUE : COURT;
                _floor_cell(builder(kind, key), x, z);
            } else {
                _ground_cell(builder(GROUND, key), x, z);
                if (rng.randf() < GROUND_ROCKS) {
                    // Each draw is its own statement because C++ leaves the evaluation order of
                    // function arguments open; drawn inside the call, the same seed could give
                    // different boulders on another compiler.
                    const double ox = rng.randf_range(-0.9, 0.9);
                    const double oz = rng.randf_range(-0.9, 0.9);
                    const double scale = rng.randf_range(0.8, 2.2);
                    boulders.push_back(_rock_transform(DungeonMap::tile_center(x, z) + v3(ox, 0, oz), scale));
                }
            }
        }
    }
    // Only the walls cast shadows; the other four kinds are flat paving at ground level. The array
    // holds references to the material members, so it needs them to be made already.
    const struct {
        Kind kind;
        const engine::ShaderMaterialPtr& material;
        const char* label;
        bool shadows;
    } commits[] = {{WALL, _wall_material, "Wall", true},
                   {FLOOR, _floor_material, "Floor", false},
                   {COURT, _court_material, "Court", false},
                   {AVENUE, _avenue_material, "Avenue", false},
                   {GROUND, _ground_material, "Ground", false}};
    for (const auto& c : commits) {
        // `order` and the map are filled together by `builder`, so `at` finds each key. A kind
        // that no cell used has an empty list and commits nothing.
        for (const Key& key : order[c.kind])
            _commit(tools[c.kind].at(key), c.material, c.label)->set_cast_shadow(c.shadows);
    }
    if (auto* node = _multimesh(_rock_mesh(), _rubble_material, boulders, false)) node->set_name("Boulders");
}

// ---- Faces and urns ----

std::vector<WallFace> TempleView::_camera_facing_walls() const {
    std::vector<WallFace> faces;
    for (int z = 0; z < _map->rows(); ++z) {
        for (int x = 0; x < _map->cols(); ++x) {
            // Looks only at the neighbours on the low-x and low-z sides, and only at blocks of the
            // building, which keeps low outer walls out of the list. A floor cell in such a corner
            // yields two faces.
            if (!_map->is_floor(x, z)) continue;
            // The point is the middle of the shared edge at ground level and the normal leads from
            // wall to floor. Floor cell (3, 5) with a block at (2, 5) gives (3·T, 0, 5.5·T) and
            // +x.
            if (_is_block(x - 1, z) && _in_temple(x - 1, z))
                faces.push_back({v3(x * T, 0, (z + 0.5) * T), {1.0f, 0.0f, 0.0f}});
            if (_is_block(x, z - 1) && _in_temple(x, z - 1))
                faces.push_back({v3((x + 0.5) * T, 0, z * T), {0.0f, 0.0f, 1.0f}});
        }
    }
    return faces;
}

void TempleView::_place_clutter() {
    // The three meshes are made before the loop because `_urn` adds them to the batches, and all
    // urns share them.
    _urn_body = engine::primitives::sphere(0.4f, 0.9f, 12, 6);
    _urn_neck = _cylinder(0.17f, 0.13f, 0.25f);
    _urn_lip = _cylinder(0.22f, 0.2f, 0.06f);
    MapRng& rng = _map->rng;
    for (const Cell& cell : _map->clutter) {
        const glm::vec3 c = DungeonMap::tile_center(cell);
        const int64_t count = rng.randi_range(1, 3);
        for (int64_t i = 0; i < count; ++i) {
            // The first urn of a cell is full size and draws no scale.
            const double scale = i == 0 ? 1.0 : rng.randf_range(0.55, 0.8);
            const double x = rng.randf_range(-0.6, 0.6);
            const double z = rng.randf_range(-0.6, 0.6);
            _urn(c + v3(x, 0, z), scale);
        }
    }
    // The parts are only collected in the loop; they enter the scene here, so this has to follow
    // the last `_urn`.
    _urns.commit(*this, true, "Urns");
}

void TempleView::_urn(const glm::vec3& pos, double scale) {
    // The scale applies in the urn's own frame, so the part offsets shrink with it and the urn
    // stays on `pos`. At scale 0.55 the neck sits at 0.95 · 0.55 = 0.5225.
    const engine::Transform3D node =
        engine::Transform3D::from_translation(pos).scaled_local(glm::vec3(static_cast<float>(scale)));
    _urns.add(_urn_body, _urn_material, node * at(0, 0.45, 0));
    _urns.add(_urn_neck, _urn_material, node * at(0, 0.95, 0));
    _urns.add(_urn_lip, _urn_material, node * at(0, 1.08, 0));
}

// ---- The feature builders ----

void TempleView::_build_lintel(const DoorFeature& door) {
    if (!door.rect || !door.side || !is_unit_step(*door.side) || door.rect->width <= 0 ||
        door.rect->depth <= 0) {
        _warn_feature("door", "lacks a rect with cells in it or a side that is a unit step");
        return;
    }
    const CellRect& r = *door.rect;
    const Cell s = *door.side;
    // The absolute values make opposite sides give the same axes. For side (0, 1), `across` is +x
    // and `along` is +z.
    const glm::dvec3 across(std::abs(s.z), 0.0, std::abs(s.x));
    const glm::dvec3 along(std::abs(s.x), 0.0, std::abs(s.z));
    const glm::dvec3 centre((r.x + r.width / 2.0) * T, WALL_HEIGHT - LINTEL / 2.0, (r.z + r.depth / 2.0) * T);
    // Picks the rect's extent on each axis: with side (0, 1) and a rect 2 wide and 1 deep, the
    // span is 2·T and the depth is T.
    const double span = (across.x > 0 ? r.width : r.depth) * T;
    const double depth = (along.x > 0 ? r.width : r.depth) * T;
    const glm::dvec3 up(0.0, 1.0, 0.0);
    // A beam a little wider and deeper than the opening, its top level with the wall tops; cut
    // away near the player like the walls.
    auto* beam = emplace_child<engine::MeshInstance3D>(
        "Lintel", _box(glm::vec3(across * (span + 0.2) + along * (depth + 0.1) + up * LINTEL)),
        _wall_material);
    beam->set_position(glm::vec3(centre));
    // The beam's front lies at depth / 2 + 0.05. The strip is 0.04 thick and centred at + 0.06, so
    // it sinks 0.01 into the beam and stands out 0.03, which avoids coplanar faces. It is put on
    // the door's `side` only.
    const glm::dvec3 face = glm::dvec3(s.x, 0.0, s.z) * (depth / 2.0 + 0.06) + up * 0.05;
    _part(this, _box(glm::vec3(across * span + along * 0.04 + up * 0.1)), _gold_material,
          glm::vec3(centre + face));
}

void TempleView::_build_pool(const CellRect& rect) {
    const glm::dvec3 lo(rect.x * T, 0.0, rect.z * T);
    const double sx = rect.width * T;
    const double sz = rect.depth * T;
    auto* pool = emplace_child<engine::Node3D>("Pool");
    // The node sits at the rect's low corner, so the parts below are placed in 0..sx and 0..sz.
    pool->set_position(glm::vec3(lo));
    // The water ends at 0.14 from each edge, halfway through the 0.28 thick rim, so no gap shows.
    // Its surface is at 0.12 + 0.02 = 0.14, below the rim's top at 0.32.
    _part(pool, _box(v3(sx - 0.28, 0.04, sz - 0.28)), _water_material, v3(sx / 2.0, 0.12, sz / 2.0))
        ->set_cast_shadow(false);
    const engine::MeshPtr long_side = _box(v3(sx, 0.32, 0.28));
    const engine::MeshPtr short_side = _box(v3(0.28, 0.32, sz));
    _part(pool, long_side, _rubble_material, v3(sx / 2.0, 0.16, 0.14));
    _part(pool, long_side, _rubble_material, v3(sx / 2.0, 0.16, sz - 0.14));
    _part(pool, short_side, _rubble_material, v3(0.14, 0.16, sz / 2.0));
    _part(pool, short_side, _rubble_material, v3(sx - 0.14, 0.16, sz / 2.0));
    auto leaf = engine::StandardMaterial::create(engine::Color{0.14f, 0.26f, 0.12f});
    leaf->roughness = 0.8f;
    const engine::MeshPtr pad = _cylinder(0.22f, 0.22f, 0.02f, 10);
    MapRng& rng = _map->rng;
    const int64_t count = rng.randi_range(1, 4);
    for (int64_t i = 0; i < count; ++i) {
        // The margin of 0.5 is the rim's 0.28 plus the pad's radius of 0.22, so an unscaled pad at
        // most touches the rim. Its underside, at 0.15 - 0.01, meets the water surface.
        const double x = rng.randf_range(0.5, sx - 0.5);
        const double z = rng.randf_range(0.5, sz - 0.5);
        const double scale = rng.randf_range(0.7, 1.3);
        _part(pool, pad, leaf, v3(x, 0.15, z))->set_scale(static_cast<float>(scale));
    }
}

void TempleView::_build_altar(const CellRect& rect) {
    const glm::vec3 c = v3((rect.x + rect.width / 2.0) * T, 0, (rect.z + rect.depth / 2.0) * T);
    // Leaves 0.25 free at each end in x and 0.35 in z, so the altar stays inside its reserved
    // cells.
    const double sx = rect.width * T - 0.5;
    const double sz = rect.depth * T - 0.7;
    auto* altar = emplace_child<engine::Node3D>("Altar");
    altar->set_position(c);
    // The parts stack without gaps: the body reaches 0.95, the slab 1.07, and both the runner and
    // the gold bowl start at 1.07.
    _part(altar, _box(v3(sx, 0.95, sz)), _rubble_material, v3(0, 0.475, 0));
    _part(altar, _box(v3(sx + 0.2, 0.12, sz + 0.2)), _rubble_material, v3(0, 1.01, 0));
    // The runner crosses the shorter extent and hangs 0.2 over both edges.
    const double r = 0.6 * std::min(sx, sz);
    // The unequal margins settle a square rect: sx is then 0.2 larger than sz, so the runner
    // crosses z and the candles stand along x.
    const glm::vec3 runner = sx > sz ? v3(r, 0.03, sz + 0.4) : v3(sx + 0.4, 0.03, r);
    _part(altar, _box(runner), _cloth_material, v3(0, 1.085, 0));
    _part(altar, _cylinder(0.32f, 0.18f, 0.18f, 14), _gold_material, v3(0, 1.16, 0));
    // Four candles along the longer extent.
    const glm::dvec3 axis = sx > sz ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 0, 1);
    // The outer candles stand 0.3 in from the ends of the body. The factors below leave the middle
    // free for the bowl.
    const double reach = std::max(sx, sz) / 2.0 - 0.3;
    // One mesh of height 1 serves all four candles, each scaled to its own h. As it scales about
    // its middle, it is raised by h / 2: with h = 0.2 it spans 1.07 to 1.27 and the flame is
    // centred at 1.35.
    const engine::MeshPtr candle = _cylinder(0.04f, 0.045f, 1.0f, 8);
    for (double t : {-1.0, -0.6, 0.6, 1.0}) {
        const glm::dvec3 foot = axis * (reach * t) + glm::dvec3(0, 1.07, 0);
        const double h = _map->rng.randf_range(0.18, 0.34);
        _part(altar, candle, _bone_material, glm::vec3(foot + glm::dvec3(0, h / 2.0, 0)))
            ->set_scale(v3(1, h, 1));
        auto* flame =
            _part(altar, _shapes.flame, _flame_material, glm::vec3(foot + glm::dvec3(0, h + 0.08, 0)));
        flame->set_scale(v3(0.1, 0.18, 1));
        flame->set_cast_shadow(false);
    }
    // The light is a child of the view and not of the altar, so the position includes `c`.
    _add_fire_light(c + v3(0, 1.6, 0), 1.3, 6.0);
}

engine::OmniLight3D* TempleView::_add_fire_light(const glm::vec3& pos, double energy, double reach) {
    auto* light = emplace_child<engine::OmniLight3D>("FireLight");
    light->set_position(pos);
    light->set_color(_color(PaletteKey::TORCH_LIGHT));
    light->set_range(static_cast<float>(reach));
    light->set_attenuation(1.3f);
    // A random phase keeps neighbouring fires from flickering in step. It takes one number from
    // the map's `rng` per light.
    const double phase = _map->rng.randf() * TAU;
    // The energy goes to the flicker and is not set on the light here.
    _add_flicker(light, energy, phase);
    return light;
}

void TempleView::_build_idol(Cell cell, Cell side) {
    const glm::vec3 n(static_cast<float>(side.x), 0.0f, static_cast<float>(side.z));
    auto* idol = emplace_child<engine::Node3D>("Idol");
    // Set back 0.35 from the cell's centre, away from the side it faces. The parts below treat
    // local +z as the front.
    idol->set_transform(_wall_frame(DungeonMap::tile_center(cell) - n * 0.35f, n));
    _part(idol, _box({2.2f, 0.7f, 1.7f}), _rubble_material, v3(0, 0.35, 0));
    _part(idol, _box({1.5f, 0.55f, 0.9f}), _column_material, v3(0, 0.98, 0.35));
    _part(idol, _box({1.25f, 1.5f, 0.85f}), _column_material, v3(0, 1.45, -0.15));
    _part(idol, _box({1.7f, 0.4f, 0.8f}), _column_material, v3(0, 2.25, -0.15));
    _part(idol, _box({0.75f, 0.8f, 0.7f}), _column_material, v3(0, 2.85, -0.1));
    _part(idol, _cylinder(0.32f, 0.45f, 0.45f, 6), _gold_material, v3(0, 3.47, -0.1));
    _part(idol, _box({1.3f, 0.12f, 0.85f}), _gold_material, v3(0, 2.48, -0.12));
    // The head's front face is at z = -0.1 + 0.35 = 0.25, so eyes centred at 0.26 stand out about
    // halfway.
    const engine::MeshPtr eye = engine::primitives::sphere(0.07f, 0.14f, 12, 6);
    _part(idol, eye, _glow_material, v3(-0.17, 2.95, 0.26));
    _part(idol, eye, _glow_material, v3(0.17, 2.95, 0.26));
    // Steady: the idol's light does not flicker.
    auto* light = idol->emplace_child<engine::OmniLight3D>("IdolLight");
    // A child of the idol, so this is in the idol's frame and turns with it, unlike the fire
    // lights.
    light->set_position(v3(0, 2.8, 1.2));
    light->set_color(_glow_material->emission);
    light->set_energy(2.0f);
    light->set_range(7.0f);
    light->set_attenuation(1.0f);
}

bool TempleView::_obelisks() {
    // Drawing on first need means a map without statues takes no number from `rng` for this, and
    // further statues take none.
    if (_obelisk_roll < 0) _obelisk_roll = static_cast<int>(_map->rng.randi_range(0, 1));
    return _obelisk_roll == 1;
}

void TempleView::_build_statue(Cell cell, Cell side) {
    const glm::vec3 n(static_cast<float>(side.x), 0.0f, static_cast<float>(side.z));
    auto* statue = emplace_child<engine::Node3D>("Statue");
    statue->set_transform(_wall_frame(DungeonMap::tile_center(cell), n));
    _part(statue, _box({1.3f, 0.5f, 1.3f}), _rubble_material, v3(0, 0.25, 0));
    if (_obelisks()) {
        // Four-sided cylinders turned an eighth of a turn: a tapering square pillar and its
        // pyramid tip.
        const float eighth = static_cast<float>(std::numbers::pi / 4.0);
        // The pillar spans 0.5 to 3.9, standing on the plinth. The tip's lower radius equals the
        // pillar's upper one, 0.3, and both get the same turn, so their edges line up.
        _part(statue, _cylinder(0.3f, 0.48f, 3.4f, 4), _column_material, v3(0, 2.2, 0), eighth);
        _part(statue, _cylinder(0.0f, 0.3f, 0.45f, 4), _gold_material, v3(0, 4.12, 0), eighth);
        return;
    }
    // The figure stands on the plinth's top at 0.5, as does the iron shaft at its side: 1.85 ±
    // 1.35 spans 0.5 to 3.2, where its gold point begins.
    _part(statue, _box({0.7f, 1.3f, 0.45f}), _column_material, v3(0, 1.15, 0));
    _part(statue, _box({0.95f, 0.3f, 0.5f}), _column_material, v3(0, 1.9, 0));
    _part(statue, _box({0.42f, 0.48f, 0.42f}), _column_material, v3(0, 2.3, 0));
    _part(statue, _cylinder(0.18f, 0.26f, 0.28f, 6), _gold_material, v3(0, 2.66, 0));
    _part(statue, _cylinder(0.04f, 0.04f, 2.7f, 6), _iron_material, v3(0.55, 1.85, 0.15));
    _part(statue, _cylinder(0.0f, 0.08f, 0.3f, 6), _gold_material, v3(0.55, 3.35, 0.15));
}

void TempleView::_build_brazier(const glm::vec3& pos) {
    auto* brazier = emplace_child<engine::Node3D>("Brazier");
    brazier->set_position(pos);
    _part(brazier, _cylinder(0.32f, 0.42f, 0.9f, 8), _rubble_material, v3(0, 0.45, 0));
    _part(brazier, _cylinder(0.55f, 0.28f, 0.32f, 12), _iron_material, v3(0, 1.06, 0));
    auto coals = engine::StandardMaterial::create(engine::Color{0.1f, 0.03f, 0.01f});
    coals->emission = _color(PaletteKey::TORCH_LIGHT);
    coals->emission_energy = 1.5f;
    // The coals end level with the bowl's rim: 1.2 + 0.02 and 1.06 + 0.16 are both 1.22.
    _part(brazier, _cylinder(0.48f, 0.48f, 0.04f, 12), coals, v3(0, 1.2, 0));
    auto* flame = _part(brazier, _shapes.flame, _flame_material, v3(0, 1.8, 0));
    flame->set_scale(v3(0.95, 1.3, 1));
    flame->set_cast_shadow(false);
    const double energy = _map->rng.randf_range(2.8, 3.4);
    // Takes a position in the view's frame, hence `pos +`, while the flame above is placed
    // relative to the brazier.
    _add_fire_light(pos + v3(0, 2.0, 0), energy, 10.0);
}

void TempleView::_build_ruin(const glm::vec3& pos) {
    MapRng& rng = _map->rng;
    auto* ruin = emplace_child<engine::Node3D>("Ruin");
    ruin->set_position(pos);
    // About a quarter of the ruins are a single tumbled block; the others are a broken column on
    // its base.
    if (rng.randf() < 0.25) {
        const double ax = rng.randf_range(-0.15, 0.15);
        const double ay = rng.randf() * TAU;
        const double az = rng.randf_range(-0.15, 0.15);
        // The block is 0.8 high but centred at 0.35, so it sinks 0.05 into the ground, which hides
        // part of the gap the tilt opens under it.
        _part(ruin, _box({1.2f, 0.8f, 0.9f}), _rubble_material, v3(0, 0.35, 0))->set_rotation(v3(ax, ay, az));
        return;
    }
    _part(ruin, _box({1.5f, 0.35f, 1.5f}), _rubble_material, v3(0, 0.175, 0));
    // The stump gets a mesh of its own height instead of a scaled one. Its centre at 0.35 + h / 2
    // puts its foot on the base's top: h = 1 spans 0.35 to 1.35.
    const double h = rng.randf_range(0.5, 2.0);
    const double turn = rng.randf() * TAU;
    _part(ruin, _cylinder(0.6f, 0.66f, static_cast<float>(h), 14), _column_material, v3(0, 0.35 + h / 2.0, 0),
          static_cast<float>(turn));
    // A fallen drum lies beside about 60% of the column stumps, roughly 45% of all ruins.
    if (rng.randf() < 0.6) {
        // One angle sets both where the drum lies, 0.75 from the centre, and how it is turned. The
        // quarter turn about x lays it on its side; with radius 0.5 and its centre at 0.4 it is
        // sunk 0.1 into the ground.
        const double a = rng.randf() * TAU;
        _part(ruin, _cylinder(0.5f, 0.5f, 0.75f, 12), _rubble_material,
              v3(0.75 * std::cos(a), 0.4, 0.75 * std::sin(a)))
            ->set_rotation(v3(std::numbers::pi / 2.0, a, 0));
    }
}

}  // namespace game
