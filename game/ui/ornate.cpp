/*
 * Paints metal and stone-like ornament out of plain polygons, lines and circles, and generates a
 * parchment texture from noise. Relief comes from `lit`, which lightens or darkens a base colour
 * by how far a surface normal faces `LIGHT`; bevels, rings and spikes all pass through it. `bevel`
 * and `frame` return the rectangle left inside them, so borders are built by feeding one result
 * into the next. Later calls paint over earlier ones, so the order of drawing is part of each
 * shape. The only lasting state is the fonts and the parchment, cached on first use.
 */
#include "game/ui/ornate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace game::Ornate {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The six corners of a hexagon with pointed ends: (left, cy), (left + p, top), (right − p, top),
// (right, cy), (right − p, bottom), (left + p, bottom).
std::array<Vec2, 6> _hex(const Rect2& r, float p) {
    const float l = r.position.x, t = r.position.y, rt = r.end().x, b = r.end().y;
    const float cy = r.position.y + r.size.y * 0.5f;
    return {Vec2{l, cy}, Vec2{l + p, t}, Vec2{rt - p, t}, Vec2{rt, cy}, Vec2{rt - p, b}, Vec2{l + p, b}};
}

// An equilateral pointed arch over x0..x1 springing at y: two arcs of radius w = x1 − x0, each
// centred on the opposite springing point, meeting at (x0 + w/2, y − (√3/2)·w).
void _arch(DrawList& ci, float x0, float x1, float y, Color color, float width) {
    // Screen y grows downwards, so angles from PI to 4/3 PI climb from the left springing point to
    // the apex. For x0 = 0, x1 = 100, y = 200 the first arc runs from (0, 200) to (50, 113.4) and
    // the second from there down to (100, 200).
    const float w = x1 - x0;
    ci.arc({x1, y}, w, PI, 4.0f * PI / 3.0f, 16, color, width, true);
    ci.arc({x0, y}, w, -PI / 3.0f, 0.0f, 16, color, width, true);
}

// A filled rhombus of one colour.
void _diamond(DrawList& ci, Vec2 at, float r, Color color) {
    const std::array<Vec2, 4> pts{at + Vec2{0, -r}, at + Vec2{r, 0}, at + Vec2{0, r}, at + Vec2{-r, 0}};
    ci.polygon(pts, color);
}

