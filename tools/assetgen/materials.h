#pragma once
// The materials the generated models use, by name. Colours are given as they should look
// (display values) and stored in the files as linear factors.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/assetgen/glb_writer.h"

namespace assetgen {

GltfMaterial display_material(const std::string& name, glm::vec3 display_rgb, float roughness,
                              float metallic = 0.0f, glm::vec3 glow = glm::vec3(0.0f),
                              bool double_sided = false);
// Every material a prop may name.
const std::vector<GltfMaterial>& prop_materials();

}  // namespace assetgen
