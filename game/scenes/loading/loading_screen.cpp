/*
 * Runs the splash as a small state machine driven by `_process`. `_ready` starts the background
 * load and the version check; the load is polled each frame until the switch, while the check
 * reports through a callback that sets two fields. When the minimum time has passed and both have
 * an outcome, `_switch` runs once and picks the next screen.
 */
#include "game/scenes/loading/loading_screen.h"

#include <optional>
#include <utility>

#include "engine/core/screens.h"
#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"
#include "engine/text/font_lookup.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "game/api/patch.h"
#include "game/patcher.h"
#include "game/scenes/offline/offline_screen.h"
#include "game/scenes/sign_in/sign_in_screen.h"
#include "game/scenes/update/update_screen.h"
#include "game/ui/ornate.h"

namespace game {

using VersionCheck::Verdict;

LoadingScreen::Load LoadingScreen::sign_in_load() {
    Load load;
    // The system font lookups are the slow part of the next screen; the splash draws no text,
    // so they run while it shows.
    load.work = []() -> std::any {
        engine::fonts::lookup_system_font(Ornate::SERIF_FAMILIES, Ornate::SERIF_WEIGHT_REGULAR);
        engine::fonts::lookup_system_font(Ornate::SERIF_FAMILIES, Ornate::SERIF_WEIGHT_BOLD);
        return true;
    };
    // Runs on the main thread once the lookups are done, so creating the two serif fonts here can
    // use what `work` found before the sign-in screen is built.
    load.finish = [](std::any) -> std::any {
        Ornate::serif(false);
        Ornate::serif(true);
        return engine::box_unique<engine::Node>(std::make_unique<SignInScreen>());
    };
    return load;
}

LoadingScreen::LoadingScreen(Load load) : Screen("Loading"), _load(std::move(load)) {
    auto* backdrop = emplace_child<engine::ColorRect>(BACKDROP, "Backdrop");
    backdrop->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    backdrop->set_mouse_filter(engine::MouseFilter::IGNORE);
    if (std::optional<engine::Image> image = engine::Image::load_resource(LOGO)) {
        auto* logo = emplace_child<engine::TextureRect>(engine::Texture::create(std::move(*image)), "Logo");
        logo->set_stretch_mode(engine::StretchMode::KEEP_CENTERED);
        logo->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
        logo->set_mouse_filter(engine::MouseFilter::IGNORE);
    }
}

void LoadingScreen::_ready() {
    // A Load without work gets an empty ticket, which counts as a failed load at once, so the
    // splash doesn't wait for a result that can't come.
    _ticket = _load.work ? engine::background_loader().load_for(life(), _load.work, _load.finish)
                         : engine::Ticket{};
    if (!_ticket.valid()) _load_failed = true;
    VersionCheck::check(
        this,
        [this](Verdict verdict) {
            _verdict = verdict;
            _check_done = true;
        },
        CHECK_TIMEOUT_SEC);
}

void LoadingScreen::_poll_load() {
    take_loaded_node(_ticket, _sign_in, _load_failed);
}

void LoadingScreen::_process(double delta) {
    if (_switched) return;
    _elapsed += delta;
    _poll_load();
    // With the check back at 1 s and the load at 2 s, the switch still waits for 3.0 s; with the
    // check back at 5 s it comes on the next frame after that. A failed load counts as finished.
    if (_elapsed < MIN_DISPLAY_SEC || !_check_done || (!_sign_in && !_load_failed)) return;
    _switched = true;
    _switch();
}

void LoadingScreen::_switch() {
    // Getting here is what makes a start with a pack a good one.
    patcher().clear_boot_pending();
    Patch::remove_replaced();
    switch (_verdict) {
        case Verdict::OUTDATED:
            engine::screens().change_to_factory([] { return std::make_unique<UpdateScreen>(); });
            return;
        case Verdict::CURRENT:
            if (_sign_in) {
                engine::screens().change_to(std::move(_sign_in));
            } else {
                // A failed background load costs only the head start: the screen is made here on
                // the main thread instead.
                engine::screens().change_to_factory([] { return std::make_unique<SignInScreen>(); });
            }
            return;
        case Verdict::OFFLINE:
            break;
    }
    engine::screens().change_to_factory([] { return std::make_unique<OfflineScreen>(); });
}

}  // namespace game
