/*
 * Collects triangles from engine primitives and hand-built meshes into the named parts of a model,
 * and supplies the repeatable random numbers and noise used to vary them. The shape helpers work
 * out a placement matrix and hand their mesh to Geo::add, which bakes the matrix into the vertices
 * and appends them to the part's parallel arrays. Shape then works across its parts: bounds
 * measures them, transform moves them, fit_to uses both, and merge copies another shape's parts
 * in. Wherever a matrix is applied, normals go through its inverse transpose and a mirroring
 * matrix reverses the winding, so matrices must be invertible.
 */
#include "tools/assetgen/shape.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/primitives.h"

namespace assetgen {

// Appends one surface with t baked in. Positions, normals, uvs and joints grow by one entry per
// vertex, so they stay parallel and one index addresses all four. Every vertex of the call gets
// the same joint, stored in a byte, so it must lie in 0 to 255. Surfaces that are empty or not
// plain triangle lists add nothing.
void Geo::add(const engine::MeshSurface& s, const glm::mat4& t, int joint) {
    if (s.primitive != engine::PrimitiveType::TRIANGLES || s.positions.empty()) return;
    // The inverse transpose keeps normals perpendicular under uneven scaling, where the plain
    // matrix would tilt them.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(t)));
    // A negative determinant means t mirrors, which turns each triangle inside out unless two of
    // its indices are swapped below.
    const bool mirrored = glm::determinant(glm::mat3(t)) < 0.0f;
    // Taken before any vertex is pushed, because the surface's indices count from its own first
    // vertex. With 4 vertices already stored, triangle 0, 1, 2 becomes 4, 5, 6, or 4, 6, 5 when
    // mirrored.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    for (size_t i = 0; i < s.positions.size(); ++i) {
        positions.push_back(glm::vec3(t * glm::vec4(s.positions[i], 1.0f)));
        // A missing normal becomes straight up and a missing uv zero, rather than leaving the
        // arrays at different lengths.
        const glm::vec3 n = i < s.normals.size() ? s.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec3 tn = nm * n;
        const float len = glm::length(tn);
        normals.push_back(len > 1e-12f ? tn / len : glm::vec3(0, 1, 0));
        uvs.push_back(i < s.uvs.size() ? s.uvs[i] : glm::vec2(0.0f));
        joints.push_back(static_cast<uint8_t>(joint));
    }
    // A surface without indices uses its vertices in order, three to a triangle. The loop after it
    // drops an incomplete triple at the end.
    std::vector<uint32_t> idx = s.indices;
    if (idx.empty())
        for (uint32_t i = 0; i < s.positions.size(); ++i) idx.push_back(i);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        indices.push_back(base + idx[i]);
        indices.push_back(base + (mirrored ? idx[i + 2] : idx[i + 1]));
        indices.push_back(base + (mirrored ? idx[i + 1] : idx[i + 2]));
    }
}

// A null mesh adds nothing, and every surface of a mesh lands in this one Geo.
void Geo::add(const engine::MeshPtr& mesh, const glm::mat4& t, int joint) {
    if (!mesh) return;
    for (const engine::MeshSurface& s : mesh->surfaces()) add(s, t, joint);
}

void Geo::add(const engine::MeshBuilder& b, const glm::mat4& t, int joint) {
    add(b.to_surface(), t, joint);
}

// Box over the vertices of all parts together, or nullopt when there are none. It goes by
// positions alone, so vertices that no triangle uses count too.
std::optional<engine::AABB> Shape::bounds() const {
    bool any = false;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (const auto& [name, g] : parts) {
        for (const glm::vec3& p : g.positions) {
            // The first vertex seeds both corners; starting from the zero vectors would pull the
            // origin into every box.
            if (!any) {
                lo = hi = p;
                any = true;
            }
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    if (!any) return std::nullopt;
    return engine::AABB(lo, hi - lo);
}

// Moves all parts in place by the same matrix, which must be invertible because the normals use
// its inverse.
void Shape::transform(const glm::mat4& t) {
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(t)));
    const bool mirrored = glm::determinant(glm::mat3(t)) < 0.0f;
    for (auto& [name, g] : parts) {
        for (glm::vec3& p : g.positions) p = glm::vec3(t * glm::vec4(p, 1.0f));
        for (glm::vec3& n : g.normals) n = glm::normalize(nm * n);
        if (mirrored)
            for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
                std::swap(g.indices[i + 1], g.indices[i + 2]);
    }
}

