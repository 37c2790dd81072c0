/*
 * Checks that settings are read from the config file, cleaned, stored again and applied to the
 * window and the mixer. The display and audio servers here record the calls they receive, so tests
 * can compare exact call lists and their order, while snapshot() turns the stored fields into one
 * line for comparison. start() loads the file and applies everything; a setter cleans its value,
 * applies it and saves at once. A bad value falls back or is clamped on its own and never spoils
 * the other keys.
 */
#include "game/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio_buses.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/platform/display.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using engine::RecordingAudio;
using engine::RecordingDisplay;
using engine::RecordingDisplayOptions;
using engine::Size2i;
using engine::WindowModeKind;
using game::Settings;
using WindowMode = Settings::WindowMode;
using VSyncMode = Settings::VSyncMode;
using Calls = std::vector<std::string>;

// A temp user data folder, a desktop platform, fresh recording servers and a fresh Settings.
class SettingsTest : public ::testing::Test {
protected:
    // The data folder comes first, because the settings path is resolved through it, and the
    // settings slot comes last, when everything it may call is in place.
    void SetUp() override {
        ASSERT_FALSE(_tmp.path().empty());
        _dir = _tmp.path();
        // The assignment inside the call fills the member first and then hands that same member to
        // the slot, which refers to it for the rest of the test.
        _folder_scope.emplace(_folder = engine::DataFolder::fixed(_dir));
        use_display(RecordingDisplayOptions{.headless = false});
        _audio_scope.emplace(*_audio);
        _settings_scope.emplace(_settings);
    }
    // Releases the slots in the reverse order of SetUp().
    void TearDown() override {
        _settings_scope.reset();
        _audio_scope.reset();
        _display_scope.reset();
        _folder_scope.reset();
    }

    void use_display(const RecordingDisplayOptions& options) {
        // The slot refers to the current display, so it has to be emptied before the next line
        // destroys that display. This matters on the second call, when a test replaces the one
        // made in SetUp().
        _display_scope.reset();
        _display = std::make_unique<RecordingDisplay>(options);
        _display_scope.emplace(*_display);
    }
    void write_file(const std::string& text) {
        ASSERT_TRUE(engine::files::write_text_atomic(engine::files::user_path("settings.cfg"), text));
    }
    engine::ConfigFile saved_file() const {
        engine::ConfigFile cfg;
        // A function that returns a value cannot use ASSERT, so on a failed load the caller gets
        // whatever the config then holds and its own comparison fails as well.
        EXPECT_TRUE(cfg.load(engine::files::user_path("settings.cfg")));
        return cfg;
    }

    test_support::TempDir _tmp{"settings"};
    std::string _dir;
    engine::DataFolder _folder{""};
    engine::PlatformInfo _platform;
    engine::ScopedService<engine::PlatformInfo> _platform_scope{_platform};
    std::unique_ptr<RecordingDisplay> _display;
    std::unique_ptr<RecordingAudio> _audio = std::make_unique<RecordingAudio>();
    Settings _settings;
    std::optional<engine::ScopedService<engine::DataFolder>> _folder_scope;
    std::optional<engine::ScopedService<engine::DisplayServer>> _display_scope;
    std::optional<engine::ScopedService<engine::AudioServer>> _audio_scope;
    std::optional<engine::ScopedService<Settings>> _settings_scope;
};

// Every stored field in one comparable line.
std::string snapshot(const Settings& s) {
    // touch_ui is left out because it is decided anew at each start and not stored. Volumes are
    // compared to four decimals.
    return engine::strformat(
        "vol %.4f/%.4f/%.4f mode %d res %dx%d vsync %d stats %d map '%s' seed %lld unlock %d",
        s.master_volume, s.music_volume, s.sfx_volume, static_cast<int>(s.window_mode), s.resolution.w,
        s.resolution.h, static_cast<int>(s.vsync), s.show_stats, s.debug_start_map.c_str(),
        static_cast<long long>(s.debug_start_seed), s.debug_unlock_all);
}

struct LoadCase {
    const char* label;
    const char* file;
    // Null means that the file must leave every field at its default.
    std::function<void(Settings&)> expect;  // changes from the defaults
};

// GoogleTest finds this overload through the type's namespace and prints the label with it;
// without it a failing case would be shown as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.label;
}

