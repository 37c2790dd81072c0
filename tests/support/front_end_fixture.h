#pragma once
// A whole front end in a test: a scene tree with the screens, the GUI, input, the background
// loader and fresh process-wide services (session, settings, local progress, party, pack guard,
// newest version, quit request), the client's requests answered by a ScriptedBackend, secrets
// kept in memory, URLs recorded instead of opened, the packaged resources of the build and a
// temp user data folder. `frame` runs one frame as the game's loop does.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_buses.h"
#include "engine/audio/audio_server.h"
#include "engine/core/background_loader.h"
#include "engine/core/node.h"
#include "engine/core/platform.h"
#include "engine/core/quit.h"
#include "engine/core/screens.h"
#include "engine/core/service.h"
#include "engine/input/events.h"
#include "engine/input/input.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/net/http.h"
#include "engine/platform/display.h"
#include "engine/platform/secret_store.h"
#include "engine/platform/url_opener.h"
#include "engine/ui/control.h"
#include "engine/ui/gui.h"
#include "game/api/version_check.h"
#include "game/game_state.h"
#include "game/party/party.h"
#include "game/patcher.h"
#include "game/session.h"
#include "game/settings.h"
#include "support/scripted_backend.h"
#include "support/temp_dir.h"

#ifndef HOLLOWQUINCE_ASSETS_DIR
#define HOLLOWQUINCE_ASSETS_DIR "assets"
#endif

namespace test_support {

class FrontEndFixture : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    FrontEndFixture() {
        engine::set_ui_viewport_size({1280, 720});
        gui.attach(tree, input.dispatcher());
        screens.attach(&tree);
    }
    ~FrontEndFixture() override {
        screens.attach(nullptr);
        // The screens go while every service they use is still installed.
        while (tree.root()->child_count() > 0) tree.root()->free_child(tree.root()->child(0));
        gui.detach();
        engine::resources::shutdown();
    }

    void SetUp() override {
        ASSERT_FALSE(user_dir.path().empty());
        ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
    }

    // A build flag of the platform (debug or release behaviour) for what the test builds next.
    void set_platform(const std::function<void(engine::PlatformInfo&)>& edit) { edit(platform_info); }

    // Replaces the current screen at the end of the coming frame (as the game does).
    void open(std::unique_ptr<engine::Node> screen) {
        screens.change_to(std::move(screen));
        tree.flush_end_of_frame();
        gui.update_layout();
    }
    template <class T>
    T* current() const {
        return dynamic_cast<T*>(screens.current());
    }

    // One frame: finished loads hand over, the tree steps (game and real time alike), layout.
    void frame(double delta = FRAME) {
        loader.poll();
        engine::net::poll();
        tree.process_frame(delta, delta);
        gui.process(delta);
        gui.update_layout();
    }
    // Frames of `delta` until `seconds` of game time have passed.
    void run_for(double seconds, double delta = FRAME) {
        const int frames = static_cast<int>(seconds / delta + 0.5);
        for (int i = 0; i < frames; ++i) frame(delta);
    }
    // Frames without game time until `done` holds (the worker thread gets real time to finish);
    // false after 10 s.
    bool settle(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame(0.0);
        }
        return true;
    }

    void key(engine::KeyCode code, bool echo = false) {
        input.inject(engine::key_event(code, true, {}, echo));
        if (!echo) input.inject(engine::key_event(code, false));
    }
    void type(const std::string& text) { input.inject(engine::TextEvent{text}); }
    void click(engine::Control* c, int button = engine::MouseButton::LEFT) {
        gui.update_layout();
        const engine::Vec2 at = c->screen_rect().center();
        input.inject(engine::MouseMotionEvent{.position = at});
        input.inject(engine::MouseButtonEvent{.button = button, .position = at, .pressed = true});
        input.inject(engine::MouseButtonEvent{.button = button, .position = at, .pressed = false});
    }
    engine::Control* focused() const { return gui.focus_owner(); }

    TempDir user_dir{"front-end"};
    engine::DataFolder data_folder = engine::DataFolder::fixed(user_dir.path());
    engine::ScopedService<engine::DataFolder> data_folder_slot{data_folder};
    engine::PlatformInfo platform_info = [] {
        engine::PlatformInfo info;
        info.debug_build = engine::is_debug_build();
        return info;
    }();
    engine::ScopedService<engine::PlatformInfo> platform_slot{platform_info};
    engine::RecordingDisplay display;
    engine::ScopedService<engine::DisplayServer> display_slot{display};
    engine::RecordingAudio audio;
    engine::ScopedService<engine::AudioServer> audio_slot{audio};
    engine::MemorySecretStore secrets;
    engine::ScopedService<engine::SecretStore> secrets_slot{secrets};
    engine::RecordingUrlOpener urls;
    engine::ScopedService<engine::UrlOpener> urls_slot{urls};
    game::Settings settings;
    engine::ScopedService<game::Settings> settings_slot{settings};
    game::GameState game_state;
    engine::ScopedService<game::GameState> game_state_slot{game_state};
    game::Session session;
    engine::ScopedService<game::Session> session_slot{session};
    game::Party party;
    engine::ScopedService<game::Party> party_slot{party};
    game::Patcher patcher;
    engine::ScopedService<game::Patcher> patcher_slot{patcher};
    game::VersionCheck::LatestVersion latest;
    engine::ScopedService<game::VersionCheck::LatestVersion> latest_slot{latest};
    engine::QuitRequest quit;
    engine::ScopedService<engine::QuitRequest> quit_slot{quit};
    engine::Input input;
    engine::ScopedService<engine::Input> input_slot{input};
    engine::Gui gui;
    engine::ScopedService<engine::Gui> gui_slot{gui};
    engine::BackgroundLoader loader;
    engine::ScopedService<engine::BackgroundLoader> loader_slot{loader};
    ScriptedBackend backend;
    engine::SceneTree tree;
    engine::Screens screens;
    engine::ScopedService<engine::Screens> screens_slot{screens};
};

}  // namespace test_support
