/*
 * Shows a built map as a flat plan with a title and the pause overlay. `_ready` takes the reply
 * out of the session, looks up the map's definition, decodes the grid and then adds the children,
 * of which the plan draws from the screen's own map. If decoding fails it goes back to the menu
 * before the plan, title and overlay exist, so `pause()` and `title()` stay null.
 */
#include "game/scenes/main/main_screen.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/screens.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/draw_list.h"
#include "game/maps/maps.h"
#include "game/pause/pause.h"
#include "game/scenes/menu/menu_screen.h"
#include "game/session.h"
#include "game/ui/ornate.h"
#include "game/ui/widgets.h"

namespace game {

namespace {

// The decoded grid from above: floor, other open cells and walls, fitted into the control.
class MapPlan : public engine::Control {
public:
    explicit MapPlan(const DungeonMap& map) : engine::Control("Plan"), _map(map) {
        set_mouse_filter(engine::MouseFilter::IGNORE);
    }

protected:
    void _draw(engine::DrawList& ci) override {
        const int cols = _map.cols(), rows = _map.rows();
        if (cols <= 0 || rows <= 0) return;
        const engine::Vec2 s = size();
        // Square cells take the tighter of the two fits: 100 by 80 cells in 1200 by 800 pixels
        // give min(12, 10) = 10, centred with a 100 pixel margin left and right. Below one pixel
        // the size stops at 1, so a very large grid runs past the control's edges.
        const float cell =
            std::max(1.0f, std::min(s.x / static_cast<float>(cols), s.y / static_cast<float>(rows)));
        const engine::Vec2 origin{(s.x - cell * static_cast<float>(cols)) / 2,
                                  (s.y - cell * static_cast<float>(rows)) / 2};
        for (int z = 0; z < rows; ++z) {
            for (int x = 0; x < cols; ++x) {
                engine::Color c;
                if (_map.is_floor(x, z)) {
                    c = engine::Color{0.36f, 0.3f, 0.22f};
                } else if (_map.is_open(x, z)) {
                    c = engine::Color{0.2f, 0.3f, 0.36f};
                } else if (_map.is_wall(x, z)) {
                    c = engine::Color{0.12f, 0.11f, 0.12f};
                } else {
                    continue;
                }
                ci.rect({origin + engine::Vec2{cell * static_cast<float>(x), cell * static_cast<float>(z)},
                         {cell, cell}},
                        c);
            }
        }
    }

private:
    // A reference to the screen's map, which has to outlive any drawing of the plan.
    const DungeonMap& _map;
};

void back_to_menu() {
    engine::screens().change_to_factory([] { return std::make_unique<MenuScreen>(); });
}

}  // namespace

MainScreen::MainScreen() : Screen("Main") {}

MainScreen::~MainScreen() = default;

void MainScreen::_ready() {
    Session& s = session();
    const engine::json::Json reply = std::move(s.next_map);
    // The hand-off is emptied before the map is decoded, so a reply that fails can't be opened
    // again on the next visit.
    s.next_map = engine::json::Json::object();
    s.next_map_id.clear();
    s.next_map_seed = -1;
    std::string id = engine::json::as_text(engine::json::member(reply, "map_id"));
    if (id.empty()) id = s.map_id;
    const std::unique_ptr<MapDef> def = Maps::by_id(id);
    _map_id = def->id;

    auto* backdrop = emplace_child<engine::ColorRect>(engine::Color{0.03f, 0.03f, 0.035f}, "Ground");
    backdrop->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    backdrop->set_mouse_filter(engine::MouseFilter::IGNORE);

    _map = std::make_unique<DungeonMap>();
    if (!_map->load_built(reply)) {
        engine::log::error(engine::strformat("No map was built for '%s'.", _map_id.c_str()));
        // Dropping the map makes `map()` return null; the session's last map id and seed keep
        // their earlier values.
        _map.reset();
        back_to_menu();
        return;
    }
    s.last_map_id = _map_id;
    s.last_map_seed = engine::json::get_int(reply, "seed", 0);

    auto* plan = emplace_child<MapPlan>(*_map);
    plan->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    plan->set_offsets(60, 110, -60, -60);
    _title = add_child(Widgets::heading(def->display_name + "  (" + _map_id + ")", 30));
    _title->set_name("Title");
    _title->set_anchors(0, 0, 1, 0);
    _title->set_offsets(0, 30, 0, 80);

    _pause = emplace_child<Pause>();
    _pause->quit_to_menu_requested.connect([] { back_to_menu(); });
}

}  // namespace game
