/*
 * Turns UTF-8 text into glyph quads, using FreeType to rasterise and a set of atlas pages to hold
 * the pixels. Measuring and layout both go through State::run, which picks a strike (one pixel
 * size), adds up kerning and advances, and asks for a fill or outline raster only when quads are
 * wanted. Rasters are made on first use, packed into a page by place and cached until the font is
 * destroyed. FreeType loads glyphs at the face's active size, so strike must be called before
 * advance, fill or outline, and its size must still be active when they run.
 */
#include "engine/text/font_freetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/text/utf8.h"

namespace engine {

namespace {

// Light hinting keeps the shapes close to the design while snapping to the pixel grid
// vertically; advances and bitmaps come from the same flags so widths match what is drawn.
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_TARGET_LIGHT;
// Empty texels between glyphs so linear filtering never picks up a neighbour.
constexpr int GUTTER = 1;

// The one FreeType library of the process, created on first use. Faces hold a reference, so
// it outlives every face whatever order statics are torn down in.
struct Library {
    // Stays null when FreeType fails to start; both open functions test for that before using it.
    FT_Library handle = nullptr;
    ~Library() {
        if (handle != nullptr) FT_Done_FreeType(handle);
    }
};

// Initialisation is tried once per process. On failure the Library is still returned, with a null
// handle, so the error is logged once and later opens return null.
std::shared_ptr<Library> shared_library() {
    static const std::shared_ptr<Library> library = [] {
        auto lib = std::make_shared<Library>();
        if (FT_Init_FreeType(&lib->handle) != 0) {
            lib->handle = nullptr;
            log::error("FreeType did not initialise; no text can be drawn");
        }
        return lib;
    }();
    return library;
}

// A rendered glyph bitmap's place: offsets from the pen on the baseline and its atlas cell.
struct Raster {
    int left = 0;
    // Rows from the baseline up to the bitmap's top edge, positive upwards as FreeType gives it;
    // run negates it for y-down quads.
    int top = 0;
    int width = 0;
    int height = 0;
    int page = -1;  // -1: nothing to draw (a blank or a glyph that failed)
    int x = 0;
    int y = 0;
};

// The metrics and glyph caches of one pixel size. An entry that stays unusable records a size that
// failed, so it is neither tried nor warned about again.
struct Strike {
    FT_Size size = nullptr;
    bool usable = false;
    float ascent = 0.0f;
    float descent = 0.0f;
    float height = 0.0f;
    std::unordered_map<FT_UInt, FT_Pos> advances;  // 26.6
    std::unordered_map<FT_UInt, Raster> fills;
    std::unordered_map<uint64_t, Raster> outlines;  // key: outline px << 32 | glyph index
};

// A horizontal strip of a page, filled from left to right. Its height includes the gutter below
// the glyphs, and x is the next free column.
struct Shelf {
    int y = 0;
    int height = 0;
    int x = GUTTER;
};

struct Page {
    std::shared_ptr<Texture> texture;
    int size = 0;
    std::vector<Shelf> shelves;
    // First row not yet taken by a shelf; new shelves are only added downwards.
    int next_y = GUTTER;
};

// The C0 and C1 control ranges and DEL. run skips them, so a tab or line break in the text takes
// no width.
bool is_control(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
}

}  // namespace

struct FreeTypeFont::State {
    std::shared_ptr<Library> library;
    std::string bytes;  // a memory face reads from these for its whole life
    std::string name;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    FT_UInt replacement_glyph = 0;
    // References to elements of an unordered_map survive later insertions, which is why strikes
    // and rasters can be handed out by pointer or reference.
    std::unordered_map<int, Strike> strikes;
    // Grows by push_back, which may move the pages, so rasters store a page index. Quads point at
    // the Texture itself, which stays where it is.
    std::vector<Page> pages;

    // The body runs before the members are destroyed, so the font bytes and the library are still
    // there while the face closes.
    ~State() {
        if (stroker != nullptr) FT_Stroker_Done(stroker);
        if (face != nullptr) FT_Done_Face(face);  // also frees the strikes' sizes
    }

