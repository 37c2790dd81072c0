#pragma once
// Writes the prop pack: one binary glTF per catalogue model under the pack's ".res" names, and
// the catalogue's bounds measured from those very files.
#include <string>
#include <vector>

namespace assetgen {

inline constexpr const char* PROPS_DIR = "assets/demonic_village/props/";
inline constexpr const char* CATALOG_FILE = "assets/demonic_village/catalog.json";

bool write_prop_pack(const std::string& root, std::vector<std::string>& files);

}  // namespace assetgen
