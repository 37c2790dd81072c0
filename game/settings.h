#pragma once
// The installation's local settings, kept in "settings.cfg" in the user data folder: three bus
// volumes, the window mode and size, vsync, the stats overlay flag and three debug values, plus
// the touch decision made once per run. Every setter stores a sanitised value, applies what
// it governs and saves the whole file at once.
//
// The stored window size is applied within what the screen can show: a window never larger
// than the screen, an exclusive full screen only at a size the display offers (the nearest one),
// and a windowed window where the display offers none. The stored value itself stays as chosen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/display.h"

namespace game {

class Settings {
public:
    enum class WindowMode : int { WINDOWED = 0, BORDERLESS = 1, FULLSCREEN = 2 };
    enum class VSyncMode : int { OFF = 0, ON = 1, ADAPTIVE = 2 };

    static constexpr std::string_view FILE_NAME = "settings.cfg";
    static constexpr std::string_view MASTER_BUS = "Master";
    static constexpr std::string_view MUSIC_BUS = "Music";
    static constexpr std::string_view SFX_BUS = "SFX";
    static constexpr engine::Size2i DEFAULT_RESOLUTION{1280, 720};
    static constexpr engine::Size2i MIN_RESOLUTION{640, 360};
    // At or below this a volume counts as silent: the bus is muted at SILENT_DB.
    static constexpr double SILENT_VOLUME = 0.001;
    static constexpr double SILENT_DB = -80.0;

    double master_volume = 1.0;
    double music_volume = 1.0;
    double sfx_volume = 1.0;
    WindowMode window_mode = WindowMode::WINDOWED;
    engine::Size2i resolution = DEFAULT_RESOLUTION;
    VSyncMode vsync = VSyncMode::ON;
    bool show_stats = false;
    std::string debug_start_map;
    int64_t debug_start_seed = -1;
    bool debug_unlock_all = false;
    // Decided by start(); never saved.
    bool touch_ui = false;

    // Construction touches neither the disk nor the platform. start() decides touch mode,
    // loads the file and applies it.
    void start();
    // Reads "settings.cfg"; a missing or unreadable file leaves every field as it is.
    void load();
    // Applies the volumes, the window and vsync from the current values.
    void apply();

    void set_master_volume(double value);
    void set_music_volume(double value);
    void set_sfx_volume(double value);
    // Numbers outside the enumeration become WINDOWED.
    void set_window_mode(int64_t mode);
    void set_window_mode(WindowMode mode) { set_window_mode(static_cast<int64_t>(mode)); }
    void set_resolution(engine::Size2i size);
    // Numbers outside the enumeration become ON.
    void set_vsync(int64_t mode);
    void set_vsync(VSyncMode mode) { set_vsync(static_cast<int64_t>(mode)); }
    void set_show_stats(bool value);
    void set_debug_start(std::string map_id, int64_t map_seed);
    void set_debug_unlock_all(bool value);

    // A stored resolution text ("1920x1080", "1920×1080"); anything else, or a side below the
    // minimum, gives DEFAULT_RESOLUTION.
    static engine::Size2i parse_resolution(std::string_view text);
    // The exclusive full-screen size to use for `wanted`: itself when the display offers it, else
    // the offered size nearest to it; nothing when the display offers none.
    static std::optional<engine::Size2i> fullscreen_size_for(engine::Size2i wanted,
                                                             const std::vector<engine::Size2i>& offered);
    static WindowMode window_mode_from(int64_t mode);
    static VSyncMode vsync_from(int64_t mode);
    // Mutes and sets the level of the named bus, creating "Music"/"SFX"-style buses on demand.
    static void apply_bus_volume(std::string_view bus, double volume);

private:
    void _apply_window();
    void _apply_vsync();
    void _save() const;
};

// The process-wide instance (ServiceSlot<Settings>); tests install a fresh one.
Settings& settings();

}  // namespace game
