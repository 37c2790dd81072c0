/*
 * Builds props by adding transformed primitives to the named parts of a Shape, where the part name
 * later selects the material. Larger props reuse the smaller builders: the house calls ring,
 * barrel and log, and the crate and house share the beam helper. Heights run along y. Builders
 * that take an Rng advance the caller's generator, so adding, removing or reordering draws changes
 * everything generated after them; rock depends on its seed alone.
 */
#include "tools/assetgen/prop_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/render/primitives.h"

namespace assetgen::kit {

// r is the radius to the middle of the tube and t the tube's own radius: 0.5 and 0.05 span 0.45 to
// 0.55. The turn applies before the move, so the ring rotates about its own centre.
void ring(Geo& g, const glm::vec3& at, float r, float t, const glm::mat4& turn) {
    g.add(engine::primitives::torus(r - t, r + t, 6, 20), T(at) * turn);
}

// The given position is the middle of the crate's base, and yaw turns the crate about the vertical
// through it.
void crate(Shape& s, const glm::vec3& size, float yaw, const glm::vec3& at) {
    const glm::mat4 base = T(at) * Ry(yaw);
    Geo& w = s.part("Wood");
    Geo& d = s.part("DarkWood");
    // Batten thickness follows the smallest side, so a flat crate does not get oversized edges: a
    // smallest side of 0.8 gives 0.072.
    const float e = std::min({size.x, size.y, size.z}) * 0.09f;
    // The panel body, a touch smaller than the frame.
    w.add(engine::primitives::box(size - glm::vec3(e * 0.5f)), base * T(glm::vec3(0, size.y * 0.5f, 0)));
    const glm::vec3 h = size * 0.5f;
    // Twelve edge battens.
    for (int a = -1; a <= 1; a += 2) {
        for (int b = -1; b <= 1; b += 2) {
            // The two signs give four edges for each of the three directions. Moving each batten
            // in by half its thickness keeps its outer faces flush with the requested size.
            d.add(engine::primitives::box({e, size.y, e}),
                  base * T({a * (h.x - e * 0.5f), h.y, b * (h.z - e * 0.5f)}));
            d.add(engine::primitives::box({size.x, e, e}),
                  base * T({0, a > 0 ? size.y - e * 0.5f : e * 0.5f, b * (h.z - e * 0.5f)}));
            d.add(engine::primitives::box({e, e, size.z}),
                  base * T({b * (h.x - e * 0.5f), a > 0 ? size.y - e * 0.5f : e * 0.5f, 0}));
        }
    }
    // A diagonal brace on the front and back.
    for (int b = -1; b <= 1; b += 2) {
        // The beam helper takes end points instead of a matrix, so the corners are rotated and
        // moved by hand. The 0.005 puts the brace's centre line just outside the crate's face.
        const glm::vec3 p0 =
            glm::vec3(at) + glm::vec3(glm::mat3(Ry(yaw)) * glm::vec3(-h.x + e, e, b * (h.z + 0.005f)));
        const glm::vec3 p1 = glm::vec3(at) + glm::vec3(glm::mat3(Ry(yaw)) *
                                                       glm::vec3(h.x - e, size.y - e, b * (h.z + 0.005f)));
        beam(d, p0, p1, e * 0.8f, e * 0.35f);
    }
}

// Turns a side profile about the vertical axis. The radius is 82% at both ends and full at mid
// height, following half a sine wave.
void barrel(Shape& s, float height, float radius, const glm::vec3& at) {
    std::vector<glm::vec2> p;
    const int n = 8;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        const float bulge = std::sin(t * PI);
        p.push_back({radius * (0.82f + 0.18f * bulge), height * t});
    }
    // Points on the axis at the top and bottom close the ends; without them the barrel would be an
    // open tube.
    p.push_back({0.0f, height});
    p.insert(p.begin(), glm::vec2(0.0f, 0.0f));
    lathe(s.part("Wood"), p, T(at), 14);
    for (float f : {0.1f, 0.32f, 0.68f, 0.9f}) {
        // Repeats the profile formula at the hoop's height so the hoop follows the bulge, then
        // adds a little to sit outside the wood. At f = 0.1 the staves are about 0.876 of the
        // radius.
        const float r = radius * (0.82f + 0.18f * std::sin(f * PI)) + 0.006f;
        ring(s.part("Iron"), at + glm::vec3(0, height * f, 0), r, radius * 0.035f);
    }
}

