/*
 * Draws the title as a coverage mask, derives the iron edge, bevel and shadow from it by widening
 * and blurring, then paints the layers from back to front and saves a PNG. Each mask is a
 * row-major W by H field with values from 0 to 1. The font size is shared state: title_mask may
 * lower it in place, and write_logo then uses the final size to place the upper rule and the gold
 * gradient, so the title must be rasterised first.
 */
#include "tools/assetgen/logo.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <glm/glm.hpp>

#include "engine/gfx/image.h"

namespace assetgen {

namespace {

constexpr int W = LOGO_WIDTH, H = LOGO_HEIGHT;
constexpr const char* TITLE = "HOLLOWQUINCE";

// Serif faces from the packages the setup installs, in order of preference.
const char* const FONT_FILES[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
};

using Field = std::vector<float>;

// Reads outside the image give 0, which lets the filters and offset lookups below run past the
// borders without checks of their own.
float at(const Field& f, int x, int y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return 0.0f;
    return f[static_cast<size_t>(y) * W + static_cast<size_t>(x)];
}

// Coverage of the title, centred, letters spaced a little apart. Empty when no face is found.
Field title_mask(int& size_px, int baseline, int max_width) {
    // Stays empty on the early returns; write_logo tests for that.
    Field mask;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return mask;
    FT_Face face = nullptr;
    for (const char* path : FONT_FILES) {
        std::error_code ec;
        // A file that exists but fails to load must not end the search, so the pointer is cleared
        // below and the next path is tried.
        if (std::filesystem::exists(path, ec) && FT_New_Face(lib, path, 0, &face) == 0) break;
        face = nullptr;
    }
    if (!face) {
        FT_Done_FreeType(lib);
        return mask;
    }
    // Shrink until the title fits the width, then draw it.
    int width = 0, spacing = 0;
    // Goes down in steps of 2 and stops at 24 or less even if the title is still too wide. The
    // caller sees the final size through the reference.
    for (;; size_px -= 2) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size_px));
        spacing = size_px / 14;
        // Starting at minus one gap cancels the gap added after the last letter: 12 letters have
        // 11 gaps between them.
        width = -spacing;
        for (const char* c = TITLE; *c; ++c) {
            if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_DEFAULT) != 0) continue;
            // FreeType advances are in 64ths of a pixel, so the shift yields whole pixels: 1600
            // becomes 25.
            width += static_cast<int>(face->glyph->advance.x >> 6) + spacing;
        }
        if (width <= max_width || size_px <= 24) break;
    }
    mask.assign(static_cast<size_t>(W) * H, 0.0f);
    int pen = (W - width) / 2;
    for (const char* c = TITLE; *c; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int x = pen + g->bitmap_left + static_cast<int>(col);
                // bitmap_top counts upward from the baseline while y grows downward, hence the
                // subtraction. With baseline 104 and bitmap_top 55, the first row lands on y = 49.
                const int y = baseline - g->bitmap_top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= W || y >= H) continue;
                const float v = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col] / 255.0f;
                float& m = mask[static_cast<size_t>(y) * W + static_cast<size_t>(x)];
                // Taking the larger value keeps a neighbour's pixels where two glyph boxes
                // overlap.
                m = std::max(m, v);
            }
        }
        // Has to match the advance used when measuring, or the title would not be centred.
        pen += static_cast<int>(g->advance.x >> 6) + spacing;
    }
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return mask;
}

// Each pixel takes the strongest weighted coverage found within a disc of radius r, which grows
// the shape by about r pixels.
Field dilate(const Field& f, int r) {
    Field out(f.size(), 0.0f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float m = 0.0f;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    // For r = 4, distance 3 has full weight, distance 4 has half, and anything
                    // beyond 4.5 is skipped.
                    if (d > static_cast<float>(r) + 0.5f) continue;
                    // Soft rim: coverage falls off over the last pixel.
                    const float w = std::clamp(static_cast<float>(r) + 0.5f - d, 0.0f, 1.0f);
                    m = std::max(m, at(f, x + dx, y + dy) * w);
                }
            out[static_cast<size_t>(y) * W + x] = m;
        }
    return out;
}

// A box blur split into a horizontal and a vertical pass, costing 2(2r + 1) reads per pixel
// instead of the square. The divisor is constant, so coverage fades towards the image borders.
Field blur(const Field& f, int r) {
    Field tmp(f.size()), out(f.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float s = 0.0f;
            for (int d = -r; d <= r; ++d) s += at(f, x + d, y);
            tmp[static_cast<size_t>(y) * W + x] = s / static_cast<float>(2 * r + 1);
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float s = 0.0f;
            for (int d = -r; d <= r; ++d) s += at(tmp, x, y + d);
            out[static_cast<size_t>(y) * W + x] = s / static_cast<float>(2 * r + 1);
        }
    return out;
}

// Straight-alpha "over" onto a premultiplied canvas.
void over(std::vector<glm::vec4>& canvas, int x, int y, const glm::vec3& rgb, float a) {
    if (a <= 0.0f || x < 0 || y < 0 || x >= W || y >= H) return;
    glm::vec4& c = canvas[static_cast<size_t>(y) * W + x];
    // White at half alpha over an empty pixel stores 0.5 in all four channels.
    c = glm::vec4(rgb * a, a) + c * (1.0f - a);
}

// t runs from 0 at the top to 1 at the bottom, with the middle tone at 0.5. A light of 0.5 leaves
// the colour unchanged, 0 scales it by 0.7 and 1 by 1.3, which is why the result is clamped.
glm::vec3 gold(float t, float light) {
    // Bright at the top, deep toward the bottom, lit by the bevel.
    const glm::vec3 top(1.0f, 0.9f, 0.58f), mid(0.86f, 0.64f, 0.24f), low(0.55f, 0.34f, 0.1f);
    glm::vec3 c = t < 0.5f ? top + (mid - top) * (t * 2.0f) : mid + (low - mid) * ((t - 0.5f) * 2.0f);
    c = c * (0.7f + 0.6f * light);
    return glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f));
}

}  // namespace

