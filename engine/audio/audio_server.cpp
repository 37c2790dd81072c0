/*
 * Looks up the audio server, building its shared static fallback on the first call either way.
 */
#include "engine/audio/audio_server.h"

#include "engine/audio/audio_buses.h"

namespace engine {

AudioServer::~AudioServer() = default;

AudioServer& audio() {
    static RecordingAudio fallback;
    return ServiceSlot<AudioServer>::get_or(fallback);
}

}  // namespace engine
