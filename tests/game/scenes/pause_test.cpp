/*
 * Checks the pause overlay inside a real play scene: how Esc and F3 open, step back through and
 * close it, and that the tree's pause flag follows it. The fixture hands the scene a small map
 * through the session, records its backend fetches and collects key presses that nothing else
 * took. Tests drive the overlay through keys and clicks, then compare focus, the page and whether
 * the world still steps. The pause flag belongs to the tree and outlives the scene, so leaving by
 * any route has to clear it.
 */
#include "game/pause/pause.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/debug/play_debug_menu.h"
#include "game/dungeon/map_fixtures.h"
#include "game/scenes/main/play_scene.h"
#include "game/scenes/map_loading/map_loading_screen.h"
#include "game/scenes/menu/menu_screen.h"
#include "game/settings_page/settings_menu.h"
#include "game/ui/widgets.h"
#include "support/front_end_fixture.h"

namespace {

namespace Key = engine::Key;
using engine::json::Json;
using game::Pause;

class PauseOverlay : public test_support::FrontEndFixture {
protected:
    // The play scene on a small map, switching scenes as map loading's scene does, with its
    // backend calls recorded and a recorder behind every other handler of the input no widget took.
    game::PlayScene* enter(bool debug) {
        set_platform([&](engine::PlatformInfo& p) { p.debug_build = debug; });
        input.dispatcher().add_unhandled({}, [this](engine::InputEvent& e) {
            // Releases are left out, so one key stroke is recorded once.
            if (e.is_pressed()) reached_game.push_back(e);
        });
        Json reply = dungeon_test::reply_from_art(
            {"########", "#......#", "#......#", "#......#", "#......#", "#......#", "########"});
        reply["map_id"] = "cave";
        session.next_map = reply;
        session.sign_in("ann", "tok");
        game::PlayScene::Options options;
        // The real switch function is used, so "Quit to Menu" ends on an actual menu screen.
        options.switch_scene = game::MapLoadingScreen::switch_from_play;
        options.player_model.clear();
        const auto record = [this](const char* what) {
            // Keeps just the pointer, which is fine for the string literals passed below as they
            // live as long as the program.
            return [this, what](engine::Node*) { calls.push_back(what); };
        };
        options.requests.fetch_purse = record("purse");
        options.requests.fetch_progress = record("progress");
        options.requests.fetch_inventory = record("inventory");
        open(std::make_unique<game::PlayScene>(std::move(options)));
        auto* scene = current<game::PlayScene>();
        EXPECT_NE(scene, nullptr);
        // Points into the scene, so it is valid until that scene is replaced; a second enter()
        // points it at the new overlay.
        pause = scene ? scene->pause : nullptr;
        return scene;
    }

    Pause* pause = nullptr;
    std::vector<std::string> calls;
    std::vector<engine::InputEvent> reached_game;
};

// A world node that counts its steps, to see the pause stop it.
class Ticker : public engine::Node {
public:
    Ticker() : engine::Node("Ticker") {}
    int steps = 0;

protected:
    void _process(double) override { ++steps; }
};

TEST_F(PauseOverlay, EscOpensAndClosesItAndTheWorldStopsMeanwhile) {
    game::PlayScene* scene = enter(false);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->name(), "Pause");
    EXPECT_EQ(scene->find_child("Pause"), pause);
    // Put under the scene, so its count stands still exactly when the world does.
    auto* world = scene->emplace_child<Ticker>();
    int opened = 0;
    pause->opened.connect([&] { ++opened; });

    EXPECT_FALSE(pause->is_open);
    EXPECT_FALSE(pause->root()->is_visible_in_tree());
    key(Key::ESCAPE);
    EXPECT_TRUE(pause->is_open);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(tree.paused());
    EXPECT_TRUE(pause->root()->is_visible_in_tree());
    EXPECT_EQ(focused(), pause->button("Resume"));
    EXPECT_EQ(pause->hint()->text(), Pause::TOP_HINT);
    const int before = world->steps;
    run_for(0.2);
    EXPECT_EQ(world->steps, before) << "the world is paused";

    // Opening an open overlay must not emit the signal a second time.
    pause->open();  // the touch "Pause" button while it is open
    EXPECT_EQ(opened, 1);

    // If repeats counted, holding Esc would open and close the overlay over and over.
    key(Key::ESCAPE, /*echo=*/true);
    EXPECT_TRUE(pause->is_open) << "a held Esc's repeat does nothing";
    key(Key::ESCAPE);
    EXPECT_FALSE(pause->is_open);
    EXPECT_FALSE(tree.paused());
    EXPECT_EQ(focused(), nullptr);
    run_for(0.2);
    EXPECT_GT(world->steps, before);
    // The message is evaluated only when the check fails, and then the list has a front element.
    EXPECT_TRUE(reached_game.empty()) << reached_game.front().describe();
}

