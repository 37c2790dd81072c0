#pragma once
// The minimap: the map around the player, centred on the player and turned so that the
// camera's view direction points up, with markers for enemies, bosses and goals and an arrow
// for the player's facing. Two modes: the 200 px corner map on a dark ground inside a bronze
// frame, and a see-through full-screen overlay. The grid is baked once per map into two
// one-pixel-per-cell images; a frame draws one of them under one transform plus the markers.
// It never takes the pointer.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/control.h"

namespace game {

class DungeonMap;

class Minimap : public engine::Control {
public:
    using Color = engine::Color;
    using Vec2 = engine::Vec2;

    static constexpr float SIZE = 200.0f;
    static constexpr float BORDER = 6.0f;
    static constexpr float INSET = 6.0f;
    static constexpr float VIEW_RADIUS = 46.0f;
    static constexpr float OVERLAY_VIEW_RADIUS = 70.0f;
    static constexpr float OVERLAY_FILL = 0.9f;
    static constexpr Color OVERLAY_EDGE{0.86f, 0.8f, 0.64f, 0.8f};
    static constexpr float OVERLAY_OPEN_ALPHA = 0.16f;
    static constexpr float OVERLAY_WATER_ALPHA = 0.4f;
    static constexpr float OVERLAY_MARKER_ALPHA = 0.85f;

    static constexpr Color ROCK{0.035f, 0.03f, 0.04f, 0.9f};
    static constexpr Color FLOOR{0.5f, 0.44f, 0.34f};
    static constexpr Color ROAD{0.64f, 0.56f, 0.4f};
    static constexpr Color PLAZA{0.58f, 0.46f, 0.3f};
    static constexpr Color CLUTTER{0.34f, 0.27f, 0.2f};
    static constexpr Color WALL{0.2f, 0.17f, 0.15f};
    static constexpr Color WATER{0.12f, 0.36f, 0.52f};
    static constexpr Color ENEMY{0.92f, 0.24f, 0.18f};
    static constexpr Color BOSS{0.78f, 0.1f, 0.08f};

    static constexpr const char* CORNER_GROUP = "hud_corner";

    Minimap();

    // Written by the layer every frame of play.
    glm::vec3 player_pos{0.0f};
    glm::vec3 facing{0.0f, 0.0f, 1.0f};
    std::vector<glm::vec3> enemies;
    std::vector<glm::vec3> bosses;
    std::vector<glm::vec3> goals;

    bool overlay() const { return _overlay; }
    void set_overlay(bool on);
    // The ground directions (x, z) that point right and up on the map; a near-zero axis keeps
    // the previous one.
    void set_axes(Vec2 right, Vec2 up);
    Vec2 right_axis() const { return _right; }
    Vec2 up_axis() const { return _up; }
    void set_map(const DungeonMap& map);

    // The two images of one map, one pixel per cell (row z is image row z).
    struct Baked {
        engine::Image corner;
        engine::Image overlay;
    };
    static Baked bake(const DungeonMap& map);

    // The marker area's half extents in pixels and the pixels per world unit, for the current
    // size and mode; both 0 when the widget is too small to show anything.
    Vec2 reach() const;
    float scale() const;
    // Where a world point (x, z) lands on the widget.
    Vec2 project(Vec2 world_xz) const;
    bool has_terrain() const { return _corner_tex != nullptr; }
    const std::shared_ptr<engine::Texture>& corner_texture() const { return _corner_tex; }
    const std::shared_ptr<engine::Texture>& overlay_texture() const { return _overlay_tex; }

protected:
    void _enter_tree() override;
    void _draw(engine::DrawList& list) override;

private:
    bool _overlay = false;
    int _cols = 1;
    int _rows = 1;
    Vec2 _right{1.0f, 0.0f};
    Vec2 _up{0.0f, -1.0f};
    std::shared_ptr<engine::Texture> _corner_tex;
    std::shared_ptr<engine::Texture> _overlay_tex;
};

}  // namespace game
