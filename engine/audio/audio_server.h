#pragma once
// The audio-bus facility that game services apply their settings through, as a small interface.
#include <string>
#include <string_view>

#include "engine/core/service.h"

namespace engine {

class AudioServer {
public:
    virtual ~AudioServer();
    virtual int bus_count() const = 0;
    // -1 when no bus has that name.
    virtual int bus_index(std::string_view name) const = 0;
    // Adds a bus at the end; false when no bus could be added.
    virtual bool add_bus() = 0;
    virtual void set_bus_name(int bus, std::string name) = 0;
    virtual void set_bus_send(int bus, std::string target) = 0;
    virtual void set_bus_mute(int bus, bool mute) = 0;
    virtual void set_bus_volume_db(int bus, double db) = 0;
    virtual bool bus_mute(int bus) const = 0;
    virtual double bus_volume_db(int bus) const = 0;
    virtual std::string bus_send(int bus) const = 0;
    virtual std::string bus_name(int bus) const = 0;
};

// The process-wide audio server (ServiceSlot<AudioServer>): the application's bus table once
// installed, else a RecordingAudio.
AudioServer& audio();

}  // namespace engine