// The wheel is laid out flat around y and turned as a whole to the axle. The axle may have any
// length except zero, as it is normalised.
void wheel(Shape& s, const glm::vec3& at, float radius, const glm::vec3& axle, int spokes) {
    const glm::mat4 turn = align_y(glm::normalize(axle));
    ring(s.part("DarkWood"), at, radius * 0.93f, radius * 0.07f, turn);
    // The tyre spans 0.97 to 1.03 of the radius, so the finished wheel is slightly larger than the
    // radius asked for.
    ring(s.part("Iron"), at, radius * 1.0f, radius * 0.03f, turn);
    s.part("DarkWood")
        .add(engine::primitives::cylinder(radius * 0.14f, radius * 0.14f, radius * 0.25f, 10), T(at) * turn);
    for (int i = 0; i < spokes; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(spokes);
        // The zero w makes this a pure direction, and at is added afterwards.
        const glm::vec3 dir = glm::vec3(turn * glm::vec4(std::cos(a), 0, std::sin(a), 0));
        // Spokes run from 0.12 to 0.88 of the radius, ending inside the hub (0.14) and the wooden
        // rim (from 0.86), so their ends are hidden.
        rod(s.part("Wood"), at + dir * (radius * 0.12f), at + dir * (radius * 0.88f), radius * 0.035f,
            radius * 0.03f, 5);
    }
}

namespace {
// Broad lumps plus finer ones at under half the strength; the shifted seed keeps the two layers
// from repeating one pattern.
float rock_bump(const glm::vec3& d, uint32_t seed) {
    return 0.22f * noise3(d * 1.7f, seed) + 0.1f * noise3(d * 4.1f, seed + 7u);
}
}  // namespace

void rock(Geo& g, const glm::vec3& at, const glm::vec3& size, uint32_t seed, int detail,
          const glm::mat4& turn) {
    engine::MeshPtr m = lumpy_ball(detail, &rock_bump, seed);
    // Rest it on its own bottom: shift so the lowest point touches y = 0 (then a little sunk).
    const engine::AABB b = m->aabb();
    // Scales by the measured bounds, so the bumps do not change the final size: before turning,
    // the rock fills exactly the requested box.
    const glm::vec3 sc = size / b.size;
    // Read right to left: centre the mesh on the origin, then scale it. The turn that follows
    // therefore pivots on the rock's middle.
    const glm::mat4 local = S(sc) * T(-(b.position + b.size * 0.5f));
    // The centre sits at 0.42 of the height, which leaves 8% of an unturned rock below the given
    // point.
    g.add(m, T(at + glm::vec3(0, size.y * 0.5f - size.y * 0.08f, 0)) * turn * local);
}