TEST_F(PauseOverlay, SettingsAndBackKeepThePlaceInTheMenu) {
    enter(false);
    key(Key::ESCAPE);
    click(pause->button("Settings"));
    EXPECT_EQ(pause->page(), Pause::Page::SETTINGS);
    EXPECT_EQ(pause->hint()->text(), Pause::SETTINGS_HINT);
    EXPECT_EQ(focused(), pause->settings_page()->category_button(game::SettingsMenu::GRAPHICS));
    // The page works while the world is paused.
    key(Key::RIGHT);
    key(Key::RIGHT);
    EXPECT_EQ(settings.window_mode, game::Settings::WindowMode::BORDERLESS);
    // From a sub-page Esc goes back one level and leaves the world paused.
    key(Key::ESCAPE);
    EXPECT_TRUE(pause->is_open);
    EXPECT_EQ(pause->page(), Pause::Page::TOP);
    EXPECT_EQ(focused(), pause->button("Settings"));
    click(pause->button("Settings"));
    click(pause->settings_page()->back_button());
    EXPECT_EQ(focused(), pause->button("Settings"));
    click(pause->button("Resume"));
    EXPECT_FALSE(pause->is_open);
    EXPECT_FALSE(tree.paused());
}

// F3 opens straight on the Debug page, closes the overlay from there, and changes over to it from
// another page. In a release build the overlay leaves the key unhandled, so it falls through to
// the recorder.
TEST_F(PauseOverlay, F3BelongsToTheDebugPageOfDebugBuildsOnly) {
    enter(false);
    EXPECT_EQ(pause->button("Debug"), nullptr);
    EXPECT_EQ(pause->debug_page(), nullptr);
    key(Key::F3);
    EXPECT_FALSE(pause->is_open);
    ASSERT_EQ(reached_game.size(), 1u) << "a release build leaves F3 to the game";
    EXPECT_EQ(reached_game[0].as<engine::KeyEvent>()->code, Key::F3);

    // Drops the F3 that the release build let through, since the final check expects that nothing
    // more gets past the overlay.
    reached_game.clear();
    enter(true);
    ASSERT_NE(pause->debug_page(), nullptr);
    key(Key::F3);
    EXPECT_TRUE(pause->is_open);
    EXPECT_EQ(pause->page(), Pause::Page::DEBUG);
    EXPECT_EQ(pause->hint()->text(), Pause::DEBUG_HINT);
    EXPECT_EQ(focused(), pause->debug_page()->back_button());
    key(Key::F3);
    EXPECT_FALSE(pause->is_open);
    EXPECT_FALSE(tree.paused());

    // From the settings page F3 shows the Debug page instead.
    key(Key::ESCAPE);
    click(pause->button("Settings"));
    key(Key::F3);
    EXPECT_EQ(pause->page(), Pause::Page::DEBUG);
    EXPECT_FALSE(pause->settings_page()->is_visible_in_tree());
    // Esc on the Debug page goes back with focus on "Debug"; Esc again closes.
    key(Key::ESCAPE);
    EXPECT_EQ(pause->page(), Pause::Page::TOP);
    EXPECT_EQ(focused(), pause->button("Debug"));
    key(Key::ESCAPE);
    EXPECT_FALSE(pause->is_open);
    // A Debug action resumes.
    key(Key::F3);
    // Emitted by hand in place of running a debug action; the overlay closes on the signal alone.
    pause->debug_page()->resume_requested.emit();
    EXPECT_FALSE(pause->is_open);
    EXPECT_TRUE(reached_game.empty());
}

TEST_F(PauseOverlay, QuitToMenuLiftsThePauseAndKeepsThePlayerSignedIn) {
    enter(false);
    // Entering already makes fetches of its own, so the list is compared with this copy and not
    // with an empty one.
    const std::vector<std::string> at_entry = calls;
    key(Key::ESCAPE);
    ASSERT_TRUE(tree.paused());
    click(pause->button("Quit to Menu"));
    // The click queues the change of scene; this frame carries it out.
    frame();
    EXPECT_FALSE(tree.paused());
    EXPECT_NE(current<game::MenuScreen>(), nullptr);
    EXPECT_EQ(session.username, "ann");
    EXPECT_EQ(session.token, "tok");
    EXPECT_EQ(calls, at_entry) << "nothing is sent about leaving";
    EXPECT_TRUE(backend.sent.empty());
}

TEST_F(PauseOverlay, AnOverlayThatGoesAwayOpenLeavesNothingPaused) {
    enter(false);
    key(Key::ESCAPE);
    ASSERT_TRUE(tree.paused());
    // Replaces the scene without closing the overlay first, so the overlay has to lift the pause
    // as it leaves the tree.
    screens.change_to(std::make_unique<game::MenuScreen>());
    frame();
    EXPECT_FALSE(tree.paused());
}

}  // namespace
