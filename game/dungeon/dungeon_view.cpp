// Sections: palette reads and shared routines; materials; floor and wall chunks; columns;
// wall faces, torches and banners; clutter; debris; dust and the per-frame step.
#include "game/dungeon/dungeon_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/texture.h"
#include "engine/render/primitives.h"
#include "game/dungeon/wood_grain.h"

namespace game {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double HALF_PI = std::numbers::pi / 2.0;
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};
const engine::ParamVec3 NO_FOCUS{0.0f, 1.0e6f, 0.0f};

glm::vec3 v3(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

engine::Transform3D at(double x, double y, double z) {
    return engine::Transform3D::from_translation(v3(x, y, z));
}

engine::Transform3D scaled(const engine::Transform3D& t, double sx, double sy, double sz) {
    return t.scaled_local(v3(sx, sy, sz));
}

// A quarter turn about x, exact (no rounding of cos(pi / 2)): +y to +z, +z to -y.
engine::Transform3D quarter_turn_x() {
    return {glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, -1, 0)), glm::vec3(0.0f)};
}

engine::Transform3D turned(double ax, double ay, double az) {
    return {engine::basis_from_euler(v3(ax, ay, az)), glm::vec3(0.0f)};
}

// The same as glm::distance, in double, for the spacing rules.
double distance(const glm::vec3& a, const glm::vec3& b) {
    // The first operand is widened before the subtraction, so the whole difference is computed in
    // double.
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double dz = static_cast<double>(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// ---- Palette reads and shared routines ----

void DungeonView::_warn_missing(PaletteKey key) {
    // One flag per key keeps the log to a single line for a missing colour, however many lights,
    // banners or materials ask for it.
    bool& warned = _warned_keys[static_cast<size_t>(key)];
    if (warned) return;
    warned = true;
    engine::log::warn(engine::strformat("stone view: the palette has no '%s'; it is drawn magenta",
                                        std::string(palette_key_info(key).name).c_str()));
}

void DungeonView::_warn_feature(std::string_view kind, std::string_view why) {
    // The reason is part of the key, so a kind that fails in two different ways is reported once
    // for each.
    std::string key = std::string(kind) + ":" + std::string(why);
    if (std::find(_warned_features.begin(), _warned_features.end(), key) != _warned_features.end()) return;
    _warned_features.push_back(std::move(key));
    engine::log::warn(engine::strformat("stone view: a '%s' feature %s; it is passed over",
                                        std::string(kind).c_str(), std::string(why).c_str()));
}

engine::Color DungeonView::_color(PaletteKey key) {
    if (std::optional<engine::Color> c = _theme->color(key)) return *c;
    _warn_missing(key);
    return MISSING;
}

std::vector<engine::Color> DungeonView::_colors(PaletteKey key) {
    // The result has at least one colour either way, so a caller may pick from it without testing
    // for an empty list.
    const std::vector<engine::Color>& list = _theme->colors(key);
    if (!list.empty()) return list;
    _warn_missing(key);
    return {MISSING};
}

StoneParams DungeonView::_params(PaletteKey key, const StoneParams& missing) {
    if (const StoneParams* p = _theme->params(key)) return *p;
    _warn_missing(key);
    return missing;
}

std::map<std::string, engine::ParamValue> DungeonView::_program_params(const StoneParams& params) {
    std::map<std::string, engine::ParamValue> out;
    for (StoneParam p : params.params()) {
        // get_if accepts a null pointer but the other branch dereferences it, so params() must
        // list only parameters that find() can return. A value that is not a colour must be a
        // double.
        const StoneParams::Value* v = params.find(p);
        const std::string name(stone_param_name(p));
        if (const auto* c = std::get_if<engine::Color>(v)) {
            out[name] = *c;
        } else {
            out[name] = static_cast<float>(std::get<double>(*v));
        }
    }
    return out;
}

engine::Transform3D DungeonView::_wall_frame(const glm::vec3& at, const glm::vec3& n) {
    // The columns are the local axes: x runs along the wall, y is up and z points out of the wall.
    // For n = (1, 0, 0) the x axis is (0, 0, -1), and x cross y gives n again, so the frame is a
    // rotation without mirroring. n must be a horizontal unit vector.
    return {glm::mat3(glm::vec3(n.z, 0.0f, -n.x), UP, n), at};
}

void DungeonView::_add_flicker(engine::OmniLight3D* light, double energy, double phase) {
    // The resting energy is stored beside the light because _tick computes each frame's value from
    // it and overwrites the light's own.
    light->set_energy(static_cast<float>(energy));
    _torches.push_back({light, energy, phase});
}

void DungeonView::Batches::add(const engine::MeshPtr& mesh, const engine::MaterialPtr& material,
                               const engine::Transform3D& t) {
    // Mesh and material are compared by pointer, not by content. Two equal boxes made separately
    // would land in two batches, which is why the props take their meshes from _shapes.
    for (Batch& b : _batches) {
        if (b.mesh == mesh && b.material == material) {
            b.transforms.push_back(t);
            return;
        }
    }
    _batches.push_back({mesh, material, {t}});
}

void DungeonView::Batches::commit(DungeonView& view, bool shadows, const std::string& label) {
    for (Batch& b : _batches) {
        if (engine::MultiMeshInstance3D* node = view._multimesh(b.mesh, b.material, b.transforms, shadows))
            node->set_name(label);
    }
    // Emptied so that the same object can collect a new set without committing the old transforms
    // again.
    _batches.clear();
}

int DungeonView::torch_limit(size_t rooms, double rate) {
    // Seven rooms at a rate of 0.5 want 3.5, which rounds to 4. The finite test and the cap both
    // come before the cast, because converting NaN or a value beyond int's range is undefined.
    const double want = static_cast<double>(rooms) * rate;
    if (!std::isfinite(want) || want <= 0.0) return 0;
    return static_cast<int>(std::min<double>(MAX_TORCHES, std::round(want)));
}

int DungeonView::banner_limit(size_t rooms) {
    // Three rooms give 1 by division and are raised to 2; nine rooms give 4.
    return std::max(2, static_cast<int>(rooms / 2));
}

double DungeonView::flicker(double time, double phase) {
    const double t = 7.0 * time + phase;
    // The three waves add up to at most 0.2, so the factor stays between 0.64 and 1.04. Their
    // rates of 1, 2.7 and 6.1 line up again only after ten turns of the slowest, about 9 seconds,
    // which hides the repetition.
    return 0.84 + 0.1 * std::sin(t) + 0.06 * std::sin(2.7 * t + 1.3) + 0.04 * std::sin(6.1 * t);
}

bool DungeonView::_is_column(int x, int z) const {
    return _map != nullptr && _map->is_pillar(x, z);
}

bool DungeonView::_is_block(int x, int z) const {
    // The map counts a pillar as a wall too. Leaving pillars out here keeps them from getting a
    // wall box, torches, banners or wall debris; they are drawn as columns standing on floor
    // instead.
    return _map != nullptr && _map->is_wall(x, z) && !_map->is_pillar(x, z);
}

namespace {

// The swallow-tail sheet hanging down from its top edge in the x/y plane, facing +z.
engine::MeshPtr banner_sheet() {
    constexpr float W = 0.95f / 2.0f;
    constexpr float LENGTH = 1.7f;
    constexpr float NOTCH = 0.3f;
    const glm::vec3 top_left{-W, 0, 0}, top_right{W, 0, 0}, low_left{-W, -LENGTH, 0},
        low_right{W, -LENGTH, 0};
    // The middle of the lower edge sits at -1.4 while the two tails reach -1.7, which leaves the
    // notch between them.
    const glm::vec3 tip{0, -(LENGTH - NOTCH), 0};
    engine::MeshBuilder b;
    b.set_normal({0, 0, 1});
    // Three separate triangles meet at the tip and leave the area under it open. All three turn
    // clockwise seen from +z, so a change to one must keep that order.
    for (const glm::vec3& p :
         {top_left, top_right, tip, top_right, low_right, tip, top_left, tip, low_left}) {
        b.set_uv({(p.x + W) / (2 * W), -p.y / LENGTH});
        b.add_vertex(p);
    }
    for (uint32_t i = 0; i < 9; i += 3) b.add_triangle(i, i + 1, i + 2);
    return b.commit();
}

}  // namespace

void DungeonView::_make_shapes() {
    // Made once and shared by every prop, so that equal parts fall into the same batch. The unit
    // box and the post, which is 1 high, are stretched per crate instead of being built per size.
    Shapes& sh = _shapes;
    sh.rock = engine::primitives::sphere(0.13f, 0.26f, 6, 3);
    sh.unit_box = _box(glm::vec3(1.0f));
    sh.flame = engine::primitives::quad({1.0f, 1.0f});
    sh.plate = _box({0.24f, 0.42f, 0.05f});
    sh.arm = _box({0.07f, 0.07f, 0.42f});
    sh.cup = _cylinder(0.13f, 0.06f, 0.18f);
    sh.rod = _cylinder(0.03f, 0.03f, 1.2f);
    sh.sheet = banner_sheet();
    sh.strip = _box({0.95f, 0.07f, 0.02f});
    sh.emblem = _box({0.3f, 0.3f, 0.02f});
    sh.post = _box({0.08f, 1.0f, 0.08f});
    sh.band = _cylinder(0.36f, 0.36f, 0.22f);
    sh.upper = _cylinder(0.36f, 0.3f, 0.44f);
    sh.lower = _cylinder(0.3f, 0.36f, 0.44f);
    sh.hoop = _cylinder(0.375f, 0.375f, 0.05f);
}

// ---- The build ----

void DungeonView::_build() {
    // Shapes and materials come first because the steps after them use both.
    _make_shapes();

    _make_materials();
    _build_chunks();
    _build_columns();
    std::vector<WallFace> faces = _camera_facing_walls();
    // The torch and banner steps walk this one shuffled list in order, so the shuffle alone
    // decides which walls are tried first. From here on the map's generator is drawn from in a
    // fixed sequence: adding, removing or reordering a draw changes all the dressing that follows
    // for the same seed.
    _map->rng.shuffle(faces);
    const std::vector<glm::vec3> spots = _place_torches(faces);
    // Banners come after torches because they must keep clear of the spots already taken.
    _place_banners(faces, spots);
    _place_clutter();
    _scatter_debris();
    _make_dust();
}

// ---- Materials ----

namespace {

// A program's parameter values persist from one draw to the next, so a material that leaves
// one unset would draw with whatever the last material of that program set. The programs keep
// their own defaults, uploaded before every material's values: the cut-away off, the stone in
// its wall mode, and 0 for the parameters whose 0 means "the program's own value".
void set_program_defaults() {
    const engine::ParamVec3 zero{0.0f, 0.0f, 0.0f};
    const auto stone = engine::ShaderProgram::load(DungeonView::STONE_SHADER);
    stone->set_param("mode", 0);
    stone->set_param("cutaway", false);
    stone->set_param("cut_radius", 0.0f);
    stone->set_param("view_axis", engine::ParamVec3{0.0f, 1.0f, 0.0f});
    stone->set_param("focus", zero);
    const auto floor = engine::ShaderProgram::load(DungeonView::FLOOR_SHADER);
    for (const char* name : {"stone_size", "grout_width", "puddles"}) floor->set_param(name, 0.0f);
    const auto flame = engine::ShaderProgram::load(DungeonView::FLAME_SHADER);
    flame->set_param("inner", zero);
    flame->set_param("outer", zero);
    flame->set_param("energy", 0.0f);
}

}  // namespace

void DungeonView::_make_materials() {
    set_program_defaults();
    // The cut-away needs a direction to cut along; a broken one falls back to the diagonal.
    const glm::vec3 axis = view_axis;
    // A zero vector has no direction and dividing by its length would give NaN, which would then
    // reach the cut-away. NaN or infinite components show up in the length and are caught here as
    // well.
    const float length = glm::length(axis);
    if (!std::isfinite(length) || length < 1e-6f) {
        engine::log::warn("stone view: the view axis is no direction; the cut-away uses the diagonal");
        view_axis = glm::normalize(glm::vec3(1.0f, 1.0f, 1.0f));
    } else {
        view_axis = axis / length;
    }

    // Only colours are listed. The numeric parameters stay at the defaults uploaded above, so a
    // missing entry changes the colour and not the pattern.
    const StoneParams missing_floor{{StoneParam::STONE_LIGHT, MISSING},
                                    {StoneParam::STONE_DARK, MISSING},
                                    {StoneParam::GROUT, MISSING},
                                    {StoneParam::GRIME, MISSING}};
    const StoneParams missing_wall{{StoneParam::BRICK_LIGHT, MISSING},
                                   {StoneParam::BRICK_DARK, MISSING},
                                   {StoneParam::MORTAR, MISSING},
                                   {StoneParam::TOP_COLOR, MISSING},
                                   {StoneParam::GRIME, MISSING}};
    _floor_material =
        _shader_material(FLOOR_SHADER, _program_params(_params(PaletteKey::FLOOR, missing_floor)));
    // One set of values feeds three materials that differ in mode: walls leave it at the default
    // 0, columns use 1 and rubble uses 2. Rubble does not go through _cutaway, so it is also left
    // out of the focus loop below.
    std::map<std::string, engine::ParamValue> wall = _program_params(_params(PaletteKey::WALL, missing_wall));
    _wall_material = _cutaway(_shader_material(STONE_SHADER, wall));
    wall["mode"] = 1;
    _column_material = _cutaway(_shader_material(STONE_SHADER, wall));
    wall["mode"] = 2;
    _rubble_material = _shader_material(STONE_SHADER, wall);
    // Until the base feeds the first focus, the cut sits far above the map and opens nothing.
    for (const auto& m : {_wall_material, _column_material}) m->set_shader_parameter("focus", NO_FOCUS);

    _wood_material = engine::StandardMaterial::create();
    _wood_material->albedo_texture = engine::Texture::create(WoodGrain::image(_color(PaletteKey::WOOD)),
                                                             engine::TextureFilter::LINEAR, true);
    _wood_material->uv_scale = {0.25f, 3.0f};
    _wood_material->roughness = 0.85f;

    _iron_material = engine::StandardMaterial::create(_color(PaletteKey::IRON));
    _iron_material->metallic = 0.7f;
    _iron_material->roughness = 0.55f;

    _bone_material = engine::StandardMaterial::create(engine::Color{0.72f, 0.68f, 0.58f});
    _bone_material->roughness = 0.8f;

    // No parameters are set here, so the flame draws with the zeros from set_program_defaults.
    _flame_material = engine::ShaderMaterial::create(FLAME_SHADER);
}

// ---- Floor and wall chunks ----

void DungeonView::_floor_cell(engine::MeshBuilder& builder, int x, int z) const {
    // The shade of a corner at (cx, cz) in cell units: how many of the four points a quarter
    // cell away diagonally lie in open cells.
    auto shade = [this](double cx, double cz) {
        int k = 0;
        for (double dz : {-0.25, 0.25}) {
            for (double dx : {-0.25, 0.25}) {
                if (_map->is_open(floor_to_cell(cx + dx), floor_to_cell(cz + dz))) ++k;
            }
        }
        // Four open samples give 1.0, two along a straight wall give 0.65, and a single one gives
        // 0.475. None at all gives 0.3, as at the middle of a pillar's cell, so the floor never
        // turns fully black.
        const auto s = static_cast<float>(0.3 + 0.7 * k / 4.0);
        return engine::Color{s, s, s, 1.0f};
    };
    std::vector<engine::Color> colors(4);
    // The cell is cut into four quads so that the darkening ends half a cell from the wall. With
    // one quad it would spread across the whole tile, and the open middle could not be brighter
    // than the corners' average.
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const double x0 = x + 0.5 * i;
            const double z0 = z + 0.5 * j;
            const double x1 = x0 + 0.5;
            const double z1 = z0 + 0.5;
            const std::array<glm::vec3, 4> corners{v3(x0 * T, 0, z0 * T), v3(x1 * T, 0, z0 * T),
                                                   v3(x1 * T, 0, z1 * T), v3(x0 * T, 0, z1 * T)};
            // colors[k] belongs to corners[k], so both lists must go round the quad in the same
            // order. Neighbouring cells compute the same shade for a shared corner, which keeps
            // the seams invisible.
            colors[0] = shade(x0, z0);
            colors[1] = shade(x1, z0);
            colors[2] = shade(x1, z1);
            colors[3] = shade(x0, z1);
            _quad(builder, corners, UP, colors);
        }
    }
}

