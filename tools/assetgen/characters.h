#pragma once
// The character models: one humanoid rig of nineteen bones shared by every body, meshes
// rigidly skinned to it part by part, and clips keyed at 30 per second.
#include <string>
#include <vector>

namespace assetgen {

struct CharacterInfo {
    std::string path;     // packaged path, e.g. "models/skeleton.glb"
    float height = 0.0f;  // the model's own height (top of its meshes), unscaled
    std::vector<std::string> clips;
};

// Writes every character model under `root` (the resource folder); false on a write failure.
bool write_characters(const std::string& root, std::vector<CharacterInfo>& out,
                      std::vector<std::string>& files);

}  // namespace assetgen
