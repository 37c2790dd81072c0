#pragma once
// Fonts: a face found by family names and weight, rasterised by FreeType into glyph atlases at
// any pixel size. The canvas asks for laid-out glyph quads and draws them from the atlas.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/texture.h"
#include "engine/math/vec2.h"

namespace engine {

// One glyph ready to draw: `rect` in pixels relative to the pen origin on the baseline (y
// down), `uv` in the atlas texture's normalised coordinates.
struct GlyphQuad {
    Rect2 rect;
    Rect2 uv;
    const Texture* atlas = nullptr;
};

class Font {
public:
    virtual ~Font() = default;

    // Metrics at a pixel size.
    virtual float ascent(int size_px) const = 0;   // above the baseline, positive
    virtual float descent(int size_px) const = 0;  // below the baseline, positive
    virtual float line_height(int size_px) const = 0;
    // Advance width of a UTF-8 string on one line (invalid bytes count as U+FFFD).
    virtual float string_width(std::string_view utf8, int size_px) const = 0;

    // Lays out one line from the pen origin (0, 0) on the baseline. With `outline_px` > 0 the
    // quads are of the glyphs' outlines of that thickness (drawn first, under the fill).
    // Appends to `out` (no allocation once it has grown) and returns the advance width.
    virtual float layout_line(std::string_view utf8, int size_px, int outline_px,
                              std::vector<GlyphQuad>& out) = 0;

    virtual std::string family() const = 0;
};

// Finds a font by a list of family names (first match wins, compared ignoring case and blanks)
// and a weight (400 regular, 700 bold); null when none of the families is installed.
std::shared_ptr<Font> find_font(const std::vector<std::string>& families, int weight = 400);
// A font from a file path (tests, packaged fonts); null when it cannot be read.
std::shared_ptr<Font> load_font_file(const std::string& path);
// The default UI font (DejaVu Sans, else whatever the system offers first); never null while
// any font is installed.
std::shared_ptr<Font> default_font();

}  // namespace engine
