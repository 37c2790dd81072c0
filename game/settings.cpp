/*
 * Holds the settings as plain fields and passes them on to the audio and display servers. start()
 * loads the file over the defaults and then applies everything; after that each setter cleans its
 * value, applies the part it governs, if any, and saves. Loading has to come before the first
 * setter call, because _save writes all stored fields and would replace the player's file with
 * defaults. Window limits are worked out on local copies, so a fallback forced by the screen never
 * reaches the saved choice.
 */
#include "game/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/service.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"

namespace game {

namespace {

// A NaN (which clamping would keep) leaves the previous value.
double clamp_volume(double value, double previous) {
    if (std::isnan(value)) return previous;
    return std::clamp(value, 0.0, 1.0);
}

engine::WindowModeKind kind_of(Settings::WindowMode mode) {
    // A value outside the enumerators matches no case and also ends at the final return.
    switch (mode) {
        case Settings::WindowMode::BORDERLESS:
            return engine::WindowModeKind::BORDERLESS;
        case Settings::WindowMode::FULLSCREEN:
            return engine::WindowModeKind::FULLSCREEN;
        case Settings::WindowMode::WINDOWED:
            break;
    }
    return engine::WindowModeKind::WINDOWED;
}

engine::VSync kind_of(Settings::VSyncMode mode) {
    switch (mode) {
        case Settings::VSyncMode::OFF:
            return engine::VSync::OFF;
        case Settings::VSyncMode::ADAPTIVE:
            return engine::VSync::ADAPTIVE;
        case Settings::VSyncMode::ON:
            break;
    }
    return engine::VSync::ON;
}

// A whole number of digits alone (no sign, no spaces); nullopt when it is not one or does
// not fit in an int.
std::optional<int> whole_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars already refuses a plus sign and leading spaces but accepts a minus, hence the
    // test of the first character. The end test rejects trailing text such as "720p", and ec
    // reports a number too large for int.
    if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-') return std::nullopt;
    return value;
}

std::string user_file() {
    return engine::files::user_path(Settings::FILE_NAME);
}

}  // namespace

Settings::WindowMode Settings::window_mode_from(int64_t mode) {
    // The range is tested on the 64-bit value, before the cast could cut a huge number down to a
    // valid one. The bounds follow the enumeration, so a new mode needs a wider range here.
    if (mode < 0 || mode > 2) return WindowMode::WINDOWED;
    return static_cast<WindowMode>(mode);
}

Settings::VSyncMode Settings::vsync_from(int64_t mode) {
    if (mode < 0 || mode > 2) return VSyncMode::ON;
    return static_cast<VSyncMode>(mode);
}

engine::Size2i Settings::parse_resolution(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "×" (U+00D7) is two bytes in UTF-8.
        if (text.compare(i, 2, "\xC3\x97") == 0) {
            plain += 'x';
            // Skips the second byte of the sign; the loop's own step passes the first.
            ++i;
        } else {
            plain += text[i];
        }
    }
    std::vector<std::string_view> pieces;
    // The pieces are views into `plain`, which must stay unchanged until both numbers have been
    // read.
    std::string_view rest = plain;
    while (!rest.empty()) {
        const size_t cut = rest.find('x');
        std::string_view piece = rest.substr(0, cut);
        // Empty pieces are dropped, so "1920xx1080" still gives 1920 and 1080, while "1920" alone
        // gives one piece and therefore the default.
        if (!piece.empty()) pieces.push_back(piece);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (pieces.size() != 2) return DEFAULT_RESOLUTION;
    auto w = whole_number(pieces[0]);
    auto h = whole_number(pieces[1]);
    // One bad side discards both: "1920x200" gives 1280x720, not 1920x360. There is no upper limit
    // here, because _apply_window fits the size to the screen.
    if (!w || !h || *w < MIN_RESOLUTION.w || *h < MIN_RESOLUTION.h) return DEFAULT_RESOLUTION;
    return {*w, *h};
}

void Settings::start() {
    const engine::PlatformInfo& platform = engine::platform();
    touch_ui = platform.has_user_arg("--touch") || platform.mobile || platform.mobile_web;
    // The mouse drives the touch controls where there is no touchscreen.
    if (touch_ui && !platform.has_touchscreen) engine::display().set_emulate_touch_from_mouse(true);
    load();
    apply();
}