class SettingsLoad : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, ReadsFileIntoFields) {
    write_file(GetParam().file);
    _settings.load();
    // Starts from the defaults, so a case names only the fields its file should change.
    Settings expected;
    if (GetParam().expect) GetParam().expect(expected);
    EXPECT_EQ(snapshot(_settings), snapshot(expected)) << GetParam().file;
}

// Changes nothing, so it has the same effect as a null expectation.
const auto RES_DEFAULT = [](Settings&) {};

// The default mode is WINDOWED, so the older fullscreen flag turns it into BORDERLESS only when
// window_mode is absent; a window_mode that cannot be read still blocks the flag. Numbers outside
// an enum's range fall back to the default and are not clamped. Volumes differ: finite ones are
// clamped to 0..1, while nan, inf and 1e999 keep the default, so music=-1e999 stays at 1.0 and
// does not become 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsLoad,
    ::testing::Values(
        LoadCase{"legacy_fullscreen", "[display]\nfullscreen=true\n",
                 [](Settings& s) { s.window_mode = WindowMode::BORDERLESS; }},
        LoadCase{"newer_key_wins", "[display]\nwindow_mode=0\nfullscreen=true\n", nullptr},
        LoadCase{"malformed_mode_still_wins", "[display]\nwindow_mode=\"big\"\nfullscreen=true\n", nullptr},
        LoadCase{"mode_fullscreen", "[display]\nwindow_mode=2\n",
                 [](Settings& s) { s.window_mode = WindowMode::FULLSCREEN; }},
        LoadCase{"mode_out_of_range", "[display]\nwindow_mode=3\n", nullptr},
        LoadCase{"resolution_times_sign",
                 "[display]\nresolution=\"1920\xC3\x97"
                 "1080\"\n",
                 [](Settings& s) {
                     // The multiplication sign, C3 97 in UTF-8, separates the two numbers just as
                     // an x does. The literal is split because a hex escape would otherwise take
                     // in the digits that follow it.
                     s.resolution = {1920, 1080};
                 }},
        LoadCase{"resolution_empty_pieces", "[display]\nresolution=\"x2560xx1440x\"\n",
                 [](Settings& s) {
                     // Empty pieces are dropped before counting, so "x2560xx1440x" leaves just
                     // 2560 and 1440.
                     s.resolution = {2560, 1440};
                 }},
        LoadCase{"resolution_minimum", "[display]\nresolution=\"640x360\"\n",
                 [](Settings& s) {
                     // The smallest size that is accepted. When loading, one side below its limit
                     // discards the whole text, so 800x300 gives the default and not 800x360.
                     s.resolution = {640, 360};
                 }},
        LoadCase{"resolution_one_piece", "[display]\nresolution=\"1920\"\n", RES_DEFAULT},
        LoadCase{"resolution_three_pieces", "[display]\nresolution=\"1920x1080x2\"\n", RES_DEFAULT},
        LoadCase{"resolution_too_short", "[display]\nresolution=\"800x300\"\n", RES_DEFAULT},
        LoadCase{"resolution_too_narrow", "[display]\nresolution=\"600x800\"\n", RES_DEFAULT},
        LoadCase{"resolution_not_whole", "[display]\nresolution=\"1920.5x1080\"\n", RES_DEFAULT},
        LoadCase{"resolution_signs", "[display]\nresolution=\"+1920x-1080\"\n", RES_DEFAULT},
        LoadCase{"resolution_overflow", "[display]\nresolution=\"99999999999999x1080\"\n", RES_DEFAULT},
        LoadCase{"resolution_not_text", "[display]\nresolution=1920\n", RES_DEFAULT},
        LoadCase{"volumes_clamped", "[audio]\nmaster=2.5\nmusic=-3\nsfx=0.25\n",
                 [](Settings& s) {
                     // The master value 2.5 is clamped to 1.0, which is also the default, so it
                     // needs no line here.
                     s.music_volume = 0.0;
                     s.sfx_volume = 0.25;
                 }},
        LoadCase{"volumes_non_finite_or_garbage", "[audio]\nmaster=nan\nmusic=inf\nsfx=\"loud\"\n", nullptr},
        LoadCase{"volume_out_of_double_range", "[audio]\nmaster=1e999\nmusic=-1e999\nsfx=0.5\n",
                 [](Settings& s) { s.sfx_volume = 0.5; }},
        LoadCase{"vsync_out_of_range", "[display]\nvsync=7\n", nullptr},
        LoadCase{"vsync_whole_real", "[display]\nvsync=2.0\n",
                 [](Settings& s) { s.vsync = VSyncMode::ADAPTIVE; }},
        LoadCase{"vsync_off", "[display]\nvsync=0\n", [](Settings& s) { s.vsync = VSyncMode::OFF; }},
        LoadCase{
            "debug_values",
            "[display]\nshow_stats=true\n[debug]\nstart_map=\"mossy_cave\"\nstart_seed=-5\nunlock_all=true\n",
            [](Settings& s) {
                // The file also holds start_seed=-5, which is missing here on purpose: a negative
                // seed is read as -1, the default that means no seed was chosen.
                s.show_stats = true;
                s.debug_start_map = "mossy_cave";
                s.debug_unlock_all = true;
            }},
        LoadCase{"seed_kept", "[debug]\nstart_seed=77\n", [](Settings& s) { s.debug_start_seed = 77; }},
        LoadCase{"seed_out_of_range", "[debug]\nstart_seed=1e30\n", nullptr},
        LoadCase{"garbage_file", "\x01\x02 not a settings file\n[[[\nmaster=0.1\n", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsTest, MissingFileKeepsDefaultsAndWritesNothing) {
    _settings.start();
    EXPECT_EQ(snapshot(_settings), snapshot(Settings{}));
    // Starting without a file must not create one; the file first appears when a setter saves.
    EXPECT_FALSE(engine::files::exists(engine::files::user_path("settings.cfg")));
}

// The file is rewritten whole with the ten keys; the older flag disappears.
TEST_F(SettingsTest, SaveWritesExactlyTheTenKeys) {
    write_file("[display]\nfullscreen=true\n[other]\nstray=1\n");
    _settings.load();
    // Any setter saves all keys, so this one call is enough to rewrite the file.
    _settings.set_show_stats(true);

    engine::ConfigFile expected;
    expected.set_real("audio", "master", 1.0);
    expected.set_real("audio", "music", 1.0);
    expected.set_real("audio", "sfx", 1.0);
    // This 1 comes from the older fullscreen flag, which load() turned into BORDERLESS; the
    // default would be 0.
    expected.set_int("display", "window_mode", 1);
    expected.set_string("display", "resolution", "1280x720");
    expected.set_int("display", "vsync", 1);
    expected.set_bool("display", "show_stats", true);
    expected.set_string("debug", "start_map", "");
    expected.set_int("debug", "start_seed", -1);
    expected.set_bool("debug", "unlock_all", false);
    EXPECT_EQ(saved_file().serialize(), expected.serialize());
}

TEST_F(SettingsTest, SettersSanitiseAndRoundTrip) {
    struct Case {
        std::function<void(Settings&)> act;
        // Null means that the fields must end at their defaults.
        std::function<void(Settings&)> expect;
    };
    const Case cases[] = {
        {[](Settings& s) {
             // A setter raises each side to its minimum and keeps the request, where loading the
             // same text would fall back to the default size.
             s.set_resolution({100, 100});
         },
         [](Settings& s) {
             s.resolution = {640, 360};
         }},
        {[](Settings& s) {
             // Only the width is too small, so 600 becomes 640 and the height of 800 stays.
             s.set_resolution({600, 800});
         },
         [](Settings& s) {
             s.resolution = {640, 800};
         }},
        {[](Settings& s) {
             s.set_resolution({2560, 1440});
         },
         [](Settings& s) {
             s.resolution = {2560, 1440};
         }},
        {[](Settings& s) { s.set_vsync(7); }, nullptr},
        {[](Settings& s) { s.set_vsync(VSyncMode::ADAPTIVE); },
         [](Settings& s) { s.vsync = VSyncMode::ADAPTIVE; }},
        {[](Settings& s) { s.set_window_mode(3); }, nullptr},
        {[](Settings& s) { s.set_window_mode(-1); }, nullptr},
        {[](Settings& s) { s.set_window_mode(2); },
         [](Settings& s) { s.window_mode = WindowMode::FULLSCREEN; }},
        {[](Settings& s) { s.set_debug_start("mossy_cave", -5); },
         [](Settings& s) { s.debug_start_map = "mossy_cave"; }},
        {[](Settings& s) {
             // Moves both fields off their defaults first, so that the second call has something
             // to reset.
             s.set_debug_start("town", 12);
             s.set_debug_start("", -1);
         },
         nullptr},
        {[](Settings& s) {
             // 1.5 ends at 1.0, the default, which is why only the other two volumes appear in the
             // expectation.
             s.set_master_volume(1.5);
             s.set_music_volume(-0.25);
             s.set_sfx_volume(0.3);
         },
         [](Settings& s) {
             s.music_volume = 0.0;
             s.sfx_volume = 0.3;
         }},
        {[](Settings& s) {
             s.set_sfx_volume(0.3);
             // A volume that is not a number is ignored, and the earlier 0.3 stays rather than
             // going back to the default.
             s.set_sfx_volume(std::nan(""));
         },
         [](Settings& s) { s.sfx_volume = 0.3; }},
        {[](Settings& s) {
             s.set_show_stats(true);
             s.set_debug_unlock_all(true);
         },
         [](Settings& s) {
             s.show_stats = true;
             s.debug_unlock_all = true;
         }},
    };
    for (const Case& c : cases) {
        // Removes the last case's file, so the reload below reads only what this case has saved.
        fs::remove(engine::files::user_path("settings.cfg"));
        Settings s;
        c.act(s);
        Settings expected;
        if (c.expect) c.expect(expected);
        EXPECT_EQ(snapshot(s), snapshot(expected));
        Settings reloaded;
        // No save was asked for in between: the setters alone must have written the file.
        reloaded.load();
        EXPECT_EQ(snapshot(reloaded), snapshot(expected)) << "after reload";
    }
}

TEST_F(SettingsTest, BusVolumes) {
    struct Case {
        double volume;
        bool mute;
        double db;
    };
    // The level is 20 * log10(volume), so 0.5 gives -6.0206 dB and 0.1 gives -20 dB. At 0.001 and
    // below the bus is muted and held at -80 dB, which also avoids the logarithm of zero. 3.0 is
    // clamped to 1.0 and gives 0 dB.
    const Case cases[] = {
        {0.0005, true, -80.0}, {0.001, true, -80.0}, {0.0, true, -80.0}, {0.5, false, -6.0206},
        {1.0, false, 0.0},     {0.1, false, -20.0},  {3.0, false, 0.0},
    };
    for (const Case& c : cases) {
        // All three get the same volume, so one expected row serves for every bus below.
        _settings.set_master_volume(c.volume);
        _settings.set_music_volume(c.volume);
        _settings.set_sfx_volume(c.volume);
        for (const char* bus : {"Master", "Music", "SFX"}) {
            const int index = _audio->bus_index(bus);
            ASSERT_GE(index, 0) << bus;
            EXPECT_EQ(_audio->bus_mute(index), c.mute) << bus << " at " << c.volume;
            EXPECT_NEAR(_audio->bus_volume_db(index), c.db, 1e-3) << bus << " at " << c.volume;
        }
    }
    // The missing buses were made once each, at the end, and routed to the master.
    ASSERT_EQ(_audio->bus_count(), 3);
    EXPECT_EQ(_audio->bus_name(1), "Music");
    EXPECT_EQ(_audio->bus_name(2), "SFX");
    EXPECT_EQ(_audio->bus_send(1), "Master");
    EXPECT_EQ(_audio->bus_send(2), "Master");
    // The master is the end of the chain and sends to no other bus.
    EXPECT_EQ(_audio->bus_send(0), "");
}

TEST_F(SettingsTest, MissingBusesAndFullMixer) {
    // Without a master bus: its volume does nothing, the others are made but send nowhere.
    _audio->remove_all_buses();
    // Forgets the removal itself, so the list below starts with what apply() does.
    _audio->clear_calls();
    _settings.apply();
    EXPECT_EQ(_audio->calls(),
              (Calls{"add_bus", "set_bus_name 0 Music", "set_bus_mute 0 false", "set_bus_volume_db 0 0.00",
                     "add_bus", "set_bus_name 1 SFX", "set_bus_mute 1 false", "set_bus_volume_db 1 0.00"}));

    // A mixer that takes no more buses: only the master is set.
    RecordingAudio full(1);
    // Takes the place of the fixture's mixer for the rest of this test.
    engine::ScopedService<engine::AudioServer> full_scope(full);
    _settings.set_master_volume(0.5);
    _settings.set_music_volume(0.5);
    // Setting the music volume tries to add a bus once. The mixer refuses, and nothing further may
    // be called, since there is no index to name or set.
    EXPECT_EQ(full.calls(), (Calls{"set_bus_mute 0 false", "set_bus_volume_db 0 -6.02", "add_bus"}));
    EXPECT_EQ(full.bus_count(), 1);
}

struct WindowCase {
    const char* label;
    RecordingDisplayOptions display;
    // The size already chosen before act runs; it is set without causing a call.
    Size2i resolution;
    std::function<void(Settings&)> act;
    // The complete list in order; a call too many fails the case just as a missing one does.
    Calls expect;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.label;
}

class SettingsWindow : public SettingsTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SettingsWindow, AppliesInOrder) {
    // Replaces the display from SetUp() with one that starts in this case's mode and window size.
    use_display(GetParam().display);
    // Written straight to the field, because set_resolution() would apply it and add calls to the
    // record.
    _settings.resolution = GetParam().resolution;
    GetParam().act(_settings);
    EXPECT_EQ(_display->calls(), GetParam().expect);
}

