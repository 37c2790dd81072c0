#include "engine/audio/audio_server.h"

#include "engine/audio/audio_buses.h"

namespace engine {

AudioServer::~AudioServer() = default;

namespace {
AudioServer*& installed_audio() {
    static AudioServer* server = nullptr;
    return server;
}
}  // namespace

AudioServer& audio() {
    if (AudioServer* server = installed_audio()) return *server;
    static RecordingAudio fallback;
    return fallback;
}

void install_audio(AudioServer* server) {
    installed_audio() = server;
}

}  // namespace engine
