// The front end for real: the splash against refused and live ports, and the whole way from
// the start to the play scene in a window (under xvfb-run), against the local backend, driven
// by injected input, with the password kept in the test key ring and a second start signing
// in by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/app/frame_runner.h"
#include "engine/core/background_loader.h"
#include "engine/core/platform.h"
#include "engine/core/quit.h"
#include "engine/core/screens.h"
#include "engine/gfx/gl_frame.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/shader_program.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/net/http.h"
#include "engine/platform/display.h"
#include "engine/platform/sdl_window.h"
#include "engine/platform/secret_store.h"
#include "engine/platform/url_opener.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "engine/ui/gui.h"
#include "game/api/version_check.h"
#include "game/game_state.h"
#include "game/party/party.h"
#include "game/patcher.h"
#include "game/pause/pause.h"
#include "game/scenes/first_screen.h"
#include "game/scenes/loading/loading_screen.h"
#include "game/scenes/main/play_scene.h"
#include "game/scenes/menu/menu_screen.h"
#include "game/scenes/offline/offline_screen.h"
#include "game/scenes/sign_in/credentials.h"
#include "game/scenes/sign_in/sign_in_screen.h"
#include "game/session.h"
#include "game/settings.h"
#include "game/ui/widgets.h"
#include "integration/support_http_server.h"
#include "support/front_end_fixture.h"
#include "support/temp_dir.h"
#include "tools/devserver/backend.h"
#include "tools/devserver/http_server.h"

namespace {

namespace Key = engine::Key;

// Unset, empty and "0" all count as off; any other text, even "false", counts as on.
bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::string(v) != "0";
}

// ---- The splash on real sockets ---------------------------------------------------------------

class SplashOnTheNetwork : public test_support::FrontEndFixture {
protected:
    // The transport is cleared after the base fixture's SetUp, so nothing set up there can put one
    // back before the test body runs.
    void SetUp() override {
        test_support::FrontEndFixture::SetUp();
        game::Client::install_transport(nullptr);
    }
    // Both tests call this before they open the splash, so the backend address is in place by the
    // time its version check can start.
    void point_at(uint16_t port) {
        set_platform([&](engine::PlatformInfo& p) {
            p.args = {"--backend-url=http://127.0.0.1:" + std::to_string(port)};
        });
    }
    // Frames of 1/16 s (exact in binary), with real time for the sockets, until the splash has
    // handed over.
    int frames_until_switch(game::LoadingScreen* splash) {
        // The handle turns false once the screen is freed; the raw pointer could not tell, and
        // would dangle after the switch.
        const engine::Handle<game::LoadingScreen> alive(splash);
        // The bound is 400 × 0.0625 = 25 s of game time, but only about 0.8 s of sleeping, so a
        // splash that hangs fails quickly.
        for (int i = 1; i <= 400; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frame(0.0625);
            if (!alive) return i;
        }
        // Fails both callers: one expects exactly 48, the other more than 0.
        return -1;
    }
};

// The count starts after `settle`, yet the full 48 × 0.0625 = 3.0 s is expected, so the test
// relies on `settle` adding nothing to the splash's clock. A step that binary cannot hold exactly,
// such as 0.1, could round the sum to just under 3.0 and cost one more frame.
TEST_F(SplashOnTheNetwork, ARefusedPortEndsTheCheckAtOnceAndTheMinimumDecides) {
    point_at(test_support::refused_port());
    open(std::make_unique<game::LoadingScreen>());
    auto* splash = current<game::LoadingScreen>();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(settle([&] { return splash->check_done() && splash->sign_in_loaded(); }));
    // Verdict and elapsed time are read before the frames below, because `splash` dangles once the
    // switch has freed it.
    EXPECT_EQ(splash->verdict(), game::VersionCheck::Verdict::OFFLINE);
    EXPECT_LT(splash->elapsed(), 1.0) << "refused: answered long before the timeout";
    EXPECT_EQ(frames_until_switch(splash), 48) << "3.0 s in frames of 1/16 s";
    EXPECT_NE(current<game::OfflineScreen>(), nullptr);
}

