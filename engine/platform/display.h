#pragma once
// The window facilities that game services apply their settings through, as a small
// interface. The recording implementations keep the state they are given and log every
// change in order, for headless runs and for tests that assert the order of window calls.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/service.h"
#include "engine/math/size2i.h"

namespace engine {

enum class WindowModeKind { WINDOWED, BORDERLESS, FULLSCREEN };
enum class VSync { OFF, ON, ADAPTIVE };

const char* to_string(WindowModeKind mode);
const char* to_string(VSync mode);

class DisplayServer {
public:
    virtual ~DisplayServer();
    virtual bool is_headless() const = 0;
    virtual bool is_web() const = 0;
    virtual WindowModeKind window_mode() const = 0;
    virtual void set_window_mode(WindowModeKind mode) = 0;
    virtual Size2i window_size() const = 0;
    virtual void set_window_size(Size2i size) = 0;
    // Of the screen the window is on.
    virtual Size2i screen_size() const = 0;
    virtual void set_window_position(Point2i position) = 0;
    // The sizes exclusive full screen can switch the window's screen to; empty when it offers
    // none.
    virtual std::vector<Size2i> fullscreen_sizes() const = 0;
    virtual VSync vsync() const = 0;
    virtual void set_vsync(VSync mode) = 0;
    virtual void set_emulate_touch_from_mouse(bool enabled) = 0;
};

struct RecordingDisplayOptions {
    bool headless = true;
    bool web = false;
    Size2i screen{1920, 1080};
    WindowModeKind mode = WindowModeKind::WINDOWED;
    Size2i window{1280, 720};
    VSync vsync = VSync::ON;
    std::vector<Size2i> fullscreen_sizes{{3840, 2160}, {2560, 1440}, {1920, 1080}, {1600, 900},
                                         {1280, 720},  {1024, 768},  {800, 600}};
};

// Records each setter call as one line: "set_window_size 1280x720", "set_window_mode WINDOWED",
// "set_window_position 320,180", "set_vsync ON", "set_emulate_touch_from_mouse true".
class RecordingDisplay : public DisplayServer {
public:
    RecordingDisplay() : RecordingDisplay(RecordingDisplayOptions{}) {}
    explicit RecordingDisplay(const RecordingDisplayOptions& options);

    bool is_headless() const override { return _options.headless; }
    bool is_web() const override { return _options.web; }
    WindowModeKind window_mode() const override { return _mode; }
    void set_window_mode(WindowModeKind mode) override;
    Size2i window_size() const override { return _size; }
    void set_window_size(Size2i size) override;
    Size2i screen_size() const override { return _options.screen; }
    void set_window_position(Point2i position) override;
    std::vector<Size2i> fullscreen_sizes() const override { return _options.fullscreen_sizes; }
    VSync vsync() const override { return _vsync; }
    void set_vsync(VSync mode) override;
    void set_emulate_touch_from_mouse(bool enabled) override;

    Point2i window_position() const { return _position; }
    bool emulate_touch_from_mouse() const { return _emulate_touch; }
    const std::vector<std::string>& calls() const { return _calls; }
    void clear_calls() { _calls.clear(); }

private:
    RecordingDisplayOptions _options;
    WindowModeKind _mode;
    Size2i _size;
    Point2i _position;
    VSync _vsync;
    bool _emulate_touch = false;
    std::vector<std::string> _calls;
};

// The process-wide display (ServiceSlot<DisplayServer>): the window once the application
// installs it, else a headless RecordingDisplay.
DisplayServer& display();

}  // namespace engine