    Strike* strike(int px);
    FT_Pos advance(Strike& s, FT_UInt glyph);
    const Raster& fill(Strike& s, FT_UInt glyph);
    const Raster& outline(Strike& s, FT_UInt glyph, int outline_px);
    Raster place(const FT_Bitmap& bitmap, int left, int top);
    float run(std::string_view text, int size_px, int outline_px, std::vector<GlyphQuad>* out);
};

// Returns the strike for a pixel size and makes it the face's active size, or null if the face
// cannot provide it. Cached strikes are activated too, since another size may have been used in
// between.
Strike* FreeTypeFont::State::strike(int px) {
    auto it = strikes.find(px);
    if (it != strikes.end()) {
        if (!it->second.usable) return nullptr;
        FT_Activate_Size(it->second.size);
        return &it->second;
    }
    // Inserted before anything can fail, so an early return leaves a remembered entry with usable
    // false.
    Strike& s = strikes[px];
    if (FT_New_Size(face, &s.size) != 0) {
        s.size = nullptr;
        return nullptr;
    }
    // FT_Set_Pixel_Sizes and FT_Select_Size change the active size object, so the new one must be
    // active first or another strike would be resized.
    FT_Activate_Size(s.size);
    FT_Error error = 0;
    if (FT_IS_SCALABLE(face)) {
        error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    } else if (face->num_fixed_sizes > 0) {
        // A bitmap-only face draws its nearest strike unscaled.
        int best = 0;
        // y_ppem is in 26.6 fixed point, hence the division by 64. With strikes of 12, 16 and 24
        // pixels, a request for 18 picks 16; a request for 14 is a tie and keeps the earlier 12.
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            if (std::abs(face->available_sizes[i].y_ppem / 64 - px) <
                std::abs(face->available_sizes[best].y_ppem / 64 - px))
                best = i;
        }
        error = FT_Select_Size(face, best);
    } else {
        error = 1;
    }
    if (error != 0) {
        log::warn(strformat("font \"%s\": pixel size %d is not available", name.c_str(), px));
        return nullptr;
    }
    const FT_Size_Metrics& m = face->size->metrics;
    s.ascent = static_cast<float>(m.ascender) / 64.0f;
    // FreeType gives the descender as negative below the baseline. A value of -320 becomes 5
    // pixels.
    s.descent = static_cast<float>(-m.descender) / 64.0f;
    s.height = static_cast<float>(m.height) / 64.0f;
    s.usable = true;
    return &s;
}

// Width in 26.6 units for a strike that is currently active. A glyph that fails to load is cached
// with width 0.
FT_Pos FreeTypeFont::State::advance(Strike& s, FT_UInt glyph) {
    auto it = s.advances.find(glyph);
    if (it != s.advances.end()) return it->second;
    FT_Pos adv = 0;
    if (FT_Load_Glyph(face, glyph, LOAD_FLAGS) == 0) adv = face->glyph->advance.x;
    s.advances.emplace(glyph, adv);
    return adv;
}