TEST_F(SplashOnTheNetwork, TheLocalBackendSaysCurrentOrOutdated) {
    // Each pass gets its own state folder, backend and port, so nothing stored for the first
    // verdict reaches the second.
    for (bool outdated : {false, true}) {
        SCOPED_TRACE(outdated ? "outdated" : "current");
        test_support::TempDir state("splash-backend");
        devserver::Options options;
        options.state_path = state.path() + "/state.json";
        // Only the outdated pass overrides the version; the other keeps the backend's default,
        // which has to count as current for the sign-in screen to follow.
        if (outdated) options.latest_version = "999.0";
        devserver::Backend backend_logic(options);
        devserver::HttpServer server(backend_logic);
        ASSERT_TRUE(server.start(0));
        server.run_in_thread();
        point_at(server.port());
        open(std::make_unique<game::LoadingScreen>());
        auto* splash = current<game::LoadingScreen>();
        ASSERT_NE(splash, nullptr);
        // Any positive count will do here: the reply comes over a real socket, so the exact frame
        // is not fixed.
        ASSERT_GT(frames_until_switch(splash), 0);
        ASSERT_NE(screens.current(), nullptr);
        EXPECT_EQ(screens.current()->name(), outdated ? "Update" : "SignIn");
        if (outdated) {
            EXPECT_EQ(game::VersionCheck::latest(), "999.0");
        }
        server.stop();
    }
}

// ---- The whole front end in a window ----------------------------------------------------------

// One run of the client, as the application runs it: its services, a window, the screens and
// the frame order, starting at the first screen.
class ClientRun {
public:
    // The member initialisers have registered every service before this body runs. The first
    // screen is opened last because it takes no arguments: settings, saved state, tree and GUI
    // must be ready for it to find.
    ClientRun(engine::SdlWindow& window, uint16_t port) : _window(window), _platform(platform_for(port)) {
        _settings.start();
        _game_state.load();
        _screens.attach(&_tree);
        _gui.attach(_tree, _input.dispatcher());
        game::open_first_screen();
    }
    // Tears down from the users to what they use: screens and nodes first, then the GUI and the
    // runner, and the graphics caches at the end. The caller's window must outlive this object,
    // since releasing GL objects needs its context.
    ~ClientRun() {
        _screens.attach(nullptr);
        while (_tree.root()->child_count() > 0) _tree.root()->free_child(_tree.root()->child(0));
        _gui.detach();
        _runner.reset();
        engine::ShaderProgram::clear_cache();
        // Comes last so that deletes queued by the steps above are carried out while the window
        // still exists.
        engine::gl::flush_deletes();
    }

    // One frame through the client's frame runner; false once the program asked to end.
    bool frame() {
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - _previous).count();
        _previous = now;
        // The first frame gets 0.0, because `_previous` dates from construction and the time spent
        // opening the first screen would otherwise arrive as one large step.
        if (!_runner->frame(_frames++ == 0 ? 0.0 : elapsed)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        return true;
    }
    // Frames until `done` (false after 20 s of real time or when the program ended).
    bool until(const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds runs no frame. The
        // limit is real time, as the sockets and the loader do not follow the frame clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline || !frame()) return false;
        }
        return true;
    }
    template <class T>
    T* current() const {
        // Null when another screen, or none, is current; the tests use that to wait for a switch.
        return dynamic_cast<T*>(_screens.current());
    }
    // Press and release go in together with no frame between them, so code that polls for a held
    // key at frame time may not see it.
    void key(engine::KeyCode code) {
        _input.inject(engine::key_event(code, true));
        _input.inject(engine::key_event(code, false));
    }
    void type(const std::string& text) { _input.inject(engine::TextEvent{text}); }
    // Layout is refreshed first, as a control that has just appeared or moved may not have its
    // final rectangle until then. The motion event puts the pointer over the control before the
    // button goes down.
    void click(engine::Control* c) {
        _gui.update_layout();
        const engine::Vec2 at = c->screen_rect().center();
        _input.inject(engine::MouseMotionEvent{.position = at});
        _input.inject(
            engine::MouseButtonEvent{.button = engine::MouseButton::LEFT, .position = at, .pressed = true});
        _input.inject(
            engine::MouseButtonEvent{.button = engine::MouseButton::LEFT, .position = at, .pressed = false});
    }
    engine::Control* focused() const { return _gui.focus_owner(); }
    engine::QuitRequest& quit() { return _quit; }
    game::Session& session() { return _session; }
    engine::FrameRunner& runner() { return *_runner; }