// Stretches each axis separately, so proportions may change. A shape without vertices is left as
// it is.
void Shape::fit_to(const engine::AABB& target) {
    const std::optional<engine::AABB> b = bounds();
    if (!b) return;
    glm::vec3 s(1.0f);
    // An axis with no extent keeps scale 1, since there is nothing to stretch and the division
    // would blow up. It ends up on the target's low side.
    for (int a = 0; a < 3; ++a) s[a] = b->size[a] > 1e-6f ? target.size[a] / b->size[a] : 1.0f;
    // Read right to left: move the low corner to the origin, scale, move to the target's corner.
    // With bounds from -1 to 1 and a target from 0 to 3, the scale is 1.5 and x = 1 becomes (1 +
    // 1) * 1.5 = 3.
    transform(T(target.position) * S(s) * T(-b->position));
    // The stretch leaves the extreme vertices within a rounding step of the box; pin them on it.
    const glm::vec3 lo = target.position;
    const glm::vec3 hi = target.position + target.size;
    for (auto& [name, g] : parts) {
        for (glm::vec3& p : g.positions) {
            for (int a = 0; a < 3; ++a) {
                if (std::fabs(p[a] - lo[a]) < 1e-4f) p[a] = lo[a];
                if (std::fabs(p[a] - hi[a]) < 1e-4f) p[a] = hi[a];
            }
        }
    }
}

// Adds a transformed copy of other part by part, matched by name, with joint numbers unchanged.
// other must be a different shape, since this one's arrays grow while other's are being read.
void Shape::merge(const Shape& other, const glm::mat4& t) {
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(t)));
    const bool mirrored = glm::determinant(glm::mat3(t)) < 0.0f;
    for (const auto& [name, g] : other.parts) {
        Geo& dst = part(name);
        // Read per part and before the positions are appended, as the copied indices are shifted
        // past what the part already holds.
        const uint32_t base = static_cast<uint32_t>(dst.positions.size());
        for (const glm::vec3& p : g.positions) dst.positions.push_back(glm::vec3(t * glm::vec4(p, 1.0f)));
        for (const glm::vec3& n : g.normals) dst.normals.push_back(glm::normalize(nm * n));
        dst.uvs.insert(dst.uvs.end(), g.uvs.begin(), g.uvs.end());
        dst.joints.insert(dst.joints.end(), g.joints.begin(), g.joints.end());
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
            dst.indices.push_back(base + g.indices[i]);
            dst.indices.push_back(base + g.indices[mirrored ? i + 2 : i + 1]);
            dst.indices.push_back(base + g.indices[mirrored ? i + 1 : i + 2]);
        }
    }
}

size_t Shape::vertex_count() const {
    size_t n = 0;
    for (const auto& [name, g] : parts) n += g.positions.size();
    return n;
}

glm::mat4 T(const glm::vec3& t) {
    return glm::translate(glm::mat4(1.0f), t);
}
glm::mat4 S(const glm::vec3& s) {
    return glm::scale(glm::mat4(1.0f), s);
}
glm::mat4 S(float s) {
    return S(glm::vec3(s));
}
glm::mat4 Rx(float a) {
    return glm::rotate(glm::mat4(1.0f), a, glm::vec3(1, 0, 0));
}
glm::mat4 Ry(float a) {
    return glm::rotate(glm::mat4(1.0f), a, glm::vec3(0, 1, 0));
}
glm::mat4 Rz(float a) {
    return glm::rotate(glm::mat4(1.0f), a, glm::vec3(0, 0, 1));
}

// Rotation that takes +y onto dir, which must have unit length for the dot product to be the
// cosine. For dir = +x the cosine is 0 and the axis is -z, giving a quarter turn.
glm::mat4 align_y(const glm::vec3& dir) {
    const glm::vec3 y(0, 1, 0);
    const float c = glm::dot(y, dir);
    // When dir is parallel to y the cross product vanishes and gives no axis, so straight up needs
    // no turn and straight down takes a half turn about x.
    if (c > 0.999999f) return glm::mat4(1.0f);
    if (c < -0.999999f) return Rx(3.14159265f);
    const glm::vec3 axis = glm::normalize(glm::cross(y, dir));
    // Rounding can push the cosine slightly past 1, where acos returns NaN, hence the clamp.
    return glm::rotate(glm::mat4(1.0f), std::acos(std::clamp(c, -1.0f, 1.0f)), axis);
}

