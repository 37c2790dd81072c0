#include "engine/text/font.h"

#include <map>
#include <utility>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/text/font_freetype.h"
#include "engine/text/font_lookup.h"

namespace engine {

namespace {

// Fonts opened from the same face share one object, and so one set of glyph atlases, while any
// of them is alive.
std::shared_ptr<Font> open_shared(const std::string& path, int face_index) {
    static std::map<std::pair<std::string, int>, std::weak_ptr<Font>> open_fonts;
    const auto key = std::make_pair(path, face_index);
    if (auto it = open_fonts.find(key); it != open_fonts.end()) {
        if (std::shared_ptr<Font> alive = it->second.lock()) return alive;
    }
    std::shared_ptr<Font> font;
    if (files::exists(path)) {
        font = FreeTypeFont::open_file(path, face_index);
    } else if (resources::is_ready() && resources::exists(path)) {
        if (std::optional<std::string> bytes = resources::read_bytes(path))
            font = FreeTypeFont::open_memory(std::move(*bytes), path, face_index);
    } else {
        log::warn(strformat("font \"%s\" not found", path.c_str()));
    }
    if (font) open_fonts[key] = font;
    return font;
}

}  // namespace

std::shared_ptr<Font> find_font(const std::vector<std::string>& families, int weight) {
    const std::optional<fonts::FoundFont> found = fonts::lookup_system_font(families, weight);
    if (!found) return nullptr;
    return open_shared(found->path, found->face_index);
}

std::shared_ptr<Font> load_font_file(const std::string& path) {
    if (path.empty()) return nullptr;
    return open_shared(path, 0);
}

std::shared_ptr<Font> default_font() {
    // Kept for the whole run once found; looked for again only while nothing was found.
    static std::shared_ptr<Font> cached;
    if (cached) return cached;
    cached = find_font({"DejaVu Sans"}, 400);
    if (!cached) {
        if (std::optional<fonts::FoundFont> any = fonts::first_installed_font())
            cached = open_shared(any->path, any->face_index);
    }
    static bool warned = false;
    if (!cached && !warned) {
        warned = true;
        log::warn("no font is installed; text is not drawn");
    }
    return cached;
}

}  // namespace engine