// The parchment's noise: gradient (Perlin-style) noise on an integer lattice, hashed gradients
// in eight directions, quintic fade, summed over octaves (frequency ×2, amplitude ×0.5 each,
// the seed stepping per octave) and divided by the total amplitude, so values stay in −1..1.
uint32_t lattice_hash(int32_t x, int32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative lattice coordinates hash just as well
    // as positive ones. The rotation between mixing in x and y keeps the two from playing the same
    // part. The closing shifts bring high bits down, which matters because `gradient_dot` reads
    // only the lowest three.
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float gradient_dot(uint32_t hash, float dx, float dy) {
    // D is √½, so the diagonal gradients have length 1 like the straight ones.
    static constexpr float D = 0.70710678f;
    static constexpr std::array<Vec2, 8> GRADIENTS{Vec2{1, 0},  Vec2{D, D},   Vec2{0, 1},  Vec2{-D, D},
                                                   Vec2{-1, 0}, Vec2{-D, -D}, Vec2{0, -1}, Vec2{D, -D}};
    const Vec2 g = GRADIENTS[hash & 7u];
    return g.x * dx + g.y * dy;
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1, with slope and curvature zero at both ends, so neighbouring
// cells join without a visible crease.
float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float gradient_noise(float x, float y, uint32_t seed) {
    // Floor, not a plain cast, which would round towards zero: x = -0.3 belongs to cell -1 with dx
    // = 0.7.
    const float fx = std::floor(x), fy = std::floor(y);
    const auto x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
    const float dx = x - fx, dy = y - fy;
    // Each corner's gradient is dotted with the offset from that corner to the point. On a lattice
    // point itself the offset and both fades are zero, so the noise there is 0.
    const float n00 = gradient_dot(lattice_hash(x0, y0, seed), dx, dy);
    const float n10 = gradient_dot(lattice_hash(x0 + 1, y0, seed), dx - 1.0f, dy);
    const float n01 = gradient_dot(lattice_hash(x0, y0 + 1, seed), dx, dy - 1.0f);
    const float n11 = gradient_dot(lattice_hash(x0 + 1, y0 + 1, seed), dx - 1.0f, dy - 1.0f);
    const float u = fade(dx), v = fade(dy);
    const float a = n00 + (n10 - n00) * u;
    const float b = n01 + (n11 - n01) * u;
    // Unit gradients peak at √½ in two dimensions; scale that up to 1.
    return (a + (b - a) * v) * 1.41421356f;
}

float fractal_noise(float x, float y, uint32_t seed, float frequency, int octaves) {
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * gradient_noise(x * frequency, y * frequency, seed + static_cast<uint32_t>(o));
        total += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    // Five octaves give a total of 1.9375. With no octaves the total stays 0, and the test avoids
    // dividing by it.
    return total > 0.0f ? sum / total : 0.0f;
}

constexpr uint32_t PARCHMENT_SEED = 11;
// One lattice cell spans about 28.6 pixels in the first octave; by the fifth the frequency has
// doubled four times to 0.56, under two pixels a cell.
constexpr float PARCHMENT_FREQUENCY = 0.035f;
constexpr int PARCHMENT_OCTAVES = 5;

float smoothstep01(float e) {
    const float t = std::clamp(e, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

std::shared_ptr<engine::Texture> make_parchment() {
    engine::Image image(PARCHMENT_WIDTH, PARCHMENT_HEIGHT);
    const int max_x = PARCHMENT_WIDTH - 1, max_y = PARCHMENT_HEIGHT - 1;
    for (int y = 0; y < PARCHMENT_HEIGHT; ++y) {
        for (int x = 0; x < PARCHMENT_WIDTH; ++x) {
            const float noise = fractal_noise(static_cast<float>(x), static_cast<float>(y), PARCHMENT_SEED,
                                              PARCHMENT_FREQUENCY, PARCHMENT_OCTAVES);
            // Moves the noise from -1..1 to 0..1 for use as a blend weight.
            const float n = noise * 0.5f + 0.5f;
            // Distance to the nearest side, as a share of a 22 pixel margin across and 18 down. On
            // the border it is 0 and the paper is darkened by 0.4; 11 pixels in from the left,
            // away from the other sides, it is 0.5 and the darkening is 0.2; past the margins
            // there is none.
            const float edge = std::min(static_cast<float>(std::min(x, max_x - x)) / 22.0f,
                                        static_cast<float>(std::min(y, max_y - y)) / 18.0f);
            const Color c = blend(PAPER_DARK, PAPER_LIGHT, n).darkened((1.0f - smoothstep01(edge)) * 0.4f);
            image.set_pixel(x, y, c);
        }
    }
    return engine::Texture::create(std::move(image), engine::TextureFilter::LINEAR);
}

}  // namespace

// Each axis is handled alone, and one too short for the inset collapses to its middle instead of
// getting a negative size. A 10x30 rectangle shrunk by 8 moves 5 right with width 0, and 8 down
// with height 14.
Rect2 shrunk(const Rect2& rect, float by) {
    Rect2 r = rect;
    const auto axis = [by](float& pos, float& size) {
        const float s = size - 2.0f * by;
        if (s >= 0.0f) {
            pos += by;
            size = s;
        } else {
            pos += size * 0.5f;
            size = 0.0f;
        }
    };
    axis(r.position.x, r.size.x);
    axis(r.position.y, r.size.y);
    return r;
}

std::shared_ptr<engine::Font> serif(bool bold) {
    struct Slot {
        bool made = false;
        std::shared_ptr<engine::Font> font;
    };
    static Slot slots[2];
    Slot& slot = slots[bold ? 1 : 0];
    if (!slot.made) {
        // Set before the lookup, so the search runs once per weight even if it finds nothing and
        // the default font is used.
        slot.made = true;
        slot.font = engine::find_font(SERIF_FAMILIES, bold ? SERIF_WEIGHT_BOLD : SERIF_WEIGHT_REGULAR);
        if (!slot.font) slot.font = engine::default_font();
    }
    return slot.font;
}

// The normal may have any length, as `spike` relies on, since it is normalised here. The sign of
// the dot product picks lighter or darker and its size scales `amount`.
Color lit(Color base, Vec2 normal, float amount) {
    const float d = normal.normalized().dot(LIGHT);
    if (d > 0.0f) return base.lightened(d * amount);
    return base.darkened(-d * amount);
}

// Four trapezoids share their outer and inner corners, so the sides meet in mitred joints. A
// sunken bevel flips the normals, which swaps the bright and dark sides. Only the border strips
// are painted; the middle is left as it was.
Rect2 bevel(DrawList& ci, const Rect2& rect, float width, Color base, bool raised, float amount) {
    const Rect2 inner = shrunk(rect, width);
    const float s = raised ? 1.0f : -1.0f;
    const Vec2 o_tl = rect.position, o_br = rect.end();
    const Vec2 o_tr{o_br.x, o_tl.y}, o_bl{o_tl.x, o_br.y};
    const Vec2 i_tl = inner.position, i_br = inner.end();
    const Vec2 i_tr{i_br.x, i_tl.y}, i_bl{i_tl.x, i_br.y};
    const std::array<Vec2, 4> top{o_tl, o_tr, i_tr, i_tl};
    const std::array<Vec2, 4> right{o_tr, o_br, i_br, i_tr};
    const std::array<Vec2, 4> bottom{o_br, o_bl, i_bl, i_br};
    const std::array<Vec2, 4> left{o_bl, o_tl, i_tl, i_bl};
    ci.polygon(top, lit(base, Vec2{0, -1} * s, amount));
    ci.polygon(right, lit(base, Vec2{1, 0} * s, amount));
    ci.polygon(bottom, lit(base, Vec2{0, 1} * s, amount));
    ci.polygon(left, lit(base, Vec2{-1, 0} * s, amount));
    return inner;
}

Rect2 frame(DrawList& ci, const Rect2& rect, float face, Color base) {
    ci.rect(rect, IRON_DEEP);
    // The insets add up to 1 + 2 + `face` + 2 on each side, so a 200x100 rectangle with a face of
    // 10 returns an opening of 170x70.
    Rect2 r = bevel(ci, shrunk(rect, 1.0f), 2.0f, base, true, 0.6f);
    ci.rect(r, base);
    r = bevel(ci, shrunk(r, face), 2.0f, base, false, 0.6f);
    ci.rect_outline(r.grown(1.0f), IRON_DEEP, 1.0f);
    return r;
}

// Nothing here fills the opening, so the frame can go over a panel that is already drawn.
void bronze_frame(DrawList& ci, const Rect2& rect) {
    constexpr float BORDER = 6.0f;
    const Color bronze = BRONZE.darkened(0.15f);
    const Rect2 opening = shrunk(rect, BORDER);
    ci.rect_outline(shrunk(opening, 1.5f), Color{0, 0, 0, 0.4f}, 3.0f);
    ci.rect_outline(rect, IRON_DEEP, 2.0f);
    const Rect2 r = bevel(ci, shrunk(rect, 1.0f), 2.0f, bronze, true, 0.6f);
    // `r` is already 3 pixels in, and this 2 pixel bevel ends at 5, leaving the last pixel before
    // the opening to the dark outline below.
    bevel(ci, r, BORDER - 4.0f, bronze, false, 0.5f);
    ci.rect_outline(opening.grown(0.5f), IRON_DEEP, 1.0f);
    const float l = rect.position.x, t = rect.position.y, rt = rect.end().x, b = rect.end().y;
    corner(ci, {l + 1, t + 1}, {1, 1}, 18.0f, 5.0f);
    corner(ci, {rt - 1, t + 1}, {-1, 1}, 18.0f, 5.0f);
    corner(ci, {l + 1, b - 1}, {1, -1}, 18.0f, 5.0f);
    corner(ci, {rt - 1, b - 1}, {-1, -1}, 18.0f, 5.0f);
    diamond(ci, {l + rect.size.x * 0.5f, t + 3.0f}, 3.0f);
}

// `dir` mirrors one shape into all four corners: its signs point from the corner into the
// rectangle. The plate sticks out by `o` behind `at`, and each arm ends in a point on its centre
// line. With arm 18 and thick 5, m is 1.5 and k is 4.5, so the horizontal arm's tip is at (22.5,
// 1.5).
void corner(DrawList& ci, Vec2 at, Vec2 dir, float arm, float thick) {
    const float o = 2.0f, m = (thick - o) * 0.5f, k = 0.9f * thick;
    const auto place = [&](float x, float y) { return at + Vec2{x * dir.x, y * dir.y}; };
    const std::array<Vec2, 8> outline{place(-o, -o),     place(arm, -o),      place(arm + k, m),
                                      place(arm, thick), place(thick, thick), place(thick, arm),
                                      place(m, arm + k), place(-o, arm)};
    ci.polygon(outline, GOLD);
    const float lip = -o + 1.2f;
    // Only outer edges that face up or left catch the light, so a bottom right corner gets neither
    // line.
    if (dir.y > 0) ci.line(place(lip, lip), place(arm, lip), GOLD_HI, 1.5f);
    if (dir.x > 0) ci.line(place(lip, lip), place(lip, arm), GOLD_HI, 1.5f);
    ci.polyline(outline, GOLD_DEEP, 1.2f, true, true);
    rivet(ci, at + Vec2{thick * dir.x, thick * dir.y} * 0.38f, 0.42f * thick, GOLD);
}

// Four discs from back to front: a shadow shifted down and right, a dark rim, the body, and a
// highlight. The last two move up and left in proportion to the radius, which makes the flat discs
// read as a dome.
void rivet(DrawList& ci, Vec2 at, float radius, Color base) {
    ci.circle(at + Vec2{0.7f, 0.9f}, radius, Color{0, 0, 0, 0.55f});
    ci.circle(at, radius, base.darkened(0.25f));
    ci.circle(at - Vec2{radius, radius} * 0.22f, 0.7f * radius, base);
    ci.circle(at - Vec2{radius, radius} * 0.38f, 0.32f * radius, base.lightened(0.45f));
}

void ring(DrawList& ci, Vec2 center, float r_in, float r_out, Color base, float amount, bool inward) {
    constexpr int SEGMENTS = 72;
    const float s = inward ? -1.0f : 1.0f;
    Vec2 u0 = Vec2::from_angle(0.0f);
    for (int i = 0; i < SEGMENTS; ++i) {
        const Vec2 u1 = Vec2::from_angle(2.0f * PI * static_cast<float>(i + 1) / SEGMENTS);
        // Colours belong to the vertices, in the same order as the quad's corners. Each 5 degree
        // segment ends with the normal the next one starts with, so the shading runs round without
        // steps.
        const Color c0 = lit(base, u0 * s, amount), c1 = lit(base, u1 * s, amount);
        const std::array<Vec2, 4> quad{center + u0 * r_in, center + u0 * r_out, center + u1 * r_out,
                                       center + u1 * r_in};
        const std::array<Color, 4> colors{c0, c0, c1, c1};
        ci.polygon_colors(quad, colors);
        u0 = u1;
    }
}

// Splitting the band at its middle radius and turning the inner half's normals towards the centre
// makes it look round. The outlines come last to cover the rims.
void torus(DrawList& ci, Vec2 center, float r_in, float r_out, Color base, float amount) {
    const float mid = (r_in + r_out) * 0.5f;
    ring(ci, center, mid, r_out, base, amount);
    ring(ci, center, r_in, mid, base, amount, true);
    ci.circle_outline(center, r_out, 72, IRON_DEEP, 1.4f, true);
    ci.circle_outline(center, r_in, 72, IRON_DEEP.with_alpha(0.85f), 1.2f, true);
}

// The two halves share the edge from root to tip but lean to opposite sides, so they take
// different shades and that edge reads as a ridge. For angle 0 the spike points right, from
// `r_base` to `r_base + length`. The outline is left open at the base.
void spike(DrawList& ci, Vec2 center, float angle, float r_base, float length, float half_width, Color base) {
    const Vec2 n = Vec2::from_angle(angle);
    const Vec2 side{-n.y, n.x};
    const Vec2 root = center + n * r_base;
    const Vec2 tip = root + n * length;
    const Vec2 a = root + side * half_width;
    const Vec2 b = root - side * half_width;
    ci.polygon(std::array<Vec2, 3>{a, tip, root}, lit(base, side + n * 0.4f, 0.6f));
    ci.polygon(std::array<Vec2, 3>{b, tip, root}, lit(base, -side + n * 0.4f, 0.6f));
    ci.polyline(std::array<Vec2, 3>{a, tip, b}, IRON_DEEP, 1.2f, false, true);
}

void plate(DrawList& ci, const Rect2& rect, bool hover) {
    const float h = rect.size.y * 0.5f;
    // Each layer loses the same amount from the rectangle and from the point depth, so the depth
    // stays half the height and the ends keep their 45 degree slope. At height 40 the depths are
    // 20, 18, 16 and 13. The innermost layer needs a height above 14.
    ci.polygon(_hex(rect, h), IRON_DEEP);
    ci.polygon(_hex(shrunk(rect, 2.0f), h - 2.0f), hover ? GOLD.lightened(0.15f) : GOLD.darkened(0.15f));
    ci.polygon(_hex(shrunk(rect, 4.0f), h - 4.0f), hover ? IRON.lightened(0.08f) : IRON);
    ci.polygon(_hex(shrunk(rect, 7.0f), h - 7.0f),
               hover ? Color{0.12f, 0.1f, 0.09f} : Color{0.08f, 0.07f, 0.065f});
    const float l = rect.position.x, t = rect.position.y, rt = rect.end().x;
    ci.line({l + h, t + 3.0f}, {rt - h, t + 3.0f}, hover ? GOLD_HI : GOLD_HI.with_alpha(0.55f), 1.0f);
}

void tracery(DrawList& ci, const Rect2& rect, Color color, float width) {
    const float x0 = rect.position.x, x1 = rect.end().x, bottom = rect.end().y;
    const float w = x1 - x0;
    // All proportions follow the width; the height only sets how far the uprights run. At width
    // 100 the springing is 90 below the top and the apex 86.6 above that, so the main arch just
    // fits under the rectangle's top edge.
    const float spring = rect.position.y + 0.9f * w;
    const float mid = (x0 + x1) * 0.5f;
    const float low = spring + 0.28f * w;
    const float pad = 0.08f * w;
    const float thin = 0.8f * width;
    _arch(ci, x0, x1, spring, color, width);
    ci.line({x0, spring}, {x0, bottom}, color, width);
    ci.line({x1, spring}, {x1, bottom}, color, width);
    _arch(ci, x0 + pad, mid, low, color, thin);
    _arch(ci, mid, x1 - pad, low, color, thin);
    // The middle upright serves both small arches, which meet there.
    for (float x : {mid, x0 + pad, x1 - pad}) ci.line({x, low}, {x, bottom}, color, thin);
    const Vec2 oculus{mid, spring - 0.12f * w};
    ci.circle_outline(oculus, 0.17f * w, 24, color, thin, true);
    // Four small circles on the diagonals form a quatrefoil. They reach 0.085 + 0.07 = 0.155 of
    // the width from the centre, which stays within the 0.17 of the surrounding circle.
    for (int q = 0; q < 4; ++q) {
        const float theta = PI / 4.0f + static_cast<float>(q) * PI / 2.0f;
        ci.circle_outline(oculus + Vec2::from_angle(theta) * (0.085f * w), 0.07f * w, 14, color, 0.6f * width,
                          true);
    }
}

// `dir` is 1 for a flourish to the right and -1 for one to the left. With length 60 and -1 the tip
// lies 60 left of `at` and the two loops 25.2 left. The diamond is drawn last to cover the wedge's
// blunt end.
void flourish(DrawList& ci, Vec2 at, float dir, float length) {
    const Vec2 tip = at + Vec2{dir * length, 0};
    ci.polygon(std::array<Vec2, 3>{at + Vec2{0, -3}, tip, at + Vec2{0, 3}}, GOLD);
    ci.line(at + Vec2{0, -3}, tip, GOLD_HI, 1.0f, true);
    const Vec2 c = at + Vec2{0.42f * length * dir, 0};
    ci.circle_outline(c + Vec2{0, -5}, 4.5f, 16, GOLD, 1.6f, true);
    ci.circle_outline(c + Vec2{0, 5}, 4.5f, 16, GOLD, 1.6f, true);
    _diamond(ci, at, 4.5f, GOLD_HI);
}

// For r = 3 this stacks a dark rhombus of 4.2, a gold one of 3 and a highlight of 1.2 raised by
// 0.75.
void diamond(DrawList& ci, Vec2 at, float r) {
    _diamond(ci, at, r + 1.2f, GOLD_DEEP);
    _diamond(ci, at, r, GOLD);
    _diamond(ci, at - Vec2{0, 0.25f * r}, 0.4f * r, GOLD_HI);
}

// Every pixel sums five octaves of noise, so the image is made on the first call only. All callers
// share that one texture, and the static pointer keeps it alive between uses.
std::shared_ptr<engine::Texture> parchment() {
    static std::shared_ptr<engine::Texture> cached;
    if (!cached) cached = make_parchment();
    return cached;
}

}  // namespace game::Ornate