private:
    // Static because the constructor's initialiser list calls it before the other members exist.
    static engine::PlatformInfo platform_for(uint16_t port) {
        engine::PlatformInfo info;
        info.args = {"--backend-url=http://127.0.0.1:" + std::to_string(port)};
        info.debug_build = engine::is_debug_build();
        return info;
    }

    // Declaration order matters below: each service stands before its slot, so the slot is
    // destroyed first and no registration outlives its object. The window is only borrowed.
    engine::SdlWindow& _window;
    engine::PlatformInfo _platform;
    engine::ScopedService<engine::PlatformInfo> _platform_slot{_platform};
    engine::ScopedService<engine::DisplayServer> _display_slot{_window};
    engine::LibsecretStore _key_ring{game::Credentials::SCHEMA};
    engine::ScopedService<engine::SecretStore> _key_ring_slot{_key_ring};
    engine::RecordingUrlOpener _urls;
    engine::ScopedService<engine::UrlOpener> _urls_slot{_urls};
    game::Settings _settings;
    engine::ScopedService<game::Settings> _settings_slot{_settings};
    game::GameState _game_state;
    engine::ScopedService<game::GameState> _game_state_slot{_game_state};
    game::Session _session;
    engine::ScopedService<game::Session> _session_slot{_session};
    game::Party _party;
    engine::ScopedService<game::Party> _party_slot{_party};
    game::Patcher _patcher;
    engine::ScopedService<game::Patcher> _patcher_slot{_patcher};
    game::VersionCheck::LatestVersion _latest;
    engine::ScopedService<game::VersionCheck::LatestVersion> _latest_slot{_latest};
    engine::QuitRequest _quit;
    engine::ScopedService<engine::QuitRequest> _quit_slot{_quit};
    engine::Input _input;
    engine::ScopedService<engine::Input> _input_slot{_input};
    engine::Gui _gui;
    engine::ScopedService<engine::Gui> _gui_slot{_gui};
    engine::BackgroundLoader _loader;
    engine::ScopedService<engine::BackgroundLoader> _loader_slot{_loader};
    engine::MainView _main_view;
    engine::ScopedService<engine::MainView> _main_view_slot{_main_view};
    engine::SceneTree _tree;
    engine::Screens _screens;
    engine::ScopedService<engine::Screens> _screens_slot{_screens};
    // Held by pointer so that the destructor can drop the runner before it clears the shader
    // cache; declared after the tree it is built on.
    std::unique_ptr<engine::FrameRunner> _runner = std::make_unique<engine::FrameRunner>(_tree, &_window);
    std::chrono::steady_clock::time_point _previous = std::chrono::steady_clock::now();
    int _frames = 0;
};

