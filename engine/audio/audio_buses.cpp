/*
 * Keeps audio buses as plain settings and works out the gain a bus has at the output. Bus 0 is
 * that output, and the others name the bus they send to; names are looked up when the gain is
 * asked for, so a rename or a new bus affects routing at once. An index that _valid() rejects
 * makes setters do nothing and getters return a default. RecordingAudio notes each change before
 * passing it on, so refused ones are recorded too.
 */
#include "engine/audio/audio_buses.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

// Added without checking max_buses, because linear_gain() falls back to bus 0 and needs it to
// exist.
AudioBuses::AudioBuses(int max_buses) : _max_buses(max_buses) {
    _buses.push_back({"Master", "", false, 0.0});
}

// With duplicate names the lowest index wins.
int AudioBuses::bus_index(std::string_view name) const {
    for (size_t i = 0; i < _buses.size(); ++i) {
        if (_buses[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool AudioBuses::add_bus() {
    if (bus_count() >= _max_buses) {
        log::warn(strformat("audio: no more than %d buses", _max_buses));
        return false;
    }
    _buses.push_back({});
    return true;
}

void AudioBuses::set_bus_name(int bus, std::string name) {
    if (_valid(bus)) _buses[static_cast<size_t>(bus)].name = std::move(name);
}

// The target is not checked, so it may name a bus that is added later; until then the sound goes
// to bus 0.
void AudioBuses::set_bus_send(int bus, std::string target) {
    if (_valid(bus)) _buses[static_cast<size_t>(bus)].send = std::move(target);
}

void AudioBuses::set_bus_mute(int bus, bool mute) {
    if (_valid(bus)) _buses[static_cast<size_t>(bus)].mute = mute;
}

// A NaN would spread through the product in linear_gain() to every bus routed through this one.
// Negative infinity is accepted and gives a gain of 0.
void AudioBuses::set_bus_volume_db(int bus, double db) {
    if (_valid(bus) && !std::isnan(db)) _buses[static_cast<size_t>(bus)].volume_db = db;
}

bool AudioBuses::bus_mute(int bus) const {
    return _valid(bus) && _buses[static_cast<size_t>(bus)].mute;
}

double AudioBuses::bus_volume_db(int bus) const {
    return _valid(bus) ? _buses[static_cast<size_t>(bus)].volume_db : 0.0;
}

std::string AudioBuses::bus_send(int bus) const {
    return _valid(bus) ? _buses[static_cast<size_t>(bus)].send : "";
}

std::string AudioBuses::bus_name(int bus) const {
    return _valid(bus) ? _buses[static_cast<size_t>(bus)].name : "";
}

// Multiplies the gains along the chain of sends: a bus at -6 dB sending to a Master at -6 dB gives
// about 0.501 * 0.501 = 0.251. The visited marks end the walk when sends form a loop, so no bus
// counts twice.
float AudioBuses::linear_gain(int bus) const {
    if (!_valid(bus)) return 0.0f;
    std::vector<bool> visited(_buses.size(), false);
    double gain = 1.0;
    int current = bus;
    while (current >= 0 && !visited[static_cast<size_t>(current)]) {
        visited[static_cast<size_t>(current)] = true;
        const Bus& b = _buses[static_cast<size_t>(current)];
        // One muted bus anywhere along the chain silences the whole route.
        if (b.mute) return 0.0f;
        gain *= std::pow(10.0, b.volume_db / 20.0);
        if (current == 0) break;  // the output
        // An unnamed new bus must not catch every empty send.
        const int next = b.send.empty() ? 0 : bus_index(b.send);
        current = next >= 0 ? next : 0;
    }
    return static_cast<float>(gain);
}

bool RecordingAudio::add_bus() {
    _calls.push_back("add_bus");
    return AudioBuses::add_bus();
}

void RecordingAudio::set_bus_name(int bus, std::string name) {
    // Recorded before the move below, which may leave `name` empty.
    _calls.push_back(strformat("set_bus_name %d %s", bus, name.c_str()));
    AudioBuses::set_bus_name(bus, std::move(name));
}

void RecordingAudio::set_bus_send(int bus, std::string target) {
    _calls.push_back(strformat("set_bus_send %d %s", bus, target.c_str()));
    AudioBuses::set_bus_send(bus, std::move(target));
}

void RecordingAudio::set_bus_mute(int bus, bool mute) {
    _calls.push_back(strformat("set_bus_mute %d %s", bus, mute ? "true" : "false"));
    AudioBuses::set_bus_mute(bus, mute);
}

void RecordingAudio::set_bus_volume_db(int bus, double db) {
    // The record rounds to two decimals, so -6.0206 reads -6.02, while the bus receives the full
    // value.
    _calls.push_back(strformat("set_bus_volume_db %d %.2f", bus, db));
    AudioBuses::set_bus_volume_db(bus, db);
}

}  // namespace engine