// Reserves an atlas cell for the bitmap and copies its coverage there. The result keeps page -1
// when there is nothing to draw or the pixel format is neither gray nor mono; the glyph then still
// advances the pen.
Raster FreeTypeFont::State::place(const FT_Bitmap& bitmap, int left, int top) {
    Raster r;
    r.left = left;
    r.top = top;
    r.width = static_cast<int>(bitmap.width);
    r.height = static_cast<int>(bitmap.rows);
    if (r.width <= 0 || r.height <= 0 || bitmap.buffer == nullptr) return r;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return r;

    // The gap is added to the right and below; shelves and pages start at GUTTER, which covers the
    // left and top. A 10 by 12 glyph takes 11 by 13.
    const int need_w = r.width + GUTTER;
    const int need_h = r.height + GUTTER;
    int page_index = -1;
    Shelf* shelf = nullptr;
    // Best-fitting shelf with room on any page; a fresh shelf when only much taller ones fit.
    for (size_t p = 0; p < pages.size() && shelf == nullptr; ++p) {
        Page& page = pages[p];
        Shelf* best = nullptr;
        for (Shelf& sh : page.shelves) {
            if (sh.height >= need_h && sh.x + need_w <= page.size &&
                (best == nullptr || sh.height < best->height))
                best = &sh;
        }
        const bool room_for_new = page.next_y + need_h <= page.size && need_w + GUTTER <= page.size;
        // For a needed height of 13 the limit is 13 + 6 + 2 = 21. A shelf of 22 is used only if
        // the page has no room for a new one, so small glyphs do not waste tall shelves.
        if (best != nullptr && (best->height <= need_h + need_h / 2 + 2 || !room_for_new)) {
            shelf = best;
        } else if (room_for_new) {
            page.shelves.push_back(Shelf{page.next_y, need_h, GUTTER});
            page.next_y += need_h;
            // Taken after the push, which may have moved the shelves in memory.
            shelf = &page.shelves.back();
        }
        if (shelf != nullptr) page_index = static_cast<int>(p);
    }
    if (shelf == nullptr) {
        Page page;
        // A glyph larger than a page gets a page of its own size.
        page.size = std::max(ATLAS_PAGE_SIZE, std::max(need_w, need_h) + GUTTER);
        // White with zero alpha, so linear filtering at a glyph's edge fades the alpha without
        // darkening the colour.
        page.texture = Texture::create(Image(page.size, page.size, Color{1.0f, 1.0f, 1.0f, 0.0f}),
                                       TextureFilter::LINEAR);
        page.shelves.push_back(Shelf{GUTTER, need_h, GUTTER});
        page.next_y = GUTTER + need_h;
        pages.push_back(std::move(page));
        page_index = static_cast<int>(pages.size()) - 1;
        shelf = &pages.back().shelves.back();
    }
    r.page = page_index;
    r.x = shelf->x;
    r.y = shelf->y;
    shelf->x += need_w;

    Page& page = pages[static_cast<size_t>(page_index)];
    if (page.texture->width() < r.x + r.width || page.texture->height() < r.y + r.height) {
        r.page = -1;  // the page image could not be made that large
        return r;
    }
    Image& image = page.texture->edit_image();
    std::vector<uint8_t>& data = image.data();
    const int stride = image.width();
    for (int row = 0; row < r.height; ++row) {
        // Source rows lie pitch bytes apart, which can be more than the width because of padding.
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        // Four bytes per texel. On a page 1024 wide, a cell at (1, 1) starts at byte (1024 + 1) *
        // 4 = 4100.
        uint8_t* dst = data.data() + (static_cast<size_t>(r.y + row) * stride + r.x) * 4;
        for (int col = 0; col < r.width; ++col) {
            uint8_t coverage = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Stretches the bitmap's own gray range to 0..255. With 256 levels values stay the
                // same; with 5 levels a value of 2 becomes 2 * 255 / 4 = 127. The max avoids
                // dividing by zero.
                const int levels = std::max(1, bitmap.num_grays - 1);
                coverage = static_cast<uint8_t>(src[col] * 255 / levels);
            } else {
                // Mono bitmaps pack eight pixels per byte, leftmost in the highest bit: column 10
                // is bit 0x20 of byte 1.
                coverage = (src[col >> 3] & (0x80 >> (col & 7))) != 0 ? 255 : 0;
            }
            dst[col * 4 + 0] = 255;
            dst[col * 4 + 1] = 255;
            dst[col * 4 + 2] = 255;
            dst[col * 4 + 3] = coverage;
        }
    }
    return r;
}