void DungeonView::_side_face(engine::MeshBuilder& builder, int x, int z, Cell d, double bottom, double top,
                             bool plinth) {
    // Written as a negated comparison so that a NaN height is turned away along with an empty or
    // inverted span.
    if (!(top - bottom > 0.0)) return;
    const double h = T / 2.0;
    const glm::dvec3 n(d.x, 0.0, d.z);
    // The normal turned a quarter about the vertical, giving the direction along the wall. For d =
    // (1, 0) it is (0, 0, 1).
    const glm::dvec3 t(-d.z, 0.0, d.x);
    // The middle of the face's foot: the cell centre moved half a tile toward the neighbour. The
    // corners below are this point plus or minus half a tile along t.
    const glm::dvec3 e = glm::dvec3((x + 0.5) * T, 0.0, (z + 0.5) * T) + n * h;
    const glm::dvec3 up(0.0, 1.0, 0.0);
    const glm::vec3 normal(n);
    auto quad = [&](const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c, const glm::dvec3& dd,
                    const glm::vec3& facing) {
        _quad(builder, {glm::vec3(a), glm::vec3(b), glm::vec3(c), glm::vec3(dd)}, facing);
    };
    quad(e - t * h + up * bottom, e + t * h + up * bottom, e + t * h + up * top, e - t * h + up * top,
         normal);
    if (!plinth) return;
    // The plinth's front stands PLINTH_DEPTH out from the wall. The first quad below is that
    // front, and the second is the ledge that joins its top edge back to the wall.
    const glm::dvec3 f = e + n * PLINTH_DEPTH;
    quad(f - t * h, f + t * h, f + t * h + up * PLINTH_HEIGHT, f - t * h + up * PLINTH_HEIGHT, normal);
    quad(e - t * h + up * PLINTH_HEIGHT, e + t * h + up * PLINTH_HEIGHT, f + t * h + up * PLINTH_HEIGHT,
         f - t * h + up * PLINTH_HEIGHT, UP);
}