void Settings::load() {
    engine::ConfigFile cfg;
    if (!cfg.load(user_file())) return;
    // The typed getters give the fallback for absent keys, other types and non-finite reals.
    master_volume = clamp_volume(cfg.get_real("audio", "master", 1.0), 1.0);
    music_volume = clamp_volume(cfg.get_real("audio", "music", 1.0), 1.0);
    sfx_volume = clamp_volume(cfg.get_real("audio", "sfx", 1.0), 1.0);
    // Asks whether the key exists because a stored 0 (WINDOWED) would look the same as the
    // fallback, and the older flag could then override it.
    if (cfg.has("display", "window_mode")) {
        window_mode = window_mode_from(cfg.get_int("display", "window_mode", 0));
    } else if (cfg.get_bool("display", "fullscreen", false)) {
        // The older flag; it is never written back, so it vanishes at the next save.
        window_mode = WindowMode::BORDERLESS;
    } else {
        window_mode = WindowMode::WINDOWED;
    }
    // An absent key reads as an empty text, which has no pieces and so gives the default size.
    resolution = parse_resolution(cfg.get_string("display", "resolution", ""));
    vsync = vsync_from(cfg.get_int("display", "vsync", static_cast<int64_t>(VSyncMode::ON)));
    show_stats = cfg.get_bool("display", "show_stats", false);
    debug_start_map = cfg.get_string("debug", "start_map", "");
    debug_start_seed = std::max<int64_t>(cfg.get_int("debug", "start_seed", -1), -1);
    debug_unlock_all = cfg.get_bool("debug", "unlock_all", false);
}

void Settings::_save() const {
    // Starts from an empty file rather than the loaded one, so a key not set below disappears on
    // saving. A new setting needs a line here and one in load().
    engine::ConfigFile cfg;
    cfg.set_real("audio", "master", master_volume);
    cfg.set_real("audio", "music", music_volume);
    cfg.set_real("audio", "sfx", sfx_volume);
    cfg.set_int("display", "window_mode", static_cast<int64_t>(window_mode));
    // Written with a plain "x", a form parse_resolution reads back.
    cfg.set_string("display", "resolution", engine::strformat("%dx%d", resolution.w, resolution.h));
    cfg.set_int("display", "vsync", static_cast<int64_t>(vsync));
    cfg.set_bool("display", "show_stats", show_stats);
    cfg.set_string("debug", "start_map", debug_start_map);
    cfg.set_int("debug", "start_seed", debug_start_seed);
    cfg.set_bool("debug", "unlock_all", debug_unlock_all);
    cfg.save(user_file());  // a failed write is ignored: the values still hold for this run
}

void Settings::apply() {
    apply_bus_volume(MASTER_BUS, master_volume);
    apply_bus_volume(MUSIC_BUS, music_volume);
    apply_bus_volume(SFX_BUS, sfx_volume);
    _apply_window();
    _apply_vsync();
}

void Settings::apply_bus_volume(std::string_view bus, double volume) {
    engine::AudioServer& audio = engine::audio();
    int index = audio.bus_index(bus);
    if (index < 0) {
        // Only the other buses are created on demand; without a master bus its volume is simply
        // not applied.
        if (bus == MASTER_BUS) return;
        if (!audio.add_bus()) return;
        // The bus just added is taken to be the last one.
        index = audio.bus_count() - 1;
        audio.set_bus_name(index, std::string(bus));
        // Sending the new bus through the master lets the master volume govern it too.
        if (audio.bus_index(MASTER_BUS) >= 0) audio.set_bus_send(index, std::string(MASTER_BUS));
    }
    // Written as a negated "greater than" so that NaN, for which every comparison is false, also
    // counts as silent. Callers can reach this static method without going through clamp_volume.
    const bool silent = !(volume > SILENT_VOLUME);
    audio.set_bus_mute(index, silent);
    // The level is logarithmic: 1.0 gives 0 dB and 0.5 about -6 dB. Silence takes the fixed level
    // because the logarithm of 0 is minus infinity.
    audio.set_bus_volume_db(index, silent ? SILENT_DB : 20.0 * std::log10(volume));
}

std::optional<engine::Size2i> Settings::fullscreen_size_for(engine::Size2i wanted,
                                                            const std::vector<engine::Size2i>& offered) {
    std::optional<engine::Size2i> best;
    int64_t best_distance = 0;
    for (const engine::Size2i& size : offered) {
        if (size == wanted) return size;
        // Widened before subtracting, as the difference and its square may not fit in an int. For
        // a wanted 1600x900, both 1280x720 and 1920x1080 lie 320 and 180 away, a distance of
        // 134800 each, and the tie goes to 1920x1080.
        const int64_t dw = static_cast<int64_t>(size.w) - wanted.w;
        const int64_t dh = static_cast<int64_t>(size.h) - wanted.h;
        const int64_t distance = dw * dw + dh * dh;
        // Ties go to the larger size, whatever order the display lists them in.
        if (!best || distance < best_distance ||
            (distance == best_distance &&
             static_cast<int64_t>(size.w) * size.h > static_cast<int64_t>(best->w) * best->h)) {
            best = size;
            best_distance = distance;
        }
    }
    return best;
}

