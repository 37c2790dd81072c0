#pragma once
// The audio buses: a table of named buses, each with a send target, mute and volume in
// decibels, starting with "Master". Buses are added by callers on demand (the settings add
// "Music" and "SFX"). Nothing plays yet; a mixer will read `linear_gain` per bus.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_server.h"

namespace engine {

class AudioBuses : public AudioServer {
public:
    static constexpr int MAX_BUSES = 64;

    // `max_buses` bounds add_bus (tests make adding fail with a small one).
    explicit AudioBuses(int max_buses = MAX_BUSES);
    ~AudioBuses() override = default;

    int bus_count() const override { return static_cast<int>(_buses.size()); }
    int bus_index(std::string_view name) const override;
    bool add_bus() override;
    // Setters on a bus that does not exist change nothing.
    void set_bus_name(int bus, std::string name) override;
    void set_bus_send(int bus, std::string target) override;
    void set_bus_mute(int bus, bool mute) override;
    // A value that is not a number leaves the volume as it was.
    void set_bus_volume_db(int bus, double db) override;
    bool bus_mute(int bus) const override;
    double bus_volume_db(int bus) const override;
    std::string bus_send(int bus) const override;
    std::string bus_name(int bus) const override;

    // The bus's own gain (10^(dB/20), 0 when muted) multiplied by that of every bus down its
    // send chain. Bus 0 is the output; any other bus whose send names no bus goes to it. A send
    // that leads back into the chain ends it there. 0 for a bus that does not exist.
    float linear_gain(int bus) const;

protected:
    // Removes every bus, the master too.
    void clear_buses() { _buses.clear(); }

private:
    struct Bus {
        std::string name, send;
        bool mute = false;
        double volume_db = 0.0;
    };
    bool _valid(int bus) const { return bus >= 0 && bus < bus_count(); }

    int _max_buses;
    std::vector<Bus> _buses;
};

// The bus table that also records each setter call as one line, for tests that assert the
// order: "add_bus", "set_bus_name 1 Music", "set_bus_send 1 Master", "set_bus_mute 1 true",
// "set_bus_volume_db 1 -6.02". It is also the headless default.
class RecordingAudio : public AudioBuses {
public:
    explicit RecordingAudio(int max_buses = MAX_BUSES) : AudioBuses(max_buses) {}

    bool add_bus() override;
    void set_bus_name(int bus, std::string name) override;
    void set_bus_send(int bus, std::string target) override;
    void set_bus_mute(int bus, bool mute) override;
    void set_bus_volume_db(int bus, double db) override;

    // Removes every bus, the master too (tests of a missing master bus).
    void remove_all_buses() { clear_buses(); }
    const std::vector<std::string>& calls() const { return _calls; }
    void clear_calls() { _calls.clear(); }

private:
    std::vector<std::string> _calls;
};

}  // namespace engine