void DungeonView::_wall_cell(engine::MeshBuilder& builder, int x, int z) const {
    _quad(builder,
          {v3(x * T, WALL_HEIGHT, z * T), v3((x + 1) * T, WALL_HEIGHT, z * T),
           v3((x + 1) * T, WALL_HEIGHT, (z + 1) * T), v3(x * T, WALL_HEIGHT, (z + 1) * T)},
          UP);
    // A side shared with another wall block is hidden and skipped. A side toward open ground gets
    // a plinth, while one toward solid rock that touches no open cell is drawn plain.
    for (const Cell& d : DIRS) {
        const int nx = x + d.x;
        const int nz = z + d.z;
        if (_is_block(nx, nz)) continue;
        _side_face(builder, x, z, d, 0.0, WALL_HEIGHT, _map->is_open(nx, nz));
    }
}

void DungeonView::_build_chunks() {
    using Key = std::pair<int, int>;
    std::map<Key, engine::MeshBuilder> floors;
    std::map<Key, engine::MeshBuilder> walls;
    // The order in which chunks first turn up in the scan, kept apart because std::map would walk
    // them sorted by key. Each key is recorded once, just before its builder is fetched.
    std::vector<Key> floor_order;
    std::vector<Key> wall_order;
    for (int z = 0; z < _map->rows(); ++z) {
        for (int x = 0; x < _map->cols(); ++x) {
            const Key key{x / CHUNK, z / CHUNK};
            // Pillars are tested before walls because they satisfy is_wall too. They get floor
            // because the column does not fill its cell. Solid cells with no open neighbour match
            // neither branch and cost no geometry.
            if (_map->is_open(x, z) || _map->is_pillar(x, z)) {
                if (!floors.count(key)) floor_order.push_back(key);
                _floor_cell(_tool(floors, key), x, z);
            } else if (_map->is_wall(x, z)) {
                if (!walls.count(key)) wall_order.push_back(key);
                _wall_cell(_tool(walls, key), x, z);
            }
        }
    }
    // The floor is flat on the ground: it takes shadows but casts none.
    for (const Key& key : floor_order)
        _commit(floors.at(key), _floor_material, "Floor")->set_cast_shadow(false);
    for (const Key& key : wall_order) _commit(walls.at(key), _wall_material, "Wall");
}