void Settings::_apply_window() {
    engine::DisplayServer& display = engine::display();
    if (display.is_headless()) return;
    if (display.is_web()) {
        // The browser owns the page's size and position.
        const engine::WindowModeKind target = kind_of(window_mode);
        // The mode is set only when it differs, so applying the same settings again does not
        // disturb the page. The stored resolution plays no part on the web.
        if (display.window_mode() != target) display.set_window_mode(target);
        return;
    }
    // What the screen can give for the stored choice.
    WindowMode mode = window_mode;
    engine::Size2i size = resolution;
    if (mode == WindowMode::FULLSCREEN) {
        if (const auto offered = fullscreen_size_for(resolution, display.fullscreen_sizes())) {
            size = *offered;
        } else {
            engine::log::info("settings: the display offers no full-screen size; using a window");
            // Falling back here, before the windowed limit below, means the replacement window is
            // fitted to the screen as well.
            mode = WindowMode::WINDOWED;
        }
    }
    if (mode == WindowMode::WINDOWED) {
        const engine::Size2i screen = display.screen_size();
        // A screen size of zero counts as unknown and limits nothing. Each side is cut on its own,
        // so the proportions can change: 1280x1440 on a 1920x1080 screen becomes 1280x1080.
        if (screen.w > 0 && screen.h > 0) size = {std::min(size.w, screen.w), std::min(size.h, screen.h)};
    }
    const engine::WindowModeKind target = kind_of(mode);
    bool changed = false;
    // Borderless covers the screen, so it keeps whatever size the platform gives it.
    if (mode != WindowMode::BORDERLESS && display.window_size() != size) {
        // The size is set on a plain window; the wanted mode is entered afterwards, once the size
        // is in place.
        if (display.window_mode() != engine::WindowModeKind::WINDOWED) {
            display.set_window_mode(engine::WindowModeKind::WINDOWED);
        }
        display.set_window_size(size);
        changed = true;
    }
    if (display.window_mode() != target) {
        display.set_window_mode(target);
        changed = true;
    }
    // Centres only after a real change, so applying the same settings again leaves a window where
    // the player moved it.
    if (mode == WindowMode::WINDOWED && changed) {
        const engine::Size2i screen = display.screen_size();
        // Read back rather than taken from `size`, since the platform may have granted something
        // else. A 1280x720 window on a 1920x1080 screen lands at 320, 180.
        const engine::Size2i now = display.window_size();
        // In 64 bits: the difference of two ints may not fit in one.
        const auto x = (static_cast<int64_t>(screen.w) - now.w) / 2;
        const auto y = (static_cast<int64_t>(screen.h) - now.h) / 2;
        display.set_window_position({static_cast<int>(x), static_cast<int>(y)});
    }
}

void Settings::_apply_vsync() {
    engine::DisplayServer& display = engine::display();
    if (display.is_headless()) return;
    const engine::VSync target = kind_of(vsync);
    if (display.vsync() != target) display.set_vsync(target);
}

void Settings::set_master_volume(double value) {
    // The current value serves as the fallback, so a NaN keeps the volume as it was; 1.5 becomes
    // 1.0.
    master_volume = clamp_volume(value, master_volume);
    apply_bus_volume(MASTER_BUS, master_volume);
    _save();
}

void Settings::set_music_volume(double value) {
    music_volume = clamp_volume(value, music_volume);
    apply_bus_volume(MUSIC_BUS, music_volume);
    _save();
}

void Settings::set_sfx_volume(double value) {
    sfx_volume = clamp_volume(value, sfx_volume);
    apply_bus_volume(SFX_BUS, sfx_volume);
    _save();
}

void Settings::set_window_mode(int64_t mode) {
    window_mode = window_mode_from(mode);
    _apply_window();
    _save();
}

void Settings::set_resolution(engine::Size2i size) {
    // Raises a short side instead of refusing the size: 800x200 becomes 800x360. A size larger
    // than the screen is stored as chosen.
    resolution = {std::max(size.w, MIN_RESOLUTION.w), std::max(size.h, MIN_RESOLUTION.h)};
    _apply_window();
    _save();
}

void Settings::set_vsync(int64_t mode) {
    vsync = vsync_from(mode);
    _apply_vsync();
    _save();
}

void Settings::set_show_stats(bool value) {
    // Only stored and saved: there is no server to pass it to, so whoever shows the stats has to
    // read the field.
    show_stats = value;
    _save();
}

void Settings::set_debug_start(std::string map_id, int64_t map_seed) {
    debug_start_map = std::move(map_id);
    // The same lower bound as in load(), so a saved seed reads back unchanged; -5 becomes -1.
    debug_start_seed = std::max<int64_t>(map_seed, -1);
    _save();
}

void Settings::set_debug_unlock_all(bool value) {
    debug_unlock_all = value;
    _save();
}

Settings& settings() {
    return engine::ServiceSlot<Settings>::get();
}

}  // namespace game
