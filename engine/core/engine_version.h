#pragma once
// The version of this platform layer, whose resources a downloaded pack replaces: a pack made
// for another runtime may name files or formats this one does not read. Three whole numbers,
// written "%d.%d.%d"; raised with any change to how resources are found or read.
#include <string>

namespace engine {

struct EngineVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

inline constexpr EngineVersion ENGINE_VERSION{1, 0, 0};

// ENGINE_VERSION as "%d.%d.%d".
std::string engine_version_text();

}  // namespace engine