TEST(FrontEndEndToEnd, SignInRememberedPlayQuitAndSignInByItselfNextTime) {
    // The password goes to the real key ring: only the private one of scripts/with-test-keyring.
    if (!env_set("HOLLOWQUINCE_REQUIRE_KEYRING")) GTEST_SKIP() << "runs inside scripts/with-test-keyring";
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        // FAIL returns from the test just as GTEST_SKIP does; the variable turns a missing display
        // from a skip into an error.
        if (env_set("HOLLOWQUINCE_REQUIRE_RENDER")) FAIL() << "no display";
        GTEST_SKIP() << "no display (run under xvfb-run)";
    }
    // Both runs share this folder and the one backend, which is how the second run finds the
    // remembered name and the same account.
    test_support::TempDir user("e2e-user");
    engine::DataFolder data_folder = engine::DataFolder::fixed(user.path());
    engine::ScopedService<engine::DataFolder> data_folder_slot(data_folder);
    ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
    devserver::Options options;
    options.state_path = user.path() + "/devserver.json";
    devserver::Backend backend(options);
    devserver::HttpServer server(backend);
    ASSERT_TRUE(server.start(0));
    server.run_in_thread();

    // A window per start: a quit ends a window's loop for good, as it ends the program.
    engine::WindowOptions window_options;
    // Frames are paced by the short sleep in `ClientRun::frame`, not by the display.
    window_options.vsync = engine::VSync::OFF;
    std::unique_ptr<engine::SdlWindow> window = engine::SdlWindow::create(window_options);
    ASSERT_NE(window, nullptr);

    {
        // The inner scope destroys the run, and with it the GL objects, before the window is
        // replaced.
        ClientRun run(*window, server.port());
        ASSERT_TRUE(run.frame());
        ASSERT_NE(run.current<game::LoadingScreen>(), nullptr) << "the splash comes first";
        ASSERT_TRUE(run.until([&] { return run.current<game::SignInScreen>() != nullptr; }));
        auto* sign_in = run.current<game::SignInScreen>();
        EXPECT_EQ(run.focused(), sign_in->username_field()) << "nothing remembered yet";
        run.type("demo");
        // Enter moves the focus on to the password field, so the second "demo" lands there and not
        // after the user name.
        run.key(Key::ENTER);
        run.type("demo");
        run.click(sign_in->remember_box());
        ASSERT_TRUE(sign_in->remember_box()->button_pressed());
        run.click(sign_in->sign_in_button());
        ASSERT_TRUE(run.until([&] { return run.current<game::MenuScreen>() != nullptr; }));
        EXPECT_EQ(run.session().username, "demo");
        // A missing file reads as empty, which fails the first check; the second alone would pass
        // on it.
        const std::string file = engine::files::read_text(game::Credentials::file_path()).value_or("");
        EXPECT_NE(file.find("demo"), std::string::npos);
        // User name and password are both "demo", so searching for the value would prove nothing;
        // the check looks for the word "password" instead.
        EXPECT_EQ(file.find("password"), std::string::npos) << "the password is in the key ring only";

        auto* menu = run.current<game::MenuScreen>();
        ASSERT_EQ(run.focused(), menu->button("Play"));
        run.key(Key::ENTER);
        ASSERT_TRUE(run.until([&] { return run.current<game::PlayScene>() != nullptr; }));
        auto* play = run.current<game::PlayScene>();
        ASSERT_FALSE(play->rejected) << "the backend's map was decoded";
        EXPECT_GT(play->map.cols(), 0);
        EXPECT_EQ(play->map_def->id, "starter_beach");
        // The world and its statistics are those of a drawn frame, so a few must run after the
        // switch before they are read.
        for (int i = 0; i < 10; ++i) run.frame();
        ASSERT_EQ(run.runner().drawn_world(), &play->world) << "the frame draws the play scene's world";
        EXPECT_GT(run.runner().world_stats().objects_drawn, 0u) << "its map is on screen";

        run.key(Key::ESCAPE);
        run.frame();
        ASSERT_TRUE(play->pause->is_open);
        run.click(play->pause->button("Quit to Menu"));
        ASSERT_TRUE(run.until([&] { return run.current<game::MenuScreen>() != nullptr; }));
        EXPECT_EQ(run.runner().drawn_world(), nullptr) << "the menu draws no 3D world";
        run.key(Key::ESCAPE);
        // No frame runs between the key and this check: injected input has to take effect at once.
        EXPECT_TRUE(run.quit().requested());
        EXPECT_FALSE(run.frame()) << "the window's loop ends";
    }
    // The new window is created before the assignment destroys the old one, so both exist for a
    // moment.
    window = engine::SdlWindow::create(window_options);
    ASSERT_NE(window, nullptr);
    {
        ClientRun run(*window, server.port());
        // The sign-in screen must still appear first; the menu then has to follow although this
        // run injects no event.
        ASSERT_TRUE(run.until([&] { return run.current<game::SignInScreen>() != nullptr; }));
        ASSERT_TRUE(run.until([&] { return run.current<game::MenuScreen>() != nullptr; }))
            << "the remembered pair signs in with no input";
        EXPECT_EQ(run.session().username, "demo");
        EXPECT_FALSE(run.session().token.empty());
        // A second store on the same schema reads the entry straight from the key ring,
        // independently of the client's own instance.
        engine::LibsecretStore key_ring(game::Credentials::SCHEMA);
        EXPECT_EQ(key_ring.lookup(game::Credentials::ENTRY), "demo");
    }
    // The window goes once the last run is gone, then the server, and the resources that the runs
    // used are shut down last.
    window.reset();
    server.stop();
    engine::resources::shutdown();
}

}  // namespace
