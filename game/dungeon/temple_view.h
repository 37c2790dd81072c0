#pragma once
// The temple's view: the stone dungeon turned into an open-air precinct. The building that the
// map's "temple" feature names has full-height walls and the palette's floor paving; outside it
// the walls along the walkable area are low, walkable cells are paved as a court or, on the
// map's roads, as an avenue, and every other cell out to MARGIN cells beyond the grid is ground
// paving with a scattering of boulders. Torches and banners hang on the building's walls only.
// The features add door lintels, pools, altars, idols, statues or obelisks, braziers and ruins;
// clutter cells get urns.
//
// The build reads the features first (so the cell tests know the building, the roads and the
// prop cells), runs the dungeon's build with six steps and tests replaced, then builds the
// features in the map's order.
#include <set>
#include <utility>
#include <vector>

#include "game/dungeon/dungeon_view.h"
#include "game/dungeon/stone_features.h"

namespace game {

class TempleView : public DungeonView {
public:
    static constexpr double TORCHES_PER_ROOM = 3.0;
    static constexpr double LOW_WALL = 1.1;
    static constexpr int MARGIN = 10;
    static constexpr double LINTEL = 0.45;
    static constexpr double GROUND_ROCKS = 0.05;
    static constexpr engine::Color DEFAULT_WATER{0.03f, 0.1f, 0.12f};
    static constexpr engine::Color DEFAULT_IDOL_GLOW{0.4f, 1.0f, 0.8f};
    static constexpr engine::Color DEFAULT_URN{0.52f, 0.3f, 0.18f};
    // The floor program's parameters of the court and the avenue, and of the ground, that the
    // palette's own lay over key by key.
    static const StoneParams& DEFAULT_COURT();
    static const StoneParams& DEFAULT_GROUND();

    TempleView() { torches_per_room = TORCHES_PER_ROOM; }

    // What the cell tests know, for checks and tests.
    bool has_temple() const { return _has_temple; }
    const CellRect& temple_rect() const { return _temple; }
    bool is_road(int x, int z) const { return _road.count({x, z}) > 0; }
    bool is_prop(int x, int z) const { return _props.count({x, z}) > 0; }
    // -1 until the first statue, then 0 (figures) or 1 (obelisks).
    int obelisk_roll() const { return _obelisk_roll; }

protected:
    void _build() override;
    void _make_materials() override;
    void _build_chunks() override;
    bool _is_block(int x, int z) const override;
    bool _is_column(int x, int z) const override;
    std::vector<WallFace> _camera_facing_walls() const override;
    void _place_clutter() override;

    void _read_features();
    bool _in_temple(int x, int z) const;
    // The height of a block: full inside the building, low outside.
    double _height(int x, int z) const;
    void _ground_cell(engine::MeshBuilder& builder, int x, int z) const;
    void _block_cell(engine::MeshBuilder& builder, int x, int z) const;
    void _urn(const glm::vec3& at, double scale);

    // The feature builders, in the order of the map's features.
    void _build_lintel(const DoorFeature& door);
    void _build_pool(const CellRect& rect);
    void _build_altar(const CellRect& rect);
    void _build_idol(Cell cell, Cell side);
    void _build_statue(Cell cell, Cell side);
    void _build_brazier(const glm::vec3& at);
    void _build_ruin(const glm::vec3& at);
    // Whether this map's statues are obelisks: drawn at the first statue, kept for the rest.
    bool _obelisks();
    // A flickering point light of the view at `at`, like a torch's, outside the torch budget.
    engine::OmniLight3D* _add_fire_light(const glm::vec3& at, double energy, double reach);

    engine::ShaderMaterialPtr _court_material;
    engine::ShaderMaterialPtr _avenue_material;
    engine::ShaderMaterialPtr _ground_material;
    engine::StandardMaterialPtr _gold_material;
    engine::StandardMaterialPtr _water_material;
    engine::StandardMaterialPtr _glow_material;
    engine::StandardMaterialPtr _urn_material;
    engine::StandardMaterialPtr _cloth_material;

private:
    CellRect _temple{};
    bool _has_temple = false;
    std::set<std::pair<int, int>> _road;
    std::set<std::pair<int, int>> _props;
    int _obelisk_roll = -1;
    Batches _urns;
    engine::MeshPtr _urn_body, _urn_neck, _urn_lip;
};

}  // namespace game