// ---- Columns ----

void DungeonView::_build_columns() {
    // The 0.7 taken off the height leaves room for one 0.35 block under the shaft and one above
    // it.
    const engine::MeshPtr shaft = _cylinder(0.62f, 0.68f, static_cast<float>(WALL_HEIGHT - 0.7), 16);
    const engine::MeshPtr block = _box({1.7f, 0.35f, 1.7f});
    const engine::MeshPtr collar = _box({1.45f, 0.18f, 1.45f});
    Batches parts;
    for (int z = 0; z < _map->rows(); ++z) {
        for (int x = 0; x < _map->cols(); ++x) {
            if (!_is_column(x, z)) continue;
            const glm::vec3 c = DungeonMap::tile_center(x, z);
            auto part = [&](const engine::MeshPtr& mesh, const engine::MaterialPtr& m, double y) {
                parts.add(mesh, m, at(c.x, y, c.z));
            };
            // The parts stack without gaps: the lower block fills 0 to 0.35, the shaft starts at
            // 0.35, and the collar, centred at 0.44 and 0.18 high, wraps its first 0.18. The top
            // mirrors this down from WALL_HEIGHT.
            part(shaft, _column_material, 0.35 + (WALL_HEIGHT - 0.7) / 2.0);
            part(block, _rubble_material, 0.175);
            part(collar, _rubble_material, 0.44);
            part(block, _rubble_material, WALL_HEIGHT - 0.175);
            part(collar, _rubble_material, WALL_HEIGHT - 0.44);
        }
    }
    parts.commit(*this, true, "Columns");
}