constexpr RecordingDisplayOptions desktop(WindowModeKind mode, Size2i window) {
    return {.headless = false, .web = false, .screen = {1920, 1080}, .mode = mode, .window = window};
}
// The window is 1000x600, a size none of the web settings ask for, so a resize would show up in
// the calls.
constexpr RecordingDisplayOptions web(WindowModeKind mode) {
    return {.headless = false, .web = true, .screen = {1920, 1080}, .mode = mode, .window = {1000, 600}};
}
// Also the default resolution, which the parsing test relies on as the expected fallback.
constexpr Size2i HD{1280, 720};
constexpr Size2i FULL_HD{1920, 1080};

// Calls are made only for what differs from the display's current state, and a window is centred
// after it is resized or leaves borderless mode. Exclusive fullscreen needs its size first: the
// window is resized before the mode changes, and coming from borderless it goes back to windowed
// before that. If the display offers no fullscreen size, the window ends up windowed at the size
// of the screen, here 2560x1440 cut to 1920x1080.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsWindow,
    ::testing::Values(
        WindowCase{"windowed_new_size",
                   desktop(WindowModeKind::WINDOWED, HD),
                   HD,
                   [](Settings& s) {
                       // Centred on the 1920x1080 screen: (1920 - 1600) / 2 = 160 and (1080 - 900)
                       // / 2 = 90.
                       s.set_resolution({1600, 900});
                   },
                   {"set_window_size 1600x900", "set_window_position 160,90"}},
        WindowCase{"windowed_unchanged",
                   desktop(WindowModeKind::WINDOWED, HD),
                   HD,
                   [](Settings& s) { s.set_window_mode(WindowMode::WINDOWED); },
                   {}},
        WindowCase{"borderless_never_resizes",
                   desktop(WindowModeKind::WINDOWED, HD),
                   {2560, 1440},
                   [](Settings& s) {
                       s.set_window_mode(WindowMode::BORDERLESS);
                       // The new resolution is kept as a setting, but a borderless window covers
                       // the screen, so no size call follows.
                       s.set_resolution({3000, 2000});
                   },
                   {"set_window_mode BORDERLESS"}},
        WindowCase{"borderless_to_windowed",
                   desktop(WindowModeKind::BORDERLESS, FULL_HD),
                   HD,
                   [](Settings& s) { s.set_window_mode(WindowMode::WINDOWED); },
                   {"set_window_mode WINDOWED", "set_window_size 1280x720", "set_window_position 320,180"}},
        WindowCase{"borderless_to_windowed_same_size",
                   desktop(WindowModeKind::BORDERLESS, HD),
                   HD,
                   [](Settings& s) { s.set_window_mode(WindowMode::WINDOWED); },
                   {"set_window_mode WINDOWED", "set_window_position 320,180"}},
        WindowCase{"fullscreen_from_windowed",
                   desktop(WindowModeKind::WINDOWED, HD),
                   FULL_HD,
                   [](Settings& s) { s.set_window_mode(WindowMode::FULLSCREEN); },
                   {"set_window_size 1920x1080", "set_window_mode FULLSCREEN"}},
        WindowCase{"fullscreen_from_borderless",
                   desktop(WindowModeKind::BORDERLESS, FULL_HD),
                   HD,
                   [](Settings& s) { s.set_window_mode(WindowMode::FULLSCREEN); },
                   {"set_window_mode WINDOWED", "set_window_size 1280x720", "set_window_mode FULLSCREEN"}},
        WindowCase{"window_larger_than_screen_is_clamped_to_it",
                   desktop(WindowModeKind::WINDOWED, HD),
                   HD,
                   [](Settings& s) {
                       // Both sides exceed the screen and are cut to it, which leaves no margin
                       // and puts the window at 0,0.
                       s.set_resolution({2000, 1200});
                   },
                   {"set_window_size 1920x1080", "set_window_position 0,0"}},
        WindowCase{"window_wider_than_screen_keeps_its_height",
                   desktop(WindowModeKind::WINDOWED, HD),
                   HD,
                   [](Settings& s) {
                       // Each side is cut on its own: the width falls to 1920, the height of 1000
                       // stays, and (1080 - 1000) / 2 gives 40.
                       s.set_resolution({2560, 1000});
                   },
                   {"set_window_size 1920x1000", "set_window_position 0,40"}},
        WindowCase{"fullscreen_takes_the_nearest_offered_size",
                   {.headless = false,
                    .web = false,
                    .screen = {1920, 1080},
                    .mode = WindowModeKind::WINDOWED,
                    .window = HD,
                    .fullscreen_sizes = {{1024, 768}, {1920, 1080}, {1680, 1050}}},
                   {1600, 900},
                   [](Settings& s) { s.set_window_mode(WindowMode::FULLSCREEN); },
                   {"set_window_size 1680x1050", "set_window_mode FULLSCREEN"}},
        WindowCase{"fullscreen_without_offered_sizes_stays_windowed",
                   {.headless = false,
                    .web = false,
                    .screen = {1920, 1080},
                    .mode = WindowModeKind::FULLSCREEN,
                    .window = FULL_HD,
                    .fullscreen_sizes = {}},
                   {2560, 1440},
                   [](Settings& s) { s.set_window_mode(WindowMode::FULLSCREEN); },
                   {"set_window_mode WINDOWED", "set_window_position 0,0"}},
        WindowCase{"headless_does_nothing",
                   {.headless = true,
                    .web = false,
                    .screen = {1920, 1080},
                    .mode = WindowModeKind::WINDOWED,
                    .window = HD},
                   HD,
                   [](Settings& s) {
                       // Four requests, the full apply() among them, must leave the display
                       // untouched when there is no window.
                       s.set_window_mode(WindowMode::FULLSCREEN);
                       s.set_resolution({1600, 900});
                       s.set_vsync(VSyncMode::OFF);
                       s.apply();
                   },
                   {}},
        WindowCase{"web_sets_only_a_new_mode",
                   web(WindowModeKind::WINDOWED),
                   HD,
                   [](Settings& s) {
                       // The page decides the canvas size, so on the web the resolution causes no
                       // call.
                       s.set_resolution({1600, 900});
                       s.set_window_mode(WindowMode::FULLSCREEN);
                       // The display is in this mode by now, so the repeated request adds nothing
                       // to the list.
                       s.set_window_mode(WindowMode::FULLSCREEN);
                   },
                   {"set_window_mode FULLSCREEN"}},
        WindowCase{"vsync_only_when_different",
                   desktop(WindowModeKind::WINDOWED, HD),
                   HD,
                   [](Settings& s) {
                       // The display already runs with ON, so this makes no call.
                       s.set_vsync(VSyncMode::ON);
                       s.set_vsync(VSyncMode::ADAPTIVE);
                       s.set_vsync(VSyncMode::ADAPTIVE);
                       // An unknown value falls back to ON. That differs from the ADAPTIVE now
                       // active, so it causes the second call.
                       s.set_vsync(9);
                   },
                   {"set_vsync ADAPTIVE", "set_vsync ON"}}),
    [](const auto& info) { return std::string(info.param.label); });