bool write_logo(const std::string& root, std::vector<std::string>& files) {
    int size_px = 84;
    const int baseline = 104;
    const Field text = title_mask(size_px, baseline, W - 64);
    if (text.empty()) {
        std::fprintf(stderr, "assetgen: no serif font found for the logo\n");
        return false;
    }
    // Ornament: iron rules above and below the title, each with a gold lozenge at its middle
    // and pointed ends; the letters sit on an iron band edge.
    Field rule(text.size(), 0.0f), gem(text.size(), 0.0f);
    // At size 84 the upper rule lies at 104 - 63 - 20 = 21 and the lower at 124. A shrunken title
    // pulls the upper rule down with it.
    const int y_low = baseline + 20, y_high = baseline - size_px * 3 / 4 - 20;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float fx = std::fabs(static_cast<float>(x - W / 2));
            for (int k = 0; k < 2; ++k) {
                const int yc = k == 0 ? y_low : y_high;
                const float half_len = k == 0 ? 285.0f : 215.0f;
                // The thickness tapers over the last 60 pixels: the lower rule is 4.5 up to 225
                // pixels from the middle, 2.25 at 255 and 0 at 285.
                const float thick = (k == 0 ? 4.5f : 3.0f) * std::clamp((half_len - fx) / 60.0f, 0.0f, 1.0f);
                const float dy = std::fabs(static_cast<float>(y - yc));
                if (thick > 0.0f)
                    rule[static_cast<size_t>(y) * W + x] = std::max(
                        rule[static_cast<size_t>(y) * W + x], std::clamp(thick - dy + 0.5f, 0.0f, 1.0f));
                const float gsize = k == 0 ? 12.0f : 8.0f;
                // Adding the two distances gives a diamond; the factor 1.6 flattens it, so size 12
                // reaches 12 pixels sideways but 7.5 up and down.
                const float dg = fx + dy * 1.6f;
                gem[static_cast<size_t>(y) * W + x] =
                    std::max(gem[static_cast<size_t>(y) * W + x], std::clamp(gsize - dg + 0.5f, 0.0f, 1.0f));
            }
        }
    Field shape(text.size());
    // Letters and lozenges merge here and so share the gold, rim and shadow. The rules stay
    // separate and are painted as iron only.
    for (size_t i = 0; i < shape.size(); ++i) shape[i] = std::max(text[i], gem[i]);
    const Field iron = dilate(shape, 4);
    const Field bevel = blur(shape, 2);
    const Field shadow = blur(dilate(shape, 5), 3);

    std::vector<glm::vec4> canvas(static_cast<size_t>(W) * H, glm::vec4(0.0f));
    const glm::vec2 light = glm::normalize(glm::vec2(-0.6f, -0.8f));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = static_cast<size_t>(y) * W + x;
            // Sampling 3 left and 5 up shifts the shadow right and down. It is painted first so
            // that iron and then gold cover it.
            over(canvas, x, y, {0, 0, 0}, 0.55f * at(shadow, x - 3, y - 5));
            // Iron: a dark edge with a faint cold sheen along its upper side.
            const float ir = std::max(iron[i], rule[i]);
            // Positive where iron coverage grows downward, which happens along upper edges;
            // elsewhere the clamp gives 0.
            const float sheen =
                std::clamp((at(iron, x + 1, y + 2) - at(iron, x - 1, y - 2)) * 2.0f, 0.0f, 1.0f);
            over(canvas, x, y, glm::vec3(0.16f, 0.16f, 0.18f) + glm::vec3(0.22f, 0.22f, 0.25f) * sheen, ir);
            // Gold, bevelled by the slope of its blurred shape.
            const glm::vec2 grad(at(bevel, x + 1, y) - at(bevel, x - 1, y),
                                 at(bevel, x, y + 1) - at(bevel, x, y - 1));
            // The gradient points into the shape and the light vector up and to the left, so on an
            // upper-left edge their dot product is negative and the edge brightens: -0.2 gives
            // 0.94. Flat areas stay at 0.5.
            const float lit = std::clamp(0.5f - 2.2f * glm::dot(grad, light), 0.0f, 1.0f);
            // At size 84 the gradient starts near y = 43.5, reaches 0.9 at the baseline and 1
            // shortly below it. The clamp gives the upper lozenge the top colour and the lower one
            // the bottom colour.
            const float t =
                std::clamp((static_cast<float>(y) - static_cast<float>(baseline - size_px * 0.72f)) /
                               (static_cast<float>(size_px) * 0.8f),
                           0.0f, 1.0f);
            over(canvas, x, y, gold(t, lit), shape[i]);
        }
    engine::Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const glm::vec4 c = canvas[static_cast<size_t>(y) * W + x];
            // PNG stores straight alpha, so the premultiplied colour is divided back; the
            // threshold avoids dividing by zero on clear pixels.
            const glm::vec3 rgb = c.a > 1e-6f ? glm::vec3(c) / c.a : glm::vec3(0.0f);
            img.set_pixel(x, y, engine::Color{rgb.r, rgb.g, rgb.b, c.a});
        }
    const std::string full = (std::filesystem::path(root) / LOGO_FILE).string();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ec);
    if (!img.save_png(full)) {
        std::fprintf(stderr, "assetgen: could not write %s\n", full.c_str());
        return false;
    }
    files.push_back(LOGO_FILE);
    return true;
}

}  // namespace assetgen