// ---- Wall faces, torches and banners ----

std::vector<WallFace> DungeonView::_camera_facing_walls() const {
    std::vector<WallFace> faces;
    for (int z = 0; z < _map->rows(); ++z) {
        for (int x = 0; x < _map->cols(); ++x) {
            if (!_map->is_floor(x, z)) continue;
            // Only walls on the low x and low z sides are collected, so the normals are +x or +z.
            // The position is the middle of the cell's edge at ground level, which is the origin
            // that fittings are placed from.
            if (_is_block(x - 1, z)) faces.push_back({v3(x * T, 0, (z + 0.5) * T), {1.0f, 0.0f, 0.0f}});
            if (_is_block(x, z - 1)) faces.push_back({v3((x + 0.5) * T, 0, z * T), {0.0f, 0.0f, 1.0f}});
        }
    }
    return faces;
}

std::vector<glm::vec3> DungeonView::_place_torches(const std::vector<WallFace>& faces) {
    const int limit = torch_limit(_map->rooms.size(), torches_per_room);
    std::vector<glm::vec3> spots;
    for (const WallFace& face : faces) {
        // The limit is a ceiling, not a promise: a small map can run out of uncrowded faces first.
        if (static_cast<int>(spots.size()) >= limit) break;
        // Distance is taken straight between the feet of the faces, ignoring walls in between, so
        // torches in adjoining rooms also keep each other away.
        const bool crowded = std::any_of(spots.begin(), spots.end(), [&](const glm::vec3& s) {
            return distance(face.pos, s) < TORCH_SPACING;
        });
        if (crowded) continue;
        _add_torch(face);
        spots.push_back(face.pos);
    }
    // Committed after the loop so that the parts of all torches share their batches.
    _fittings.commit(*this, true, "TorchParts");
    _torch_spots = spots;
    return spots;
}

void DungeonView::_add_torch(const WallFace& face) {
    const Shapes& sh = _shapes;
    const engine::Transform3D frame = _wall_frame(face.pos, face.normal);
    // In the wall's frame z is the distance from the wall. The plate is 0.05 thick, so a centre at
    // 0.025 puts its back flush with the stone.
    _fittings.add(sh.plate, _iron_material, frame * at(0, 1.95, 0.025));
    // Turned -20 degrees about its x, so that its outer end rises.
    _fittings.add(sh.arm, _iron_material,
                  frame * at(0, 1.98, 0.22) * turned(-20.0 * std::numbers::pi / 180.0, 0, 0));
    _fittings.add(sh.cup, _iron_material, frame * at(0, 2.12, 0.4));
    _fittings.add(_shapes.flame, _flame_material, scaled(frame * at(0, 2.52, 0.4), 0.5, 0.8, 1.0));

    auto* light = emplace_child<engine::OmniLight3D>("Torch");
    // Set 0.35 further out than the flame, which leaves more room between the light and the wall
    // behind it.
    light->set_position(frame.xform(v3(0, 2.4, 0.75)));
    light->set_color(_color(PaletteKey::TORCH_LIGHT));
    light->set_range(8.5f);
    light->set_attenuation(1.4f);
    // Energy and phase are drawn in separate statements because C++ does not fix the order in
    // which arguments are evaluated. Drawn inside the call, the same seed could light the map
    // differently from one compiler to another.
    const double energy = _map->rng.randf_range(2.2, 2.8);
    const double phase = _map->rng.randf() * TAU;
    _add_flicker(light, energy, phase);
}

