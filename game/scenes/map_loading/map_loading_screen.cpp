/*
 * Runs one journey from the session's hand-off fields to the next screen. _ready resolves the map
 * id, builds the widgets, then starts two independent jobs: the scene load and the backend
 * request. Their results land in _play or _load_failed and in _accepted, and _process polls them
 * until both sides are settled. A failed reply only arms _after and _wait, and _process later acts
 * on them. Once _done is set, _process does nothing more, so a second switch can't be requested.
 */
#include "game/scenes/map_loading/map_loading_screen.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/screens.h"
#include "engine/gfx/shader_program.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/containers.h"
#include "engine/ui/shader_rect.h"
#include "game/api/maps_api.h"
#include "game/maps/maps.h"
#include "game/scenes/front_end_frame.h"
#include "game/scenes/main/play_scene.h"
#include "game/scenes/menu/menu_screen.h"
#include "game/session.h"
#include "game/ui/ornate.h"
#include "game/ui/widgets.h"

namespace game {

void MapLoadingScreen::switch_from_play(const std::string& scene_name) {
    if (scene_name == MAP_LOADING_SCENE) {
        engine::screens().change_to_factory([] { return std::make_unique<MapLoadingScreen>(); });
    } else if (scene_name == MENU_SCENE) {
        engine::screens().change_to_factory([] { return std::make_unique<MenuScreen>(); });
    } else {
        engine::log::error(engine::strformat("No scene is named '%s'.", scene_name.c_str()));
    }
}

MapLoadingScreen::Load MapLoadingScreen::play_scene_load() {
    Load load;
    load.work = []() -> std::any { return true; };
    load.finish = [](std::any) -> std::any {
        return engine::box_unique<engine::Node>(make_play_scene(switch_from_play));
    };
    return load;
}

MapLoadingScreen::MapLoadingScreen(Load load) : Screen("MapLoading"), _load(std::move(load)) {}

void MapLoadingScreen::_build_widgets(const std::string& name, const std::string& loading_text) {
    auto* backdrop = emplace_child<engine::ColorRect>(BACKDROP, "Backdrop");
    backdrop->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    backdrop->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* vignette =
        emplace_child<engine::ShaderRect>(engine::ShaderProgram::load("hud/vignette"), "Vignette");
    vignette->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    vignette->set_param("intensity", 0.4f);

    auto* center = emplace_child<engine::CenterContainer>("Center");
    center->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    center->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* column = center->emplace_child<engine::VBoxContainer>("Column");
    column->set_separation(14);
    column->set_mouse_filter(engine::MouseFilter::IGNORE);
    _title = column->add_child(Widgets::heading(name, 56));
    _title->set_name("Title");
    auto* rule = column->emplace_child<engine::ColorRect>(Ornate::GOLD, "Rule");
    rule->set_custom_minimum_size({220, 2});
    rule->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    rule->set_mouse_filter(engine::MouseFilter::IGNORE);
    _subtitle = column->add_child(Widgets::text_label(loading_text, 20));
    _subtitle->set_name("LoadingText");
    _subtitle->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    _status = column->add_child(FrontEnd::status_line("Status"));
    _status->set_font_size(16);
    _status->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);

    _hint = emplace_child<engine::Label>(MenuScreen::play_hint(), "Hint");
    _hint->set_font(Ornate::serif());
    _hint->set_font_size(15);
    _hint->set_font_color(engine::Color{0.66f, 0.61f, 0.5f, 0.9f});
    _hint->set_outline(4, engine::Color{0, 0, 0, 0.8f});
    _hint->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    _hint->set_mouse_filter(engine::MouseFilter::IGNORE);
    _hint->set_anchors(0, 1, 1, 1);
    _hint->set_offsets(0, -44, 0, -18);
}

