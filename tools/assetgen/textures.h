#pragma once
// The ground textures (tileable WebP: albedo, normal, occlusion-roughness-metal with height)
// and the pack's materials, which name them.
#include <string>
#include <vector>

namespace assetgen {

inline constexpr const char* TEXTURES_DIR = "assets/demonic_village/textures/";
inline constexpr const char* MATERIALS_DIR = "assets/demonic_village/materials/";
inline constexpr int TEXTURE_SIZE = 512;

bool write_ground_textures(const std::string& root, std::vector<std::string>& files);
bool write_pack_materials(const std::string& root, std::vector<std::string>& files);

}  // namespace assetgen