void DungeonView::_place_banners(const std::vector<WallFace>& faces,
                                 const std::vector<glm::vec3>& torch_spots) {
    const int limit = banner_limit(_map->rooms.size());
    // One colour for the whole map, drawn even when no banner will hang.
    _banner_color = _map->rng.pick(_colors(PaletteKey::BANNERS));
    std::vector<glm::vec3> placed;
    for (const WallFace& face : faces) {
        if (static_cast<int>(placed.size()) >= limit) break;
        // A face must clear two lists: BANNER_SPACING from banners already hung and
        // BANNER_TORCH_GAP from every torch.
        const bool crowded =
            std::any_of(placed.begin(), placed.end(),
                        [&](const glm::vec3& s) { return distance(face.pos, s) < BANNER_SPACING; }) ||
            std::any_of(torch_spots.begin(), torch_spots.end(),
                        [&](const glm::vec3& s) { return distance(face.pos, s) < BANNER_TORCH_GAP; });
        if (crowded) continue;
        _add_banner(face, _banner_color);
        placed.push_back(face.pos);
    }
    _banner_spots = placed;
}

void DungeonView::_add_banner(const WallFace& face, const engine::Color& color) {
    const Shapes& sh = _shapes;
    auto* banner = emplace_child<engine::Node3D>("Banner");
    banner->set_transform(_wall_frame(face.pos, face.normal));

    auto cloth = engine::StandardMaterial::create(color);
    cloth->roughness = 0.95f;
    // The sheet is a single layer of triangles, so without this it would vanish when seen from
    // behind.
    cloth->cull_disabled = true;
    auto trim = engine::StandardMaterial::create(_color(PaletteKey::TRIM));
    trim->metallic = 0.6f;
    trim->roughness = 0.45f;

    // The rod lies along the wall: a quarter turn about z.
    _part(banner, sh.rod, _iron_material, v3(0, 2.62, 0.1))->set_rotation(v3(0, 0, HALF_PI));
    // The sheet hangs down from its own origin, so it reaches from 2.6 just under the rod to 0.9
    // at the tails.
    _part(banner, sh.sheet, cloth, v3(0, 2.6, 0.08));
    // The strip and the emblem are 0.02 thick, so at 0.095 their backs lie at 0.085, just in front
    // of the cloth at 0.08. Sharing its plane would make the two flicker.
    _part(banner, sh.strip, trim, v3(0, 2.47, 0.095));
    _part(banner, sh.emblem, trim, v3(0, 1.95, 0.095))->set_rotation(v3(0, 0, std::numbers::pi / 4.0));
}

// ---- Clutter ----

void DungeonView::_place_clutter() {
    for (const Cell& cell : _map->clutter) {
        // Sums the directions of the closed neighbours so that the pile leans toward its walls.
        // Walls at -x and -z give (-1, 0, -1), which is cut to length 1 and moves the pile about
        // 0.21 along each axis. Opposite walls cancel out and leave the pile centred; the test for
        // a length above 1 also avoids dividing by zero there.
        glm::dvec3 lean(0.0);
        for (const Cell& d : DIRS) {
            if (!_map->is_open(cell.x + d.x, cell.z + d.z)) lean += glm::dvec3(d.x, 0.0, d.z);
        }
        const double length = glm::length(lean);
        if (length > 1.0) lean /= length;
        const glm::dvec3 anchor = glm::dvec3(DungeonMap::tile_center(cell)) + lean * 0.3;
        if (_map->rng.randf() < 0.5) {
            _crate_pile(glm::vec3(anchor));
        } else {
            _barrel_pile(glm::vec3(anchor));
        }
    }
    // One commit for every pile on the map, so the number of batches depends on the kinds of part
    // and not on the amount of clutter.
    _props.commit(*this, true, "Clutter");
}

void DungeonView::_crate_pile(const glm::vec3& anchor) {
    MapRng& rng = _map->rng;
    const int64_t count = rng.randi_range(2, 3);
    for (int64_t i = 0; i < count; ++i) {
        // Drawn one by one into named values to keep the order of draws fixed, as with the
        // torches.
        const double size = rng.randf_range(0.75, 0.95);
        const double x = rng.randf_range(-0.5, 0.5);
        const double z = rng.randf_range(-0.5, 0.5);
        const double yaw = rng.randf() * TAU;
        _crate(anchor + v3(x, 0, z), size, yaw);
    }
    if (rng.randf() < 0.6) {
        const double x = rng.randf_range(-0.15, 0.15);
        const double z = rng.randf_range(-0.15, 0.15);
        const double yaw = rng.randf() * TAU;
        _crate(anchor + v3(x, 0.85, z), 0.6, yaw);
    }
}