// turn acts first, about the box's own origin, and the result is then moved to at.
void box(Geo& g, const glm::vec3& at, const glm::vec3& size, const glm::mat4& turn, int joint) {
    g.add(engine::primitives::box(size), T(at) * turn, joint);
}

// Unlike box, at marks the middle of the base: the box is lifted by half its height before being
// turned and placed.
void block(Geo& g, const glm::vec3& at, const glm::vec3& size, float yaw, int joint) {
    g.add(engine::primitives::box(size), T(at) * Ry(yaw) * T(glm::vec3(0, size.y * 0.5f, 0)), joint);
}

// Tapered cylinder with radius ra at a and rb at b. It is built upright, turned along the line and
// moved to the midpoint. Ends closer than 1e-6 add nothing, as there is no direction to divide
// out.
void rod(Geo& g, const glm::vec3& a, const glm::vec3& b, float ra, float rb, int segments, int joint) {
    const glm::vec3 d = b - a;
    const float len = glm::length(d);
    if (len < 1e-6f) return;
    // The primitive's top radius sits at +y: +y points toward b.
    g.add(engine::primitives::cylinder(rb, ra, len, segments), T((a + b) * 0.5f) * align_y(d / len), joint);
}

// The length runs along y before the turn, with w along x and h along z. Which of them ends up
// vertical depends on the direction: for a beam along +z it is h, for one along +x it is w.
void beam(Geo& g, const glm::vec3& a, const glm::vec3& b, float w, float h, int joint) {
    const glm::vec3 d = b - a;
    const float len = glm::length(d);
    if (len < 1e-6f) return;
    g.add(engine::primitives::box(glm::vec3(w, len, h)), T((a + b) * 0.5f) * align_y(d / len), joint);
}

// A unit sphere scaled per axis, so radii may differ and give an ellipsoid; Geo::add corrects the
// normals for the uneven scale.
void ball(Geo& g, const glm::vec3& at, const glm::vec3& radii, int segments, int rings, int joint) {
    g.add(engine::primitives::sphere(1.0f, 2.0f, segments, rings), T(at) * S(radii), joint);
}

// at is the centre of the bottom face, hence the lift by half the height.
void drum(Geo& g, const glm::vec3& at, float r_bottom, float r_top, float height, int segments, int joint) {
    g.add(engine::primitives::cylinder(r_top, r_bottom, height, segments),
          T(at + glm::vec3(0, height * 0.5f, 0)), joint);
}

// Single triangle whose base is centred on a and runs along side. side should have unit length, or
// the base is not width wide.
void blade(Geo& g, const glm::vec3& a, const glm::vec3& tip, const glm::vec3& side, float width) {
    engine::MeshBuilder b;
    const glm::vec3 l = a - side * (width * 0.5f);
    const glm::vec3 r = a + side * (width * 0.5f);
    const glm::vec3 f = engine::triangle_front_normal(l, r, tip);
    // A triangle without area has no normal to normalize, so +z stands in.
    const glm::vec3 n = glm::length(f) > 1e-12f ? glm::normalize(f) : glm::vec3(0, 0, 1);
    // Both faces, each with its own normal, so the blade lights from either side.
    const uint32_t i0 = b.add_vertex(l, n, glm::vec2(0, 1));
    const uint32_t i1 = b.add_vertex(r, n, glm::vec2(1, 1));
    const uint32_t i2 = b.add_vertex(tip, n, glm::vec2(0.5f, 0));
    b.add_triangle(i0, i1, i2);
    const uint32_t j0 = b.add_vertex(l, -n, glm::vec2(0, 1));
    const uint32_t j1 = b.add_vertex(r, -n, glm::vec2(1, 1));
    const uint32_t j2 = b.add_vertex(tip, -n, glm::vec2(0.5f, 0));
    // The last two corners are swapped so this copy faces the opposite way.
    b.add_triangle(j0, j2, j1);
    g.add(b, glm::mat4(1.0f));
}

void gable(Geo& g, const glm::vec3& at, float w, float d, float h, float yaw) {
    // The prism's ridge runs along z; its base spans x.
    g.add(engine::primitives::prism(glm::vec3(w, h, d)), T(at) * Ry(yaw) * T(glm::vec3(0, h * 0.5f, 0)));
}

}  // namespace assetgen