void MapLoadingScreen::_ready() {
    Session& s = session();
    // With no destination set, the current map_id is used, so the same map is built again.
    std::string id = s.next_map_id.empty() ? s.map_id : s.next_map_id;
    if (!Maps::exists(id)) {
        engine::log::error(engine::strformat("unknown map id '%s', rolling a theme", id.c_str()));
        id = Maps::random_portal_destination();
    }
    const std::unique_ptr<MapDef> def = Maps::by_id(id);
    _map_id = def->id;
    s.next_map_id = _map_id;
    // Empties the hand-off, so a map left from an earlier journey can't be taken for this one if
    // the build fails.
    s.next_map = engine::json::Json::object();
    // Must come before _attempt, because a failed reply writes to _status.
    _build_widgets(def->display_name, def->loading_text);

    _ticket = _load.work ? engine::background_loader().load_for(life(), _load.work, _load.finish)
                         : engine::Ticket{};
    // Without a valid ticket no node will ever arrive; marking the load failed lets _process fall
    // back to making the scene itself instead of waiting forever.
    if (!_ticket.valid()) _load_failed = true;
    _attempt();
}

void MapLoadingScreen::_attempt() {
    const int attempt = ++_attempts;
    // Only a debug build may ask for a seed of its own.
    const int64_t seed = engine::platform().debug_build ? session().next_map_seed : -1;
    MapsApi::build(this, _map_id, seed, [this, attempt](int code, const engine::json::Json& data) {
        _on_reply(code, data, attempt);
    });
}

void MapLoadingScreen::_on_reply(int code, const engine::json::Json& data, int attempt) {
    // A 200 reply for another map id counts as a failure and is retried like one. The object check
    // also ensures _accepted is not null, which is how _process recognises success.
    if (code == 200 && data.is_object() &&
        engine::json::as_text(engine::json::member(data, "map_id")) == _map_id) {
        _accepted = data;
        return;
    }
    engine::log::warn(
        engine::strformat("Could not build map '%s' (HTTP %d, attempt %d).", _map_id.c_str(), code, attempt));
    _wait = RETRY_SEC;
    // A 503 on attempts 1 and 2 leads to a retry, on attempt 3 to giving up; a 404 gives up on
    // attempt 1. Either way _wait keeps the message readable before _process acts.
    if ((code >= 400 && code <= 499) || attempt >= FETCH_ATTEMPTS) {
        _status->set_text(GIVING_UP);
        _after = After::GIVE_UP;
    } else {
        _status->set_text(RETRYING);
        _after = After::RETRY;
    }
}

void MapLoadingScreen::_poll_load() {
    take_loaded_node(_ticket, _play, _load_failed);
}

void MapLoadingScreen::_give_up() {
    _done = true;
    Session& s = session();
    s.next_map_id.clear();
    // -1 means no chosen seed, as in _attempt, so a debug seed doesn't carry over to the next
    // journey.
    s.next_map_seed = -1;
    engine::screens().change_to_factory([] { return std::make_unique<MenuScreen>(); });
}

void MapLoadingScreen::_process(double delta) {
    if (_done) return;
    _elapsed += delta;
    _poll_load();
    if (_after != After::NOTHING) {
        _wait -= delta;
        if (_wait > 0.0) return;
        const After after = _after;
        _after = After::NOTHING;
        if (after == After::GIVE_UP) {
            _give_up();
            return;
        }
        _attempt();
        return;
    }
    // With the reply in at 0.2 s and the scene at 0.4 s, the switch waits for 0.6 s; with the
    // scene at 0.9 s it happens then. _elapsed keeps running through retries.
    if (_elapsed < MIN_DISPLAY_SEC || (!_play && !_load_failed) || _accepted.is_null()) return;
    _done = true;
    // Must be stored before the switch. A preloaded _play was constructed while next_map was still
    // empty, so its constructor can't rely on the map.
    session().next_map = std::move(_accepted);
    if (_play) {
        engine::screens().change_to(std::move(_play));
    } else {
        engine::screens().change_to_factory([] { return make_play_scene(switch_from_play); });
    }
}

}  // namespace game