void DungeonView::_crate(const glm::vec3& pos, double size, double yaw) {
    const engine::Transform3D frame = engine::Transform3D::from_translation(pos) *
                                      engine::Transform3D::from_rotation_y(static_cast<float>(yaw));
    // Lifted by half its size so that the crate stands on pos instead of being centred on it.
    _props.add(_shapes.unit_box, _wood_material, scaled(frame * at(0, size / 2.0, 0), size, size, size));
    // A post is 0.08 wide, so this offset lets it stick out 0.01 beyond the box. For size 0.9 the
    // post's centre is at 0.42 and its outer edge at 0.46, against 0.45 for the wood. Only the
    // post's height is scaled, so corners look equally thick on crates of any size.
    const double r = size / 2.0 - 0.03;
    for (double pz : {-r, r}) {
        for (double px : {-r, r}) {
            _props.add(_shapes.post, _iron_material,
                       scaled(frame * at(px, size / 2.0, pz), 1.0, size + 0.01, 1.0));
        }
    }
}

void DungeonView::_barrel_pile(const glm::vec3& anchor) {
    MapRng& rng = _map->rng;
    const int64_t count = rng.randi_range(1, 3);
    for (int64_t i = 0; i < count; ++i) {
        const double x = rng.randf_range(-0.55, 0.55);
        const double z = rng.randf_range(-0.55, 0.55);
        const bool tipped = rng.randf() < 0.2;
        // Drawn for upright barrels too, so tipping one does not shift the draws after it.
        const double yaw = rng.randf() * TAU;
        _barrel(anchor + v3(x, 0, z), tipped, yaw);
    }
}

void DungeonView::_barrel(const glm::vec3& pos, bool tipped, double yaw) {
    const Shapes& sh = _shapes;
    const engine::Transform3D node = engine::Transform3D::from_translation(pos) *
                                     engine::Transform3D::from_rotation_y(static_cast<float>(yaw));
    // The body's axis: upright, or lying on its side.
    const engine::Transform3D body = tipped ? node * at(0, 0.4, 0) * quarter_turn_x() : node * at(0, 0.55, 0);
    // The band covers 0.11 to either side of the middle, and each 0.44 high end piece continues
    // from there to 0.55. An upright barrel is therefore 1.1 tall and rests on the ground with its
    // centre at 0.55. A tipped one lies at 0.4, just above the hoop radius of 0.375.
    _props.add(sh.band, _wood_material, body);
    _props.add(sh.upper, _wood_material, body * at(0, 0.33, 0));
    _props.add(sh.lower, _wood_material, body * at(0, -0.33, 0));
    _props.add(sh.hoop, _iron_material, body * at(0, -0.22, 0));
    _props.add(sh.hoop, _iron_material, body * at(0, 0.22, 0));
}

// ---- Debris ----

engine::Transform3D DungeonView::_rock_transform(const glm::vec3& pos, double scale) {
    MapRng& rng = _map->rng;
    const double ax = rng.randf() * TAU;
    const double ay = rng.randf() * TAU;
    const double az = rng.randf() * TAU;
    // The vertical range is lower than the two horizontal ones, which is what flattens the stones.
    const double sx = rng.randf_range(0.8, 1.4) * scale;
    const double sy = rng.randf_range(0.5, 0.9) * scale;
    const double sz = rng.randf_range(0.8, 1.3) * scale;
    // Turned first, then stretched along the parent's axes: flat whatever the turn.
    glm::mat3 stretch(1.0f);
    stretch[0][0] = static_cast<float>(sx);
    stretch[1][1] = static_cast<float>(sy);
    stretch[2][2] = static_cast<float>(sz);
    return {stretch * engine::basis_from_euler(v3(ax, ay, az)), pos + v3(0, 0.03 * scale, 0)};
}

void DungeonView::_bone_pile(const glm::vec3& pos) {
    MapRng& rng = _map->rng;
    // The bones lie at a height of 0.035, the larger radius of their mesh, so they rest on the
    // floor instead of sinking into it.
    const int64_t count = rng.randi_range(2, 5);
    for (int64_t i = 0; i < count; ++i) {
        const double heading = rng.randf() * TAU;
        const double x = rng.randf_range(-0.35, 0.35);
        const double z = rng.randf_range(-0.35, 0.35);
        // Flat: a quarter turn about x, then the heading about the vertical.
        _bones.push_back(engine::Transform3D::from_translation(pos + v3(x, 0.035, z)) *
                         engine::Transform3D::from_rotation_y(static_cast<float>(heading)) *
                         quarter_turn_x());
    }
    if (rng.randf() < 0.7) {
        // The tilts about x and z are small and the turn about y is free, so a skull stays roughly
        // upright but may face any way.
        const double ax = rng.randf_range(-0.4, 0.2);
        const double ay = rng.randf() * TAU;
        const double az = rng.randf_range(-0.3, 0.3);
        const double x = rng.randf_range(-0.2, 0.2);
        const double z = rng.randf_range(-0.2, 0.2);
        _skulls.push_back({engine::basis_from_euler(v3(ax, ay, az)), pos + v3(x, 0.1, z)});
    }
}

