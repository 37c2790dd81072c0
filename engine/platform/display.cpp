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
AudioServer::~AudioServer() = default;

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

RecordingAudio::RecordingAudio(int max_buses) : _max_buses(max_buses) {
    _buses.push_back({"Master", "", false, 0.0});
}

int RecordingAudio::bus_index(std::string_view name) const {
    for (size_t i = 0; i < _buses.size(); ++i) {
        if (_buses[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool RecordingAudio::add_bus() {
    _calls.push_back("add_bus");
    if (bus_count() >= _max_buses) return false;
    _buses.push_back({});
    return true;
}

void RecordingAudio::set_bus_name(int bus, std::string name) {
    _calls.push_back(strformat("set_bus_name %d %s", bus, name.c_str()));
    if (_valid(bus)) _buses[bus].name = std::move(name);
}

void RecordingAudio::set_bus_send(int bus, std::string target) {
    _calls.push_back(strformat("set_bus_send %d %s", bus, target.c_str()));
    if (_valid(bus)) _buses[bus].send = std::move(target);
}

void RecordingAudio::set_bus_mute(int bus, bool mute) {
    _calls.push_back(strformat("set_bus_mute %d %s", bus, mute ? "true" : "false"));
    if (_valid(bus)) _buses[bus].mute = mute;
}

void RecordingAudio::set_bus_volume_db(int bus, double db) {
    _calls.push_back(strformat("set_bus_volume_db %d %.2f", bus, db));
    if (_valid(bus)) _buses[bus].volume_db = db;
}

bool RecordingAudio::bus_mute(int bus) const {
    return _valid(bus) && _buses[bus].mute;
}
double RecordingAudio::bus_volume_db(int bus) const {
    return _valid(bus) ? _buses[bus].volume_db : 0.0;
}
std::string RecordingAudio::bus_send(int bus) const {
    return _valid(bus) ? _buses[bus].send : "";
}
std::string RecordingAudio::bus_name(int bus) const {
    return _valid(bus) ? _buses[bus].name : "";
}

namespace {
DisplayServer*& installed_display() {
    static DisplayServer* server = nullptr;
    return server;
}
AudioServer*& installed_audio() {
    static AudioServer* server = nullptr;
    return server;
}
}  // namespace

DisplayServer& display() {
    if (DisplayServer* server = installed_display()) return *server;
    static RecordingDisplay fallback;
    return fallback;
}

AudioServer& audio() {
    if (AudioServer* server = installed_audio()) return *server;
    static RecordingAudio fallback;
    return fallback;
}

void install_display(DisplayServer* server) {
    installed_display() = server;
}
void install_audio(AudioServer* server) {
    installed_audio() = server;
}

}  // namespace engine
