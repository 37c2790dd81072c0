#pragma once
// The view of walled stone dungeons ("dungeon", "cube_open") and the base of the prison's and
// the temple's views. From the decoded map and its palette it builds, once:
//   - floors and walls merged per chunk of 8 x 8 cells, the floor darkened toward walls by a
//     shade baked into its vertices, the walls with a plinth at their foot, cut away around the
//     player;
//   - a column on every pillar cell;
//   - wall torches with flickering lights, and banners of one colour, on the wall faces that
//     look toward the camera;
//   - crate and barrel piles on the clutter cells, rock spills, bone piles and loose stones
//     along the foot of the walls;
//   - dust motes that follow the player.
// Every random value comes from the map's generator, in a fixed order, so one built map looks
// the same on every client; only the dust motes randomise on their own. Repeated parts (column
// pieces, torch fittings, flames, crates, barrels, rocks, bones) are instanced, one draw per
// shape and material for the whole map.
//
// The subclasses change the torch rate and replace steps and cell tests; the steps ask the cell
// tests, so one override changes them all at once.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/light3d.h"
#include "engine/render/particles.h"
#include "engine/render/standard_material.h"
#include "game/dungeon/map_view.h"

namespace game {

// One wall face of a block cell, seen from the floor cell in front of it.
struct WallFace {
    glm::vec3 pos{0.0f};     // on the ground, at the middle of the face
    glm::vec3 normal{0.0f};  // horizontal unit normal pointing out of the wall
};

class DungeonView : public MapView {
public:
    static constexpr double WALL_HEIGHT = 3.0;
    static constexpr double PLINTH_HEIGHT = 0.3;
    static constexpr double PLINTH_DEPTH = 0.12;
    static constexpr double TORCH_SPACING = 9.0;
    static constexpr double TORCHES_PER_ROOM = 2.2;
    static constexpr int MAX_TORCHES = 32;
    static constexpr double BANNER_SPACING = 14.0;
    // No banner hangs closer than this to a torch.
    static constexpr double BANNER_TORCH_GAP = 3.0;

    static constexpr const char* FLOOR_SHADER = "dungeon/floor";
    static constexpr const char* STONE_SHADER = "dungeon/stone";
    static constexpr const char* FLAME_SHADER = "dungeon/flame";
    // What a palette key the view needs but the palette lacks is drawn in: plainly wrong.
    static constexpr engine::Color MISSING{1.0f, 0.0f, 1.0f, 1.0f};

    // Torches per room; a subclass sets its own in its constructor, before the build.
    double torches_per_room = TORCHES_PER_ROOM;

    // One flickering light: its resting energy and its phase in radians.
    struct Flicker {
        engine::OmniLight3D* light = nullptr;
        double energy = 0.0;
        double phase = 0.0;
    };
    const std::vector<Flicker>& torches() const { return _torches; }
    // What the build placed, in placing order (the faces' ground points), and the banners' one
    // colour.
    const std::vector<glm::vec3>& torch_spots() const { return _torch_spots; }
    const std::vector<glm::vec3>& banner_spots() const { return _banner_spots; }
    engine::Color banner_color() const { return _banner_color; }
    engine::ParticleEmitter3D* dust() const { return _dust; }
    double time() const { return _time; }

    // The torch budget: rooms x rate to the nearest whole number (halves away from zero),
    // at most MAX_TORCHES.
    static int torch_limit(size_t rooms, double rate);
    // The banner budget: rooms div 2, at least 2.
    static int banner_limit(size_t rooms);
    // A flickering light's share of its resting energy at `time` seconds (0.64 to 1.04).
    static double flicker(double time, double phase);

protected:
    // Instance lists gathered while a step places its parts, one per shape and material in
    // order of first use, then committed as one instanced node each.
    class Batches {
    public:
        void add(const engine::MeshPtr& mesh, const engine::MaterialPtr& material,
                 const engine::Transform3D& t);
        // One instanced node per list under `view`, named `label`, in order of first use;
        // then the lists are emptied.
        void commit(DungeonView& view, bool shadows, const std::string& label);
        size_t size() const { return _batches.size(); }

    private:
        struct Batch {
            engine::MeshPtr mesh;
            engine::MaterialPtr material;
            std::vector<engine::Transform3D> transforms;
        };
        std::vector<Batch> _batches;
    };

    void _build() override;
    void _tick(double delta) override;