// Renders a glyph on first use. Failures and blanks are cached as well, with page -1, so they are
// not rendered again on each layout.
const Raster& FreeTypeFont::State::fill(Strike& s, FT_UInt glyph) {
    auto it = s.fills.find(glyph);
    if (it != s.fills.end()) return it->second;
    Raster r;
    if (FT_Load_Glyph(face, glyph, LOAD_FLAGS | FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        r = place(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
        // Rendering has loaded the advance too, which spares advance() a second load; emplace
        // leaves an existing entry alone.
        s.advances.emplace(glyph, slot->advance.x);
    }
    return s.fills.emplace(glyph, r).first->second;
}

const Raster& FreeTypeFont::State::outline(Strike& s, FT_UInt glyph, int outline_px) {
    // Thickness in the high half, glyph index in the low half, so each thickness of a glyph has
    // its own entry: 2 pixels and 5 pixels never collide.
    const uint64_t key = (static_cast<uint64_t>(outline_px) << 32) | glyph;
    auto it = s.outlines.find(key);
    if (it != s.outlines.end()) return it->second;
    Raster r;
    bool stroked = false;
    // FT_LOAD_NO_BITMAP skips embedded bitmaps, which have no contour for the stroker to follow.
    if (stroker != nullptr && FT_Load_Glyph(face, glyph, LOAD_FLAGS | FT_LOAD_NO_BITMAP) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph g = nullptr;
        if (FT_Get_Glyph(face->glyph, &g) == 0) {
            // The radius is in 26.6 units: 3 pixels become 192.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outline_px) * 64, FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            // The outer border of the stroke covers the glyph grown by the radius, so drawn
            // under the fill it shows as a ring of that width.
            if (FT_Glyph_StrokeBorder(&g, stroker, 0, 1) == 0 &&
                FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                const auto* bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(g);
                r = place(bitmap_glyph->bitmap, bitmap_glyph->left, bitmap_glyph->top);
                stroked = true;
            }
            FT_Done_Glyph(g);
        }
    }
    // The fill's raster is copied under the outline key, sharing its atlas cell, so the stroke is
    // not tried again.
    if (!stroked) r = fill(s, glyph);  // a bitmap face has no outline to stroke
    return s.outlines.emplace(key, r).first->second;
}

// Returns the advance width in pixels. With a null out it only measures and leaves the atlas
// untouched; otherwise it appends a quad for each glyph that has pixels. An unusable size gives
// width 0 and no quads.
float FreeTypeFont::State::run(std::string_view text, int size_px, int outline_px,
                               std::vector<GlyphQuad>* out) {
    const int px = effective_size(size_px);
    if (px == 0 || face == nullptr) return 0.0f;
    Strike* s = strike(px);
    if (s == nullptr) return 0.0f;
    const int thickness = std::clamp(outline_px, 0, MAX_OUTLINE_PX);
    const bool kerning = FT_HAS_KERNING(face);

    // Kept in 26.6 units and converted only on output, so rounding does not build up along the
    // line.
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // decode_next moves pos forward, and the loop depends on that to end.
        const char32_t cp = utf8::decode_next(text, pos);
        // Leaves previous as it was, so letters on either side of a control character are still
        // kerned as a pair.
        if (is_control(cp)) continue;
        FT_UInt glyph = FT_Get_Char_Index(face, cp);
        // replacement_glyph may itself be 0. Glyph 0, the face's missing-glyph shape, is then
        // drawn and takes no part in kerning.
        if (glyph == 0) glyph = replacement_glyph;
        if (kerning && previous != 0 && glyph != 0) {
            FT_Vector delta{0, 0};
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0) pen += delta.x;
        }
        if (out != nullptr) {
            const Raster& r = thickness > 0 ? outline(*s, glyph, thickness) : fill(*s, glyph);
            if (r.page >= 0) {
                // Looked up only after the raster exists, because creating it may add a page and
                // move the others.
                const Page& page = pages[static_cast<size_t>(r.page)];
                const auto inv = 1.0f / static_cast<float>(page.size);
                GlyphQuad q;
                // With the pen at 640 (10 pixels), left 1 and top 9, the quad starts at (11, -9),
                // nine pixels above the baseline.
                q.rect = Rect2(static_cast<float>(pen) / 64.0f + static_cast<float>(r.left),
                               -static_cast<float>(r.top), static_cast<float>(r.width),
                               static_cast<float>(r.height));
                q.uv = Rect2(static_cast<float>(r.x) * inv, static_cast<float>(r.y) * inv,
                             static_cast<float>(r.width) * inv, static_cast<float>(r.height) * inv);
                q.atlas = page.texture.get();
                out->push_back(q);
            }
        }
        // Outlined text uses the plain glyph's advance too, so an outline pass and a fill pass of
        // the same text line up.
        pen += advance(*s, glyph);
        previous = glyph;
    }
    return static_cast<float>(pen) / 64.0f;
}

FreeTypeFont::FreeTypeFont(std::unique_ptr<State> state) : _state(std::move(state)) {}

// Defined here because destroying the unique_ptr needs the complete State type.
FreeTypeFont::~FreeTypeFont() = default;

