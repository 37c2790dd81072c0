/*
 * Turns a list of wanted family names into a font file and face index. The list walk knows just a
 * resolver callback, and the fontconfig matcher is passed in as one, so the walk itself makes no
 * fontconfig calls. Because the matcher answers with a substitute rather than failing, its answer
 * is compared by normalised name before it is accepted. A separate path lists the installed fonts
 * and ranks them, for use when no wanted family was found. Both fontconfig paths go through one
 * shared start-up check.
 */
#include "engine/text/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/log.h"

namespace engine::fonts {

namespace {

// fontconfig keeps its configuration for the whole process; loaded once on first use.
bool fontconfig_ready() {
    // The static runs this lambda once, so a failed start is remembered: the warning is logged one
    // time and later calls just return false.
    static const bool ready = [] {
        if (FcInit() == FcTrue) return true;
        log::warn("fontconfig did not initialise; system fonts are unavailable");
        return false;
    }();
    return ready;
}

// Fontconfig has its own weight scale, with regular at 80 and bold at 200, so CSS-style numbers
// need converting. Other weights are clamped first: 0 becomes 1 and 1200 becomes 1000.
int fontconfig_weight(int weight) {
    if (weight == 400) return FC_WEIGHT_REGULAR;
    if (weight == 700) return FC_WEIGHT_BOLD;
    return FcWeightFromOpenType(std::clamp(weight, 1, 1000));
}

// Copies the strings out, because fontconfig's pointers belong to the pattern and die with it;
// callers may destroy the pattern once this returns. A pattern without a file gives nothing.
std::optional<FoundFont> found_from_pattern(FcPattern* pattern) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return std::nullopt;
    FoundFont found;
    found.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch) found.face_index = index;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (family != nullptr) found.families.emplace_back(reinterpret_cast<const char*>(family));
    }
    return found;
}

}  // namespace

std::string normalize_family(std::string_view family) {
    std::string out;
    out.reserve(family.size());
    for (char c : family) {
        // The cctype functions are undefined for negative values other than EOF, and char may be
        // signed, so bytes from 0x80 up must pass through unsigned char.
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) continue;
        out.push_back(static_cast<char>(std::tolower(u)));
    }
    return out;
}

bool same_family(std::string_view a, std::string_view b) {
    return normalize_family(a) == normalize_family(b);
}

bool is_generic_family(std::string_view family) {
    // Entries must be in normalised form, lower case without blanks, or the comparison below can't
    // find them.
    static constexpr std::array<std::string_view, 10> GENERIC = {
        "serif",   "sans-serif", "sans",      "monospace", "mono",
        "cursive", "fantasy",    "system-ui", "emoji",     "math",
    };
    const std::string name = normalize_family(family);
    return std::find(GENERIC.begin(), GENERIC.end(), name) != GENERIC.end();
}

std::optional<FoundFont> lookup_font(const std::vector<std::string>& families, int weight,
                                     const FontResolver& resolve) {
    // Calling an empty std::function would throw.
    if (!resolve) return std::nullopt;
    for (const std::string& family : families) {
        if (normalize_family(family).empty()) continue;
        std::optional<FoundFont> found = resolve(family, weight);
        if (!found || found->path.empty()) continue;
        // Accepted before the name check, since the answer to "monospace" may be "DejaVu Sans
        // Mono", which would not compare equal.
        if (is_generic_family(family)) return found;
        const bool matches = std::any_of(found->families.begin(), found->families.end(),
                                         [&](const std::string& f) { return same_family(f, family); });
        if (matches) return found;
    }
    return std::nullopt;
}

std::optional<FoundFont> fontconfig_match(const std::string& family, int weight) {
    if (!fontconfig_ready()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, fontconfig_weight(weight));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: this one applies the configuration's rules,
    // the next fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The match is a pattern of its own, so the query can go before the null check and no return
    // leaks it.
    FcPatternDestroy(pattern);
    if (match == nullptr) return std::nullopt;
    std::optional<FoundFont> found = found_from_pattern(match);
    FcPatternDestroy(match);
    return found;
}

std::optional<FoundFont> lookup_system_font(const std::vector<std::string>& families, int weight) {
    return lookup_font(families, weight, fontconfig_match);
}

std::optional<FoundFont> first_installed_font() {
    if (!fontconfig_ready()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    // The variadic list ends at a null pointer, and the cast makes sure a pointer is passed.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_SCALABLE, FC_WEIGHT, FC_SLANT,
                                            static_cast<char*>(nullptr));
    FcFontSet* set =
        (pattern != nullptr && objects != nullptr) ? FcFontList(nullptr, pattern, objects) : nullptr;

    struct Candidate {
        int rank;  // lower is better
        FoundFont font;
    };
    std::vector<Candidate> candidates;
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            std::optional<FoundFont> found = found_from_pattern(set->fonts[i]);
            if (!found) continue;
            FcBool scalable = FcFalse;
            FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
            int weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
            int slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
            const bool plain =
                slant == FC_SLANT_ROMAN && weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_MEDIUM;
            // Scalable counts for more than plain: scalable and plain is 0, scalable only 1, plain
            // only 2, neither 3. A bold scalable font therefore beats a regular fixed-size one.
            candidates.push_back({(scalable == FcTrue ? 0 : 2) + (plain ? 0 : 1), std::move(*found)});
        }
        FcFontSetDestroy(set);
    }
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    if (candidates.empty()) return std::nullopt;
    const auto best =
        std::min_element(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            // Equal ranks fall back to path, then face index, so the order of fontconfig's list
            // does not matter.
            if (a.rank != b.rank) return a.rank < b.rank;
            if (a.font.path != b.font.path) return a.font.path < b.font.path;
            return a.font.face_index < b.font.face_index;
        });
    return best->font;
}

}  // namespace engine::fonts