namespace assetgen {

// Sweeps a profile of (radius, height) points around the y axis, then applies t. The direction of
// the profile decides which side faces out: going up at constant radius gives normal (1, 0), away
// from the axis, and going down gives (-1, 0), as the inside wall of a cup needs.
void lathe(Geo& g, const std::vector<glm::vec2>& profile, const glm::mat4& t, int segments, int joint) {
    if (profile.size() < 2) return;
    engine::MeshBuilder b;
    const float two_pi = 6.28318530718f;
    // Each profile edge is its own band with the normal of that edge, so rims stay crisp.
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const glm::vec2 p0 = profile[k], p1 = profile[k + 1];
        const glm::vec2 d = p1 - p0;
        // Repeated points make an edge with no direction and so no normal.
        if (glm::length(d) < 1e-7f) continue;
        // Outward normal of the edge in the (r, y) plane.
        glm::vec2 n2 = glm::normalize(glm::vec2(d.y, -d.x));
        for (int s = 0; s < segments; ++s) {
            const float a0 = two_pi * static_cast<float>(s) / static_cast<float>(segments);
            const float a1 = two_pi * static_cast<float>(s + 1) / static_cast<float>(segments);
            const glm::vec3 c0(std::cos(a0), 0, std::sin(a0)), c1(std::cos(a1), 0, std::sin(a1));
            const glm::vec3 v00 = c0 * p0.x + glm::vec3(0, p0.y, 0);
            const glm::vec3 v01 = c1 * p0.x + glm::vec3(0, p0.y, 0);
            const glm::vec3 v10 = c0 * p1.x + glm::vec3(0, p1.y, 0);
            const glm::vec3 v11 = c1 * p1.x + glm::vec3(0, p1.y, 0);
            const glm::vec3 n0 = glm::normalize(c0 * n2.x + glm::vec3(0, n2.y, 0));
            const glm::vec3 n1 = glm::normalize(c1 * n2.x + glm::vec3(0, n2.y, 0));
            const float u0 = static_cast<float>(s) / static_cast<float>(segments);
            const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
            // Each quad has its own four vertices, so the last one can end at u = 1 while the
            // first starts at 0. The v coordinate is the raw profile height, not scaled to 0..1.
            const uint32_t i00 = b.add_vertex(v00, n0, glm::vec2(u0, p0.y));
            const uint32_t i01 = b.add_vertex(v01, n1, glm::vec2(u1, p0.y));
            const uint32_t i10 = b.add_vertex(v10, n0, glm::vec2(u0, p1.y));
            const uint32_t i11 = b.add_vertex(v11, n1, glm::vec2(u1, p1.y));
            // Pick the winding whose front matches the outward normal.
            const glm::vec3 f = engine::triangle_front_normal(v00, v10, v11);
            const glm::vec3 f2 = engine::triangle_front_normal(v00, v11, v01);
            const glm::vec3 ref = n0 + n1;
            // Both triangles are summed because one collapses where the profile touches the axis:
            // the second when p0.x is 0, the first when p1.x is 0. The other then decides.
            if (glm::dot(f, ref) + glm::dot(f2, ref) >= 0.0f) {
                b.add_triangle(i00, i10, i11);
                b.add_triangle(i00, i11, i01);
            } else {
                b.add_triangle(i00, i11, i10);
                b.add_triangle(i00, i01, i11);
            }
        }
    }
    g.add(b, t, joint);
}