// start(): touch decision, then the file, then everything applied.
TEST_F(SettingsTest, StartLoadsThenApplies) {
    write_file("[display]\nwindow_mode=2\nresolution=\"1600x900\"\nvsync=0\n[audio]\nmusic=0.0\n");
    _settings.start();
    // The size is set before the mode, and vsync follows once the window has its final form.
    EXPECT_EQ(_display->calls(),
              (Calls{"set_window_size 1600x900", "set_window_mode FULLSCREEN", "set_vsync OFF"}));
    const int music = _audio->bus_index("Music");
    ASSERT_GE(music, 0);
    // Zero counts as silence, so the bus is muted and not merely turned down.
    EXPECT_TRUE(_audio->bus_mute(music));
    EXPECT_FALSE(_settings.touch_ui);
}

TEST_F(SettingsTest, TouchDecision) {
    struct Case {
        // args holds the whole command line and user_args only what follows "--", so the same word
        // can count in one and not in the other.
        std::vector<std::string> args, user_args;
        bool mobile, mobile_web, touchscreen;
        bool touch_ui, emulate;
    };
    // The touch interface is on for a mobile system, a mobile browser or the user argument; a
    // touchscreen on a desktop is not enough. The mouse emulates touch only when that interface is
    // on and there is no touchscreen, as in the first and fifth rows.
    const Case cases[] = {
        {{"--", "--touch"}, {"--touch"}, false, false, false, true, true},
        {{"--touch"}, {}, false, false, false, false, false},  // not a user argument
        {{}, {}, true, false, true, true, false},
        {{}, {}, false, true, true, true, false},
        {{}, {}, false, true, false, true, true},
        {{}, {}, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        engine::PlatformInfo info;
        info.args = c.args;
        info.user_args = c.user_args;
        info.mobile = c.mobile;
        info.mobile_web = c.mobile_web;
        info.has_touchscreen = c.touchscreen;
        // Covers the fixture's platform for one turn of the loop, so start() sees only this case's
        // values.
        engine::ScopedService<engine::PlatformInfo> platform_scope(info);
        use_display(RecordingDisplayOptions{.headless = true});
        Settings s;
        s.start();
        EXPECT_EQ(s.touch_ui, c.touch_ui);
        EXPECT_EQ(_display->emulate_touch_from_mouse(), c.emulate);
    }
    // Never stored.
    _settings.set_show_stats(false);
    // Searches the whole text, so the choice cannot have been saved under any section or key.
    EXPECT_EQ(saved_file().serialize().find("touch"), std::string::npos);
}

TEST(SettingsParse, ResolutionTexts) {
    struct Case {
        const char* text;
        Size2i expect;
    };
    // Every refused text gives 1280x720. Spaces are not trimmed, 0x0 is below the minimum rather
    // than a hex number, and a lone C3 byte is no separator, so it spoils the first number.
    // 2147483648 is one more than a 32-bit int holds, while 2147483647 is taken, since there is no
    // upper limit on a side.
    const Case cases[] = {
        {"1920x1080", FULL_HD},
        {"1920\xC3\x97"
         "1080",
         FULL_HD},
        {"1920", HD},
        {"1920x1080x2", HD},
        {"800x300", HD},
        {"600x800", HD},
        {"", HD},
        {"x", HD},
        {"1920 x 1080", HD},
        {"2147483648x1080", HD},
        {"0x0", HD},
        {"1920\xC3x1080", HD},
        {"2147483647x360", {2147483647, 360}},
    };
    for (const Case& c : cases) EXPECT_EQ(Settings::parse_resolution(c.text), c.expect) << c.text;
}

}  // namespace