    // ---- The steps of the build, in order ----
    virtual void _make_materials();
    virtual void _build_chunks();
    void _build_columns();
    virtual std::vector<WallFace> _camera_facing_walls() const;
    std::vector<glm::vec3> _place_torches(const std::vector<WallFace>& faces);
    void _place_banners(const std::vector<WallFace>& faces, const std::vector<glm::vec3>& torch_spots);
    virtual void _place_clutter();
    void _scatter_debris();
    void _make_dust();

    // ---- Cell tests the steps ask ----
    // A column stands on this cell: here, a pillar.
    virtual bool _is_column(int x, int z) const;
    // The cell is a wall block: here, a wall that is no pillar.
    virtual bool _is_block(int x, int z) const;

    // ---- Shared routines ----
    // One floor cell, 2 x 2 quads of half a cell with the baked shade, into a chunk's builder.
    void _floor_cell(engine::MeshBuilder& builder, int x, int z) const;
    // One dungeon wall cell: its top, a face toward every neighbour that is no block, a plinth
    // where that neighbour is open.
    void _wall_cell(engine::MeshBuilder& builder, int x, int z) const;
    // A vertical face of cell (x, z) toward `d` from height `bottom` to `top`, and when asked
    // the plinth at its foot. A face of no height is skipped.
    static void _side_face(engine::MeshBuilder& builder, int x, int z, Cell d, double bottom, double top,
                           bool plinth);
    // One random rock placement at `at` (six draws).
    engine::Transform3D _rock_transform(const glm::vec3& at, double scale);
    const engine::MeshPtr& _rock_mesh() const { return _shapes.rock; }
    // The frame on a wall whose local +z is the horizontal unit normal n, +y up and +x
    // (n.z, 0, -n.x), at `at`.
    static engine::Transform3D _wall_frame(const glm::vec3& at, const glm::vec3& n);
    void _add_torch(const WallFace& face);
    void _add_banner(const WallFace& face, const engine::Color& color);
    void _crate_pile(const glm::vec3& anchor);
    void _crate(const glm::vec3& at, double size, double yaw);
    void _barrel_pile(const glm::vec3& anchor);
    void _barrel(const glm::vec3& at, bool tipped, double yaw);
    void _bone_pile(const glm::vec3& at);
    void _add_flicker(engine::OmniLight3D* light, double energy, double phase);

    // ---- Palette reads: a key the palette lacks is logged once and drawn MISSING ----
    engine::Color _color(PaletteKey key);
    std::vector<engine::Color> _colors(PaletteKey key);
    // The stone program parameters under `key`; every colour MISSING when the key is absent.
    StoneParams _params(PaletteKey key, const StoneParams& missing);
    // Logs once per view and key.
    void _warn_missing(PaletteKey key);
    // A feature the view cannot place: logged once per view and kind.
    void _warn_feature(std::string_view kind, std::string_view why);
    // The parameters of a stone program from a parameter set.
    static std::map<std::string, engine::ParamValue> _program_params(const StoneParams& params);

    // ---- Materials, made by _make_materials and shared with the subclasses ----
    engine::ShaderMaterialPtr _floor_material;
    engine::ShaderMaterialPtr _wall_material;
    engine::ShaderMaterialPtr _column_material;
    engine::ShaderMaterialPtr _rubble_material;
    engine::ShaderMaterialPtr _flame_material;
    engine::StandardMaterialPtr _wood_material;
    engine::StandardMaterialPtr _iron_material;
    engine::StandardMaterialPtr _bone_material;

    std::vector<Flicker> _torches;
    engine::ParticleEmitter3D* _dust = nullptr;
    double _time = 0.0;

    // Shapes shared by every part of a kind, made once per build.
    struct Shapes {
        engine::MeshPtr rock;      // the rock of spills, loose stones and boulders
        engine::MeshPtr unit_box;  // scaled per use
        engine::MeshPtr flame;     // a unit quad facing +z, scaled per flame
        engine::MeshPtr plate, arm, cup;
        engine::MeshPtr rod, sheet, strip, emblem;
        engine::MeshPtr post, band, upper, lower, hoop;
    };
    void _make_shapes();
    Shapes _shapes;

private:
    std::vector<glm::vec3> _torch_spots;
    std::vector<glm::vec3> _banner_spots;
    engine::Color _banner_color = MISSING;
    // Torch fittings and flames, crates and barrels: instanced per step.
    Batches _fittings;
    Batches _props;
    // Rocks, bones and skulls of the whole map.
    std::vector<engine::Transform3D> _rocks;
    std::vector<engine::Transform3D> _bones;
    std::vector<engine::Transform3D> _skulls;
    std::array<bool, PALETTE_KEY_COUNT> _warned_keys{};
    std::vector<std::string> _warned_features;
};

}  // namespace game
