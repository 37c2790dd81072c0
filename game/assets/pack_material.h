#pragma once
// The prop pack's materials ("assets/demonic_village/materials/M_Rock" and its kin): small JSON
// files of ours, read into the engine's lit material.
//
//   { "albedo": [r, g, b, a],        display colour, 0..1 (default white)
//     "texture": "path.webp",        packaged albedo texture, "" for none
//     "uv_scale": [u, v],            texture repeats per unit (default 1, 1)
//     "roughness": 0.9,              0..1 (default 1)
//     "metallic": 0.0,               0..1 (default 0)
//     "triplanar": true }            world-space projection instead of uvs (default false)
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/standard_material.h"

namespace game::PackMaterial {

inline constexpr const char* MATERIALS = "assets/demonic_village/materials/";

// Reads a material's text; fields that are missing or malformed keep their defaults (logged).
// `load_texture` is false in tests that only read the numbers.
engine::StandardMaterialPtr parse(std::string_view text, bool load_texture = true);
// A packaged material by path; ".json" is added when the path has no extension. A missing
// or unreadable file gives a plain grey material, with a log line.
engine::StandardMaterialPtr load(const std::string& path);

}  // namespace game::PackMaterial
