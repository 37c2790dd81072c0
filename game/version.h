#pragma once
// The build's version text, and the small label that shows it in a screen's bottom-right
// corner.
#include <string>

namespace engine {
class Node;
}

namespace game::Version {

inline constexpr const char* FILE_PATH = "version.txt";
inline constexpr const char* CORNER_NAME = "VersionLabel";

// The packaged "version.txt", trimmed (a mounted pack's own file wins); when that is missing or
// empty, in development builds only, the checkout's short git revision, asked for once per run;
// else "".
std::string text();
// Adds the version label to `parent` (a full-screen control): serif 14 px, right-aligned in a
// 202 by 24 box that ends 18 px from the right and 12 px from the bottom. Nothing when the text
// is empty.
void add_corner(engine::Node& parent);

// Forgets the git revision asked for earlier, so the next `text()` asks again (tests).
void forget_revision();

}  // namespace game::Version
