/*
 * Turns display enums into text and implements a display that has no window. Each setter first
 * appends a line to one call list and then stores the value, so the list keeps the order of calls
 * while the getters return the latest state. A setter called with the current value is still
 * recorded.
 */
#include "engine/platform/display.h"

#include "engine/core/log.h"

namespace engine {

const char* to_string(WindowModeKind mode) {
    switch (mode) {
        case WindowModeKind::WINDOWED:
            return "WINDOWED";
        case WindowModeKind::BORDERLESS:
            return "BORDERLESS";
        case WindowModeKind::FULLSCREEN:
            return "FULLSCREEN";
    }
    return "?";
}

const char* to_string(VSync mode) {
    switch (mode) {
        case VSync::OFF:
            return "OFF";
        case VSync::ON:
            return "ON";
        case VSync::ADAPTIVE:
            return "ADAPTIVE";
    }
    return "?";
}

DisplayServer::~DisplayServer() = default;

// The starting values are stored directly and not through the setters, so a new recorder has an
// empty call list.
RecordingDisplay::RecordingDisplay(const RecordingDisplayOptions& options)
    : _options(options), _mode(options.mode), _size(options.window), _vsync(options.vsync) {}

void RecordingDisplay::set_window_mode(WindowModeKind mode) {
    _calls.push_back(strformat("set_window_mode %s", to_string(mode)));
    _mode = mode;
}

void RecordingDisplay::set_window_size(Size2i size) {
    _calls.push_back(strformat("set_window_size %dx%d", size.w, size.h));
    _size = size;
}

void RecordingDisplay::set_window_position(Point2i position) {
    _calls.push_back(strformat("set_window_position %d,%d", position.x, position.y));
    _position = position;
}

void RecordingDisplay::set_vsync(VSync mode) {
    _calls.push_back(strformat("set_vsync %s", to_string(mode)));
    _vsync = mode;
}

void RecordingDisplay::set_emulate_touch_from_mouse(bool enabled) {
    _calls.push_back(strformat("set_emulate_touch_from_mouse %s", enabled ? "true" : "false"));
    _emulate_touch = enabled;
}

DisplayServer& display() {
    // Built on the first call and kept for the rest of the process, so callers that get the
    // fallback share its state and its call list.
    static RecordingDisplay fallback;
    return ServiceSlot<DisplayServer>::get_or(fallback);
}

}  // namespace engine