void fan(Geo& g, Rng& rng, int count, float h_lo, float h_hi, float width, float lean, float spread) {
    for (int i = 0; i < count; ++i) {
        // Blades are spaced evenly with a random shift of at most 0.6 of a step: with 6 blades, up
        // to 36 degrees of the 60, so they stay in order around the clump.
        const float a = 2.0f * PI * (static_cast<float>(i) + rng.unit() * 0.6f) / static_cast<float>(count);
        const float r = rng.range(0.0f, spread);
        const glm::vec3 root(std::cos(a) * r, 0.0f, std::sin(a) * r);
        const float h = rng.range(h_lo, h_hi);
        const float l = lean * rng.range(0.5f, 1.2f);
        const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        // The lean is proportional to height: a blade 0.5 high with lean 0.4 ends 0.2 out from its
        // root. The midpoint is at 55% of the height but only 30% of that reach, so the blade
        // rises steeply before bending out.
        const glm::vec3 tip = root + out * (h * l) + glm::vec3(0, h, 0);
        const glm::vec3 side(-std::sin(a), 0.0f, std::cos(a));
        // Two segments per blade so it curves outward.
        const glm::vec3 mid = root + out * (h * l * 0.3f) + glm::vec3(0, h * 0.55f, 0);
        blade(g, root, mid, side, width);
        // Starts 2% of the height below the midpoint, so the two segments overlap instead of
        // leaving a gap at the bend.
        blade(g, mid - glm::vec3(0, h * 0.02f, 0), tip, side, width * 0.75f);
    }
}

// Leaves spread from near the centre and arch: the middle is raised by rise times the length, and
// the tip falls back to 60% of that.
void leaves(Geo& g, Rng& rng, int count, float length, float width, float rise) {
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * PI * (static_cast<float>(i) + rng.unit() * 0.5f) / static_cast<float>(count);
        const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        const glm::vec3 side(-std::sin(a), 0.0f, std::cos(a));
        const float l = length * rng.range(0.7f, 1.15f);
        const glm::vec3 base = out * 0.02f;
        const glm::vec3 mid = out * (l * 0.5f) + glm::vec3(0, rise * l, 0);
        const glm::vec3 tip = out * l + glm::vec3(0, rise * l * 0.6f, 0);
        // A leaf as a diamond: two blades back to back along its midrib.
        blade(g, base, mid, side, width * 0.5f);
        blade(g, tip, mid, side, width * 0.5f);
        // A short, wider blade covers 18% of the length on either side of the middle, where the
        // other two meet.
        blade(g, mid - out * (l * 0.18f), mid + out * (l * 0.18f), side, width);
    }
}

// The quarter turn about z lays the upright cylinder along x before yaw turns it.
void log(Shape& s, const glm::vec3& at, float length, float radius, float yaw) {
    const glm::mat4 t = T(at) * Ry(yaw) * Rz(PI * 0.5f);
    s.part("Bark").add(engine::primitives::cylinder(radius, radius * 0.95f, length, 9, 1, false, false), t);
    // The core is thinner than the bark but 0.01 longer, so it shows as the cut ends.
    s.part("Wood").add(engine::primitives::cylinder(radius * 0.9f, radius * 0.9f, length + 0.01f, 9), t);
}

