#pragma once
// The beaches' view ("beach" and "starter_beach"): the map's "beach" feature, read through
// BeachLayout, shaped into a height grid: a strip of sand along the sea, a cliff behind it that
// closes the near end as a headland and sinks to a low point at the far end, and a sea floor
// falling away offshore. Dressed with boulders on the clutter cells, rocks along the cliff foot
// and out at sea, pebbles and driftwood on the sand, grass and palms on the cliff top. Nothing
// moves after the build; only the ground's cut-away follows the player.
//
// A map without a "beach" feature gets a plain sand floor over the grid (logged) and no props.
#include <optional>
#include <string>
#include <vector>

#include "game/dungeon/beach_layout.h"
#include "game/dungeon/terrain_view.h"

namespace game {

class BeachView : public TerrainView {
public:
    static constexpr int MARGIN = 14;
    static constexpr double CLIFF_HEIGHT = 9.0;
    static constexpr double CLIFF_RUN = 0.9;
    static constexpr double POINT_HEIGHT = 0.8;
    static constexpr double TAPER = 16.0;
    static constexpr double SHORE_SLOPE = 0.45;
    static constexpr double SEA_FLOOR = -4.0;
    static constexpr float WATER_Y = -0.12f;
    static constexpr float DEEP = 3.0f;
    // Cover and palms stand only on the cliff top, from this height up.
    static constexpr double LIP = CLIFF_HEIGHT - 1.5;
    static constexpr double STEEP = 0.85;
    static constexpr const char* GROUND_SHADER = "dungeon/beach_ground";
    static constexpr const char* WATER_SHADER = "dungeon/beach_water";

    struct Cover {
        const char* model;
        double density;
        double scale_lo, scale_hi;
    };
    static const std::vector<std::string>& PEBBLES();
    static const std::vector<Cover>& TOP_COVER();

    BeachView() : TerrainView("View") {}

    // The feature the view was built from; none when the map had no "beach" feature.
    const std::optional<BeachLayout::Shape>& beach() const { return _beach; }
    // The beach's height function at cell coordinates (needs the feature and the noise).
    double height_at(double gx, double gz) const { return _height_at(gx, gz); }
    // The ground's wetness at cell coordinates: 1 at and beyond the waterline, 0 from 1.6 cells
    // inland.
    double wetness_at(double gx, double gz) const;

protected:
    void _build() override;
    double _height_at(double gx, double gz) const override;

    void _make_materials();
    void _place_boulders();
    void _place_cliff_foot();
    void _place_sea_rocks();
    void _scatter_sand();
    void _dress_cliff_top();
    void _place_palms();
    engine::Node3D* _palm(const glm::vec3& at);
    // The plain sand floor of a map without a beach feature.
    void _build_plain();

    // The world point of beach coordinates (u, v) at height y.
    glm::vec3 _world(double u, double v, double y = 0.0) const;
    // The feature's length, held to a sane range so a bad reply cannot run the loops away.
    double _length() const;

    std::optional<BeachLayout::Shape> _beach;
    engine::StandardMaterialPtr _pebble_material;
    engine::StandardMaterialPtr _trunk_material;
    engine::StandardMaterialPtr _leaf_material;
};

}  // namespace game