// Subdivides an icosahedron onto the unit sphere, then pushes each vertex along its own direction.
// bump returns a fraction of the radius, so 0.1 puts a vertex at 1.1; a null bump leaves the
// sphere round. Faces multiply by four per level: 20, 80, 320.
engine::MeshPtr lumpy_ball(int subdivisions, float (*bump)(const glm::vec3&, uint32_t), uint32_t seed) {
    const float p = 1.61803398875f;
    std::vector<glm::vec3> v = {{-1, p, 0},  {1, p, 0},  {-1, -p, 0}, {1, -p, 0}, {0, -1, p},  {0, 1, p},
                                {0, -1, -p}, {0, 1, -p}, {p, 0, -1},  {p, 0, 1},  {-p, 0, -1}, {-p, 0, 1}};
    for (glm::vec3& x : v) x = glm::normalize(x);
    std::vector<glm::uvec3> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                 {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                 {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                 {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            // The ordered pair gives an edge the same key from both of its triangles, so they
            // share one midpoint vertex instead of adding two.
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            v.push_back(glm::normalize(v[a] + v[b]));
            const uint32_t i = static_cast<uint32_t>(v.size() - 1);
            mid.emplace(key, i);
            return i;
        };
        std::vector<glm::uvec3> next;
        for (const glm::uvec3& t : f) {
            const uint32_t ab = midpoint(t.x, t.y), bc = midpoint(t.y, t.z), ca = midpoint(t.z, t.x);
            // Three corner triangles and one in the middle replace the parent, all keeping its
            // winding.
            next.push_back({t.x, ab, ca});
            next.push_back({t.y, bc, ab});
            next.push_back({t.z, ca, bc});
            next.push_back({ab, bc, ca});
        }
        f = std::move(next);
    }
    std::vector<glm::vec3> moved(v.size());
    // Done after the last subdivision, so bump sees unit vectors and midpoints are not taken from
    // displaced corners.
    for (size_t i = 0; i < v.size(); ++i) moved[i] = v[i] * (1.0f + (bump ? bump(v[i], seed) : 0.0f));
    engine::MeshBuilder b;
    for (const glm::uvec3& t : f) {
        const glm::vec3 a = moved[t.x], c = moved[t.y], d = moved[t.z];
        // Outward: the face's front must point away from the centre.
        if (glm::dot(engine::triangle_front_normal(a, c, d), a + c + d) >= 0.0f)
            b.add_flat_triangle(a, c, d);
        else
            b.add_flat_triangle(a, d, c);
    }
    return b.commit();
}

// SplitMix64: the state advances by a fixed step and the output is a scrambled copy of it. Each
// value depends on the state alone, so adding or removing a draw shifts every later one. Unsigned
// wraparound is part of the method.
uint64_t Rng::next() {
    uint64_t z = (_s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uses the top 24 bits, which a float holds exactly. The largest result is 16777215 / 16777216, so
// 1 is never returned.
float Rng::unit() {
    return static_cast<float>(next() >> 40) / 16777216.0f;
}

float Rng::range(float a, float b) {
    return a + (b - a) * unit();
}

// Gives 0 to n - 1. For n of 0 or less it returns 0 without drawing, so the sequence does not
// advance.
int Rng::below(int n) {
    return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n));
}

// 32-bit FNV-1a over the bytes of the name. Reading them as unsigned char keeps the result the
// same whether or not plain char is signed. Changing a name changes its seed.
uint32_t name_seed(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

namespace {
// Repeatable pseudo-random value for one grid point. Coordinates are cast to unsigned so that
// negative ones wrap instead of overflowing.
float lattice(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8da6b343u) ^ (static_cast<uint32_t>(y) * 0xd8163841u) ^
                 (static_cast<uint32_t>(z) * 0xcb1ab31fu);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Maps the low 24 bits to -1..1: 0 gives -1 and 16777215 / 8388607.5 - 1 gives 1.
    return static_cast<float>(h & 0xffffffu) / 8388607.5f - 1.0f;
}
// Eases 0..1 with zero slope at both ends, so neighbouring noise cells meet without a crease. For
// example 0.25 becomes 0.15625.
float fade(float t) {
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

// Blends the eight grid values around p along x, then y, then z, so the result stays within about
// -1 to 1. At whole-number coordinates it equals the grid value itself.
float noise3(const glm::vec3& p, uint32_t seed) {
    // floor rather than a plain cast keeps the fraction in range below zero: -0.25 lies in cell -1
    // with fraction 0.75, where a cast would give cell 0 and -0.25.
    const glm::vec3 f = glm::floor(p);
    const int x = static_cast<int>(f.x), y = static_cast<int>(f.y), z = static_cast<int>(f.z);
    const glm::vec3 t = p - f;
    const float u = fade(t.x), v = fade(t.y), w = fade(t.z);
    auto l = [&](int dx, int dy, int dz) { return lattice(x + dx, y + dy, z + dz, seed); };
    const float x00 = l(0, 0, 0) + (l(1, 0, 0) - l(0, 0, 0)) * u;
    const float x10 = l(0, 1, 0) + (l(1, 1, 0) - l(0, 1, 0)) * u;
    const float x01 = l(0, 0, 1) + (l(1, 0, 1) - l(0, 0, 1)) * u;
    const float x11 = l(0, 1, 1) + (l(1, 1, 1) - l(0, 1, 1)) * u;
    const float y0 = x00 + (x10 - x00) * v;
    const float y1 = x01 + (x11 - x01) * v;
    return y0 + (y1 - y0) * w;
}

}  // namespace assetgen