// The house is centred on the origin with the ground at y = 0 and the front facing +z. Walls come
// first, then the frame, openings and roof, all using the same overhang offset.
void house(Shape& s, const HouseSpec& h, Rng& rng) {
    const float hx = h.width * 0.5f, hz = h.depth * 0.5f;
    const float wall_top = h.wall * static_cast<float>(h.storeys);
    Geo& wall = s.part(h.wall_material);
    Geo& timber = s.part("Timber");
    Geo& stone = s.part("DarkStone");
    // Stone footing, then the walls.
    block(stone, {0, 0, 0}, {h.width + 0.2f, 0.45f, h.depth + 0.2f});
    // Starts on top of the 0.45 footing and is shortened by as much, so its top still lands on
    // wall_top: two storeys of 2.6 end at 5.2.
    block(wall, {0, 0.45f, 0}, {h.width, wall_top - 0.45f, h.depth});
    if (h.upper_overhang && h.storeys > 1) {
        block(wall, {0, h.wall, 0}, {h.width + 0.5f, wall_top - h.wall, h.depth + 0.5f});
        block(timber, {0, h.wall - 0.2f, 0}, {h.width + 0.6f, 0.22f, h.depth + 0.6f});
    }
    // Half of the 0.5 added to the upper block, which is the shift per side. It is zero for a
    // single storey even when the overhang is requested, so frame, windows and roof stay in line
    // with the walls.
    const float ox = h.upper_overhang && h.storeys > 1 ? 0.25f : 0.0f;
    // Corner posts and floor beams of the timber frame.
    for (int a = -1; a <= 1; a += 2) {
        for (int b = -1; b <= 1; b += 2) {
            beam(timber, {a * (hx + 0.02f), 0.45f, b * (hz + 0.02f)},
                 {a * (hx + 0.02f), h.wall, b * (hz + 0.02f)}, 0.22f, 0.22f);
            if (h.storeys > 1)
                beam(timber, {a * (hx + ox + 0.02f), h.wall, b * (hz + ox + 0.02f)},
                     {a * (hx + ox + 0.02f), wall_top, b * (hz + ox + 0.02f)}, 0.2f, 0.2f);
        }
    }
    for (int st = 0; st < h.storeys; ++st) {
        // Places the beams so that their top meets the storey's upper limit: with a wall of 2.6, y
        // is 2.5 and the beam spans 2.4 to 2.6.
        const float y = h.wall * static_cast<float>(st + 1) - 0.1f;
        const float o = st > 0 ? ox : 0.0f;
        for (int b = -1; b <= 1; b += 2) {
            block(timber, {0, y - 0.1f, b * (hz + o + 0.04f)}, {h.width + 2 * o + 0.1f, 0.2f, 0.14f});
            block(timber, {b * (hx + o + 0.04f), y - 0.1f, 0}, {0.14f, 0.2f, h.depth + 2 * o + 0.1f});
        }
        // Braces on the long walls.
        const float y0 = st == 0 ? 0.5f : h.wall * static_cast<float>(st);
        for (int b = -1; b <= 1; b += 2) {
            const float zf = b * (hz + o + 0.05f);
            // The outer braces slant 1.2 inward from each corner, and a post stands between them
            // at the middle.
            beam(timber, {-hx - o + 0.2f, y0, zf}, {-hx - o + 1.4f, y - 0.1f, zf}, 0.14f, 0.08f);
            beam(timber, {hx + o - 0.2f, y0, zf}, {hx + o - 1.4f, y - 0.1f, zf}, 0.14f, 0.08f);
            beam(timber, {0, y0, zf}, {0, y - 0.1f, zf}, 0.16f, 0.08f);
        }
    }
    // Door on the front, windows glowing on every side.
    block(s.part("DarkWood"), {-hx * 0.35f, 0.45f, hz + 0.03f}, {1.1f, 2.1f, 0.12f});
    // The lintel starts at 2.55, exactly where the door ends: 0.45 plus 2.1.
    block(timber, {-hx * 0.35f, 2.55f, hz + 0.06f}, {1.4f, 0.16f, 0.16f});
    ring(s.part("Iron"), {-hx * 0.35f + 0.35f, 1.45f, hz + 0.12f}, 0.06f, 0.012f, Rx(PI * 0.5f));
    // c is the middle of the pane's lower edge, and yaw turns +z to the wall's outward direction,
    // so PI * 0.5 faces +x. The timber is pushed 0.05 that way to stand proud of the glass.
    auto window = [&](const glm::vec3& c, float yaw) {
        block(s.part("Window"), c, {0.75f, 0.85f, 0.08f}, yaw);
        const glm::mat4 r = Ry(yaw);
        const glm::vec3 n = glm::vec3(r * glm::vec4(0, 0, 1, 0)) * 0.05f;
        const glm::vec3 sx = glm::vec3(r * glm::vec4(1, 0, 0, 0));
        block(timber, c + n - glm::vec3(0, 0.06f, 0), glm::vec3(0.95f, 0.08f, 0.1f), yaw);
        block(timber, c + n + glm::vec3(0, 0.85f, 0), glm::vec3(0.95f, 0.08f, 0.1f), yaw);
        block(timber, c + n, glm::vec3(0.06f, 0.85f, 0.1f), yaw);
        (void)sx;
    };
    for (int st = 0; st < h.storeys; ++st) {
        const float y = h.wall * static_cast<float>(st) + 1.2f;
        const float o = st > 0 ? ox : 0.0f;
        window({hx * 0.35f, y, hz + o + 0.03f}, 0.0f);
        // On the ground floor this place is taken by the door.
        if (st > 0) window({-hx * 0.35f, y, hz + o + 0.03f}, 0.0f);
        window({0.0f, y, -hz - o - 0.03f}, PI);
        window({hx + o + 0.03f, y, 0.0f}, PI * 0.5f);
        window({-hx - o - 0.03f, y, 0.0f}, -PI * 0.5f);
    }
    // The roof: a gable along the longer side with overhanging eaves.
    const bool along_x = h.width >= h.depth;
    // rw is the span across the ridge and rl the length along it, each with 0.45 of eaves per
    // side. A house 8 by 6 without overhang gets 6.9 and 8.9. The wall-coloured gable below takes
    // the eaves off again and is lower, so it stays under the roof.
    const float rw = (along_x ? h.depth : h.width) + 2 * ox + 0.9f;
    const float rl = (along_x ? h.width : h.depth) + 2 * ox + 0.9f;
    gable(s.part(h.thatch ? "Thatch" : "Roof"), {0, wall_top, 0}, rw, rl, h.roof, along_x ? PI * 0.5f : 0.0f);
    // Gable ends filled with wall.
    gable(wall, {0, wall_top, 0}, rw - 0.9f, rl - 0.95f, h.roof - 0.25f, along_x ? PI * 0.5f : 0.0f);
    beam(timber,
         along_x ? glm::vec3(-rl * 0.5f, wall_top + h.roof, 0) : glm::vec3(0, wall_top + h.roof, -rl * 0.5f),
         along_x ? glm::vec3(rl * 0.5f, wall_top + h.roof, 0) : glm::vec3(0, wall_top + h.roof, rl * 0.5f),
         0.2f, 0.2f);
    if (h.chimney) {
        const float cx = along_x ? hx * 0.55f : hx * 0.4f;
        const float cz = along_x ? -hz * 0.3f : hz * 0.5f;
        // Begins 0.5 below the wall top to stay rooted in the roof and ends 0.8 above the ridge,
        // which is where the cap is placed.
        block(s.part("Stone"), {cx, wall_top - 0.5f, cz}, {0.7f, h.roof + 1.3f, 0.7f});
        block(stone, {cx, wall_top + h.roof + 0.8f, cz}, {0.85f, 0.2f, 0.85f});
    }
    if (h.porch) {
        for (int a = -1; a <= 1; a += 2)
            beam(timber, {-hx * 0.35f + a * 1.0f, 0.45f, hz + 1.3f},
                 {-hx * 0.35f + a * 1.0f, 2.6f, hz + 1.3f}, 0.16f, 0.16f);
        // The tilt about x lowers the edge away from the wall, so the canopy slopes outward.
        s.part(h.thatch ? "Thatch" : "Roof")
            .add(engine::primitives::box({2.6f, 0.12f, 1.6f}),
                 T({-hx * 0.35f, 2.75f, hz + 0.75f}) * Rx(0.25f));
        block(s.part("Wood"), {-hx * 0.35f, 0.3f, hz + 0.8f}, {2.4f, 0.15f, 1.4f});
    }
    // A few barrels or a woodpile against a wall, varied per house.
    if (rng.unit() < 0.6f) barrel(s, 0.9f, 0.32f, {hx + 0.45f, 0.0f, hz * 0.5f});
    // This draw happens whether or not the barrel was placed, so the choice of barrel does not
    // shift the random sequence for what follows.
    if (rng.unit() < 0.6f) {
        for (int i = 0; i < 3; ++i)
            log(s, {-hx * 0.2f + 0.3f * i - 0.3f, 0.14f + (i == 1 ? 0.22f : 0.0f), -hz - 0.35f}, 1.2f, 0.12f);
    }
}

}  // namespace assetgen::kit
