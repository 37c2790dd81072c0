#pragma once
// The self-update module: what every start does for it (removing the executable that a
// whole-build install replaced).
#include <string>
#include <string_view>

namespace game::Patch {

// Appended to the executable's path for the copy a whole-build install moved aside.
inline constexpr std::string_view REPLACED_SUFFIX = ".old";

// Whether this platform installs whole builds over itself (Windows and Linux).
bool installs_builds();
// Deletes the running executable's ".old" copy where whole builds are installed.
void remove_replaced();

}  // namespace game::Patch