void DungeonView::_scatter_debris() {
    MapRng& rng = _map->rng;
    for (int z = 0; z < _map->rows(); ++z) {
        for (int x = 0; x < _map->cols(); ++x) {
            if (!_map->is_floor(x, z)) continue;
            const glm::dvec3 c(DungeonMap::tile_center(x, z));
            for (const Cell& d : DIRS) {
                // Pillars are not blocks, so no debris gathers around columns.
                if (!_is_block(x + d.x, z + d.z)) continue;
                const glm::dvec3 n(d.x, 0.0, d.z);   // toward the wall
                const glm::dvec3 s(-d.z, 0.0, d.x);  // along it
                if (rng.randf() < 0.4) {
                    const double along = rng.randf_range(-0.9, 0.9);
                    const int64_t count = rng.randi_range(2, 6);
                    for (int64_t k = 0; k < count; ++k) {
                        const double inset = rng.randf_range(0.18, 0.6);
                        const double jitter = rng.randf_range(-0.35, 0.35);
                        // 1.2 is half a tile, the distance from the cell's centre to the wall. An
                        // inset of 0.18 puts a stone 1.02 from the centre, close to the wall, and
                        // 0.6 puts it halfway back.
                        const glm::dvec3 spot = c + n * (1.2 - inset) + s * (along + jitter);
                        const double scale = rng.randf_range(0.5, 1.4);
                        _rocks.push_back(_rock_transform(glm::vec3(spot), scale));
                    }
                }
                if (rng.randf() < 0.07) {
                    const double w = rng.randf_range(-0.7, 0.7);
                    _bone_pile(glm::vec3(c + n * (1.2 - 0.55) + s * w));
                }
            }
            // A stray stone away from the walls, rolled once per floor cell. Offsets of up to 1.0
            // keep its centre inside the 1.2 half tile, and the smaller scale keeps it less
            // prominent than the heaps.
            if (rng.randf() < 0.18) {
                const double ox = rng.randf_range(-1.0, 1.0);
                const double oz = rng.randf_range(-1.0, 1.0);
                const double scale = rng.randf_range(0.35, 0.7);
                _rocks.push_back(_rock_transform(glm::vec3(c + glm::dvec3(ox, 0.0, oz)), scale));
            }
        }
    }
    // The three lists were filled during the scan and become one multimesh each. The result may be
    // null, so it is tested before it is named.
    if (auto* n = _multimesh(_shapes.rock, _rubble_material, _rocks)) n->set_name("Rocks");
    if (auto* n = _multimesh(_cylinder(0.035f, 0.03f, 0.42f), _bone_material, _bones)) n->set_name("Bones");
    if (auto* n = _multimesh(engine::primitives::sphere(0.11f, 0.2f, 8, 5), _bone_material, _skulls))
        n->set_name("Skulls");
}

// ---- Dust and the per-frame step ----

void DungeonView::_make_dust() {
    _dust = emplace_child<engine::ParticleEmitter3D>("Dust", 45);
    _dust->set_lifetime(7.0f);
    // As long as the lifetime, so the air is already full of motes at the first frame instead of
    // filling up over seven seconds.
    _dust->set_preprocess(7.0f);
    // Motes stay where they were born in the world. In local coordinates the whole cloud would
    // slide along with the focus that _tick follows.
    _dust->set_local_coords(false);
    // Large enough for the drift: 13 plus 0.2 a second for 7 seconds is 14.4 sideways, within 16.
    // Upward, 1.4 plus the same 1.4 and about 0.37 from the slight lift stays within 4. Raise
    // these bounds along with the speed, lifetime or emission box.
    _dust->set_visibility_aabb(engine::AABB({-16.0f, -4.0f, -16.0f}, {32.0f, 8.0f, 32.0f}));
    _dust->set_emission_box_extents({13.0f, 1.4f, 13.0f});
    _dust->set_direction(UP);
    _dust->set_spread(180.0f);
    _dust->set_initial_velocity(0.05f, 0.2f);
    _dust->set_gravity({0.0f, 0.015f, 0.0f});
    _dust->set_scale_range(0.5f, 1.2f);
    _dust->set_quad_size({0.04f, 0.04f});
    const engine::Color clear{1.0f, 1.0f, 1.0f, 0.0f};
    // Motes fade in over the first quarter of their life and out over the last, so none pops into
    // or out of view.
    _dust->color_ramp = {
        {0.0f, clear}, {0.25f, engine::Color::white()}, {0.75f, engine::Color::white()}, {1.0f, clear}};
    auto mote = engine::ParticleEmitter3D::make_material(_color(PaletteKey::DUST), true);
    mote->vertex_color_use_as_albedo = true;
    _dust->set_material_override(mote);
}

void DungeonView::_tick(double delta) {
    _time += delta;
    // Each value is computed from the stored energy and the running time, not from the light's
    // last value, so it cannot drift and does not depend on the frame rate.
    for (const Flicker& f : _torches)
        f.light->set_energy(static_cast<float>(f.energy * flicker(_time, f.phase)));
    if (_dust) {
        // Without a focus the emitter stays where it last was and goes on making dust there.
        if (engine::Node3D* target = focus.get())
            _dust->set_global_position(target->global_position() + UP * 1.5f);
    }
}

}  // namespace game
