#pragma once
// The prison's view: the stone dungeon with more torches and, for every "prison_cell" feature,
// an iron gate standing open at the cell's doorway, a straw mat at the back of the cell and, in
// most cells, a pair of shackle rings on the back wall. Its own draws all come after the
// dungeon's, in the order of the map's features. Gates, rings and mats are instanced, one draw
// per shape for the whole map.
#include <vector>

#include "game/dungeon/dungeon_view.h"
#include "game/dungeon/stone_features.h"

namespace game {

class PrisonView : public DungeonView {
public:
    static constexpr double TORCHES_PER_ROOM = 4.5;
    static constexpr double GATE_HEIGHT = 2.5;
    // The wanted spacing of the bars: the leaf gets int(GATE_WIDTH / BAR_SPACING) = 7 gaps.
    static constexpr double BAR_SPACING = 0.3;
    static constexpr double BAR_RADIUS = 0.035;
    static constexpr double GATE_WIDTH = T - 0.2;
    static constexpr engine::Color DEFAULT_STRAW{0.62f, 0.5f, 0.26f};

    PrisonView() { torches_per_room = TORCHES_PER_ROOM; }

    // The bars of one gate: int(GATE_WIDTH / BAR_SPACING) gaps, one bar more.
    static int bar_count();
    // The cell behind the middle of the interior, one step away from the doorway: where the mat
    // lies and the shackles hang. Whole-number halving, as the backend means it.
    static Cell back_cell(const CellRect& rect, Cell side);

protected:
    void _build() override;
    void _build_cells();
    // The gate on the frame at the doorway cell's inner edge; no draws.
    void _gate(const engine::Transform3D& frame);
    // Two draws.
    void _straw_mat(const glm::vec3& back, const engine::Transform3D& frame);
    // One to three draws.
    void _shackles(const engine::Transform3D& frame);

    engine::StandardMaterialPtr _straw_material;

private:
    std::vector<engine::Transform3D> _bars;
    std::vector<engine::Transform3D> _rails;
    std::vector<engine::Transform3D> _posts;
    std::vector<engine::Transform3D> _rings;
    std::vector<engine::Transform3D> _mats;
};

}  // namespace game