namespace {

// The name is used in warnings and as the family name when the face has none.
std::unique_ptr<FreeTypeFont::State> new_state(const std::string& name) {
    auto state = std::make_unique<FreeTypeFont::State>();
    state->library = shared_library();
    state->name = name;
    return state;
}

// Completes a state whose face is already open. On false the caller drops the state, and its
// destructor closes the face.
bool finish_state(FreeTypeFont::State& state) {
    FT_Face face = state.face;
    // FreeType selects a Unicode map by itself when it finds one. If this fails as well, lookups
    // return 0 and characters are drawn as glyph 0.
    if (face->charmap == nullptr) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes <= 0) {
        log::warn(strformat("font \"%s\" has neither outlines nor bitmap sizes", state.name.c_str()));
        return false;
    }
    state.replacement_glyph = FT_Get_Char_Index(face, utf8::REPLACEMENT);
    // A missing stroker is not an error; outline() then uses the plain fill.
    if (FT_Stroker_New(state.library->handle, &state.stroker) != 0) state.stroker = nullptr;
    return true;
}

}  // namespace

std::shared_ptr<FreeTypeFont> FreeTypeFont::open_file(const std::string& path, int face_index) {
    auto state = new_state(path);
    if (state->library->handle == nullptr) return nullptr;
    if (FT_New_Face(state->library->handle, path.c_str(), face_index, &state->face) != 0) {
        state->face = nullptr;
        log::warn(strformat("font file \"%s\" could not be read", path.c_str()));
        return nullptr;
    }
    if (!finish_state(*state)) return nullptr;
    return std::shared_ptr<FreeTypeFont>(new FreeTypeFont(std::move(state)));
}

std::shared_ptr<FreeTypeFont> FreeTypeFont::open_memory(std::string bytes, const std::string& name,
                                                        int face_index) {
    auto state = new_state(name);
    if (state->library->handle == nullptr) return nullptr;
    // FT_New_Memory_Face does not copy the data, so the bytes must be in their final place first.
    // The State lives on the heap, so moving its unique_ptr does not move them.
    state->bytes = std::move(bytes);
    if (FT_New_Memory_Face(state->library->handle, reinterpret_cast<const FT_Byte*>(state->bytes.data()),
                           static_cast<FT_Long>(state->bytes.size()), face_index, &state->face) != 0) {
        state->face = nullptr;
        log::warn(strformat("font \"%s\" could not be read", name.c_str()));
        return nullptr;
    }
    if (!finish_state(*state)) return nullptr;
    return std::shared_ptr<FreeTypeFont>(new FreeTypeFont(std::move(state)));
}

// Sizes below the minimum become 0, meaning no text at all, while sizes above the maximum are laid
// out at the maximum.
int FreeTypeFont::effective_size(int size_px) {
    if (size_px < MIN_SIZE_PX) return 0;
    return std::min(size_px, MAX_SIZE_PX);
}

// Although const, the metric getters may create a strike and do change the face's active size, so
// a strike obtained earlier must be activated again before loading glyphs.
float FreeTypeFont::ascent(int size_px) const {
    const int px = effective_size(size_px);
    const Strike* s = px > 0 ? _state->strike(px) : nullptr;
    return s != nullptr ? s->ascent : 0.0f;
}

float FreeTypeFont::descent(int size_px) const {
    const int px = effective_size(size_px);
    const Strike* s = px > 0 ? _state->strike(px) : nullptr;
    return s != nullptr ? s->descent : 0.0f;
}

float FreeTypeFont::line_height(int size_px) const {
    const int px = effective_size(size_px);
    const Strike* s = px > 0 ? _state->strike(px) : nullptr;
    return s != nullptr ? s->height : 0.0f;
}

float FreeTypeFont::string_width(std::string_view utf8, int size_px) const {
    return _state->run(utf8, size_px, 0, nullptr);
}

float FreeTypeFont::layout_line(std::string_view utf8, int size_px, int outline_px,
                                std::vector<GlyphQuad>& out) {
    return _state->run(utf8, size_px, outline_px, &out);
}

std::string FreeTypeFont::family() const {
    if (_state->face != nullptr && _state->face->family_name != nullptr) return _state->face->family_name;
    return _state->name;
}

bool FreeTypeFont::has_kerning() const {
    return _state->face != nullptr && FT_HAS_KERNING(_state->face);
}

int FreeTypeFont::atlas_page_count() const {
    return static_cast<int>(_state->pages.size());
}

// The pointer is borrowed from the font and is null for an index outside the existing pages.
const Texture* FreeTypeFont::atlas_page(int index) const {
    if (index < 0 || index >= atlas_page_count()) return nullptr;
    return _state->pages[static_cast<size_t>(index)].texture.get();
}

}  // namespace engine
