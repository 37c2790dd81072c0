#pragma once
// The splash logo: the game's name in gold letters edged with iron, on a transparent ground.
#include <string>
#include <vector>

namespace assetgen {

inline constexpr const char* LOGO_FILE = "scenes/loading/logo.png";
inline constexpr int LOGO_WIDTH = 600;
inline constexpr int LOGO_HEIGHT = 160;

bool write_logo(const std::string& root, std::vector<std::string>& files);

}  // namespace assetgen