TEST(SettingsFullscreen, TheOfferedSizeNearestTheChoice) {
    struct Case {
        const char* name;
        Size2i wanted;
        std::vector<Size2i> offered;
        // Empty when the display offers no size at all, which leaves the decision to the caller.
        std::optional<Size2i> expected;
    };
    // In the tie 1400x800 lies 200 by 100 away from both 1200x700 and 1600x900. The larger one
    // wins in either listing order, so the result does not depend on how the display sorts its
    // modes.
    const Case cases[] = {
        {"offered as it is", {1600, 900}, {{1920, 1080}, {1600, 900}, {1280, 720}}, Size2i{1600, 900}},
        {"nearest below", {3840, 2160}, {{1920, 1080}, {2560, 1440}, {1280, 720}}, Size2i{2560, 1440}},
        {"nearest between", {2560, 1080}, {{1920, 1080}, {2560, 1440}, {3440, 1440}}, Size2i{2560, 1440}},
        {"a tie goes to the larger", {1400, 800}, {{1200, 700}, {1600, 900}}, Size2i{1600, 900}},
        {"a tie, listed the other way", {1400, 800}, {{1600, 900}, {1200, 700}}, Size2i{1600, 900}},
        {"none offered", {1920, 1080}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Settings::fullscreen_size_for(c.wanted, c.offered), c.expected) << c.name;
    }
}
