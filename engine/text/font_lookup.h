#pragma once
// System font lookup by family names and weight. The system's matcher always answers with its
// best substitute, so each answer is checked against the family asked for and the walk goes on
// down the list when it is some other family.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::fonts {

struct FoundFont {
    std::string path;
    int face_index = 0;
    // Every family name the font file gives (fontconfig may list several, e.g. a condensed
    // face names both "DejaVu Sans" and "DejaVu Sans Condensed").
    std::vector<std::string> families;
};

// Answers a family and weight with the system's closest font, or nothing when the system has
// no font at all. Injected in tests so the list walking runs without installed fonts.
using FontResolver = std::function<std::optional<FoundFont>(const std::string& family, int weight)>;

// Lower case with blanks removed: "DejaVu Sans" and "dejavusans" are one family.
std::string normalize_family(std::string_view family);
bool same_family(std::string_view a, std::string_view b);
// "serif", "sans-serif", "monospace" and the like name no font of their own: the system's
// substitute is the answer.
bool is_generic_family(std::string_view family);

// The first family in `families` that `resolve` answers with that same family (or any answer
// for a generic family); nothing when none does. Empty names are skipped.
std::optional<FoundFont> lookup_font(const std::vector<std::string>& families, int weight,
                                     const FontResolver& resolve);

// The fontconfig matcher: FcFontMatch for the family at the weight (400 regular, 700 bold,
// other CSS-style weights mapped in between).
std::optional<FoundFont> fontconfig_match(const std::string& family, int weight);
// `lookup_font` through fontconfig.
std::optional<FoundFont> lookup_system_font(const std::vector<std::string>& families, int weight);
// Some installed font, for when nothing asked for exists: the first scalable, regular-looking
// font fontconfig lists (by path, so the choice is stable), else the first font of any kind.
std::optional<FoundFont> first_installed_font();

}  // namespace engine::fonts
