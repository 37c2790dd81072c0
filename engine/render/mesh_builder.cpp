/*
 * Collects vertices in parallel arrays, one entry per vertex in each stream in use, plus one flat
 * index list that is only cut into triangles or lines by the builder's primitive type. While the
 * index list is empty, vertices are taken in order; once it holds anything, only indexed vertices
 * form primitives. Indices go in unchecked: the normal generators skip triangles that point past
 * the vertices, and to_surface drops such primitives from its copy. Generate normals after the
 * geometry is in, since both generators read positions and indices as they stand and overwrite the
 * stored normals.
 */
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine {

namespace {

// Holds the raw bits of three floats, so equality is exact, with no tolerance: 1.0f and the next
// larger float are different keys.
struct PositionKey {
    uint32_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};

// Equal keys must hash alike, which holds because both the hash and the comparison use just these
// three words. Multiplying after each xor makes the order of the coordinates matter, so (1, 0, 0)
// and (0, 1, 0) do not simply cancel to one value.
struct PositionKeyHash {
    size_t operator()(const PositionKey& k) const {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v : {k.x, k.y, k.z}) {
            h ^= v;
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

PositionKey key_of(const glm::vec3& p) {
    // + 0.0f folds -0 into +0 so both land on one key.
    const float c[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
    PositionKey k;
    // Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&k.x, &c[0], 4);
    std::memcpy(&k.y, &c[1], 4);
    std::memcpy(&k.z, &c[2], 4);
    return k;
}

}  // namespace

MeshBuilder::MeshBuilder(PrimitiveType primitive) : _primitive(primitive) {}

void MeshBuilder::set_uv2(const glm::vec2& uv2) {
    // The first call switches the stream on and gives the vertices already added a zero uv2, so
    // the array stays as long as _positions. With 3 vertices present it starts with 3 zeros, and
    // the next vertex writes entry 3.
    if (!_has_uv2) {
        _has_uv2 = true;
        _uv2s.assign(_positions.size(), glm::vec2(0.0f));
    }
    _uv2 = uv2;
}

void MeshBuilder::set_bones(const glm::uvec4& indices, const glm::vec4& weights) {
    // Same back-fill as in set_uv2: earlier vertices get bone indices and weights of zero, keeping
    // both arrays in step with _positions.
    if (!_has_bones) {
        _has_bones = true;
        _bone_idx.assign(_positions.size(), glm::uvec4(0u));
        _bone_w.assign(_positions.size(), glm::vec4(0.0f));
    }
    _bone_indices = indices;
    _bone_weights = weights;
}

// The other overloads and the shape helpers all end here. Each stream in use must grow by exactly
// one entry per call, because the returned index addresses all of them.
uint32_t MeshBuilder::add_vertex(const glm::vec3& position) {
    const auto index = static_cast<uint32_t>(_positions.size());
    _positions.push_back(position);
    _normals.push_back(_normal);
    _colors.push_back(_color);
    _uvs.push_back(_uv);
    if (_has_uv2) _uv2s.push_back(_uv2);
    if (_has_bones) {
        _bone_idx.push_back(_bone_indices);
        _bone_w.push_back(_bone_weights);
    }
    return index;
}

// Moves the pen as well: the normal, colour and uv given here also apply to later
// add_vertex(position) calls.
uint32_t MeshBuilder::add_vertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec4& color,
                                 const glm::vec2& uv) {
    _normal = normal;
    _color = color;
    _uv = uv;
    return add_vertex(position);
}

// The current colour is kept, but the normal and uv become the new pen values, including the
// default uv of (0, 0) when none is passed.
uint32_t MeshBuilder::add_vertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv) {
    _normal = normal;
    _uv = uv;
    return add_vertex(position);
}

// Only the three numbers are stored, not that they belong together. On a line builder they would
// be regrouped in twos, so use the call that matches the primitive type. The vertices may be added
// later, as long as they exist before the indices are used.
void MeshBuilder::add_triangle(uint32_t a, uint32_t b, uint32_t c) {
    _indices.push_back(a);
    _indices.push_back(b);
    _indices.push_back(c);
}

void MeshBuilder::add_line(uint32_t a, uint32_t b) {
    _indices.push_back(a);
    _indices.push_back(b);
}

// Vertices are never shared with neighbouring triangles, which is what keeps the normal flat.
// Afterwards the pen is left with this normal and uv_c.
void MeshBuilder::add_flat_triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                    const glm::vec2& uv_a, const glm::vec2& uv_b, const glm::vec2& uv_c) {
    const glm::vec3 n = safe_normalize(triangle_front_normal(a, b, c));
    const uint32_t ia = add_vertex(a, n, uv_a);
    const uint32_t ib = add_vertex(b, n, uv_b);
    const uint32_t ic = add_vertex(c, n, uv_c);
    add_triangle(ia, ib, ic);
}

// Adds 4 vertices and 6 indices; on an empty builder the indices are 0, 1, 2, 0, 2, 3. Without uvs
// the corners take (0, 0), (1, 0), (1, 1) and (0, 1) in that order.
void MeshBuilder::add_quad(const glm::vec3 corners[4], const glm::vec3& normal, const glm::vec2 uvs[4]) {
    static const glm::vec2 k_uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    const glm::vec2* uv = uvs ? uvs : k_uvs;
    uint32_t i[4];
    for (int k = 0; k < 4; ++k) i[k] = add_vertex(corners[k], normal, uv[k]);
    add_triangle(i[0], i[1], i[2]);
    add_triangle(i[0], i[2], i[3]);
}

// Works in two passes: the first adds up weighted face normals per position, the second writes
// each sum, normalised, to all vertices at that position. Where two faces of a cube meet a third,
// the sum is (pi/2) times three axis directions, giving about 0.577 per component in size.
void MeshBuilder::generate_smooth_normals() {
    if (_primitive != PrimitiveType::TRIANGLES) return;
    const size_t n = _positions.size();
    std::unordered_map<PositionKey, glm::vec3, PositionKeyHash> sums;
    sums.reserve(n);
    auto element = [&](size_t k) -> uint32_t {
        return _indices.empty() ? static_cast<uint32_t>(k) : _indices[k];
    };
    const size_t count = _indices.empty() ? n : _indices.size();
    // Testing k + 2 < count skips an incomplete last triangle and cannot wrap below zero as count
    // - 2 would. With a count of 7, k takes 0 and 3 only.
    for (size_t k = 0; k + 2 < count; k += 3) {
        const uint32_t a = element(k), b = element(k + 1), c = element(k + 2);
        if (a >= n || b >= n || c >= n) continue;
        const glm::vec3 face =
            safe_normalize(triangle_front_normal(_positions[a], _positions[b], _positions[c]));
        if (face == glm::vec3(0.0f)) continue;
        // Weighted by the corner angle, so a face split into more triangles does not count more.
        const uint32_t corners[3] = {a, b, c};
        for (int k2 = 0; k2 < 3; ++k2) {
            const glm::vec3& p = _positions[corners[k2]];
            const glm::vec3 e1 = safe_normalize(_positions[corners[(k2 + 1) % 3]] - p);
            const glm::vec3 e2 = safe_normalize(_positions[corners[(k2 + 2) % 3]] - p);
            // Rounding can push the dot product of two unit vectors just past 1, where acos gives
            // NaN and would spoil the whole sum for that position. A square's corner adds pi/2
            // whether it is one 90 degree corner or two of 45.
            const float angle = std::acos(std::clamp(glm::dot(e1, e2), -1.0f, 1.0f));
            sums[key_of(p)] += face * angle;
        }
    }
    for (size_t v = 0; v < n; ++v) {
        auto it = sums.find(key_of(_positions[v]));
        // Positions touched by no usable triangle have no entry and end with a zero normal, not
        // their old one.
        _normals[v] = it == sums.end() ? glm::vec3(0.0f) : safe_normalize(it->second);
    }
}

// Rebuilds the mesh with three fresh vertices per triangle: a quad of 4 vertices and 6 indices
// becomes 6 vertices and 6 indices. Vertices that no triangle uses disappear, and indices held by
// callers no longer match.
void MeshBuilder::generate_flat_normals() {
    if (_primitive != PrimitiveType::TRIANGLES) return;
    MeshBuilder flat(_primitive);
    flat._has_uv2 = _has_uv2;
    flat._has_bones = _has_bones;
    const size_t n = _positions.size();
    const size_t count = _indices.empty() ? n : _indices.size();
    // Writes to a separate builder because the old streams are still being read, often several
    // times for a shared vertex. A new per-vertex stream must be copied here and moved back below,
    // or its length will no longer match.
    auto copy_vertex = [&](uint32_t v, const glm::vec3& normal) {
        flat._positions.push_back(_positions[v]);
        flat._normals.push_back(normal);
        flat._colors.push_back(_colors[v]);
        flat._uvs.push_back(_uvs[v]);
        if (_has_uv2) flat._uv2s.push_back(_uv2s[v]);
        if (_has_bones) {
            flat._bone_idx.push_back(_bone_idx[v]);
            flat._bone_w.push_back(_bone_w[v]);
        }
        return static_cast<uint32_t>(flat._positions.size() - 1);
    };
    for (size_t k = 0; k + 2 < count; k += 3) {
        const uint32_t a = _indices.empty() ? k : _indices[k];
        const uint32_t b = _indices.empty() ? k + 1 : _indices[k + 1];
        const uint32_t c = _indices.empty() ? k + 2 : _indices[k + 2];
        if (a >= n || b >= n || c >= n) continue;
        const glm::vec3 face =
            safe_normalize(triangle_front_normal(_positions[a], _positions[b], _positions[c]));
        const uint32_t na = copy_vertex(a, face), nb = copy_vertex(b, face), nc = copy_vertex(c, face);
        flat.add_triangle(na, nb, nc);
    }
    _positions = std::move(flat._positions);
    _normals = std::move(flat._normals);
    _colors = std::move(flat._colors);
    _uvs = std::move(flat._uvs);
    _uv2s = std::move(flat._uv2s);
    _bone_idx = std::move(flat._bone_idx);
    _bone_w = std::move(flat._bone_w);
    _indices = std::move(flat._indices);
}

void MeshBuilder::append(const Mesh& mesh, const Transform3D& t) {
    for (const MeshSurface& s : mesh.surfaces()) append(s, t);
}

void MeshBuilder::append(const MeshSurface& s, const Transform3D& t) {
    if (s.primitive != _primitive) return;
    if (!s.is_consistent()) {
        log::warn(strformat("mesh builder: skipped an inconsistent surface \"%s\"", s.name.c_str()));
        return;
    }
    const size_t n = s.positions.size();
    if (n == 0) return;
    // Passing the current pen value switches the stream on and back-fills it without changing the
    // pen.
    if (!s.uv2s.empty() && !_has_uv2) set_uv2(_uv2);
    if (s.has_skin() && !_has_bones) set_bones(_bone_indices, _bone_weights);

    // Taken before any vertex is pushed, since it shifts the source's indices: with 4 vertices
    // already present, source index 2 becomes 6.
    const auto base = static_cast<uint32_t>(_positions.size());
    const glm::mat3 nm = t.normal_matrix();
    _positions.reserve(_positions.size() + n);
    for (size_t v = 0; v < n; ++v) {
        _positions.push_back(t.xform(s.positions[v]));
        _normals.push_back(s.normals.empty() ? _normal : safe_normalize(nm * s.normals[v]));
        _colors.push_back(s.colors.empty() ? _color : s.colors[v]);
        _uvs.push_back(s.uvs.empty() ? _uv : s.uvs[v]);
        // Unlike colour or uv, a missing uv2 or skin is filled with zeros, not with the pen value.
        if (_has_uv2) _uv2s.push_back(s.uv2s.empty() ? glm::vec2(0.0f) : s.uv2s[v]);
        if (_has_bones) {
            _bone_idx.push_back(s.has_skin() ? s.bone_indices[v] : glm::uvec4(0u));
            _bone_w.push_back(s.has_skin() ? s.bone_weights[v] : glm::vec4(0.0f));
        }
    }

    // A mirror turns clockwise into counter-clockwise: swap two corners to keep the front.
    const bool flip = _primitive == PrimitiveType::TRIANGLES && t.determinant() < 0.0f;
    const size_t count = s.element_count();
    _indices.reserve(_indices.size() + count);
    for (size_t k = 0; k < count; ++k) {
        size_t src = k;
        // Corner 1 reads from place 2 and corner 2 from place 1, so source indices 5, 6, 7 are
        // written as 5, 7, 6.
        if (flip) {
            const size_t corner = k % 3;
            if (corner == 1) src = k + 1;
            if (corner == 2) src = k - 1;
        }
        // An unindexed source gets explicit indices here, so the appended part is always indexed.
        const uint32_t idx = s.indices.empty() ? static_cast<uint32_t>(src) : s.indices[src];
        _indices.push_back(base + idx);
    }
}

void MeshBuilder::append(const MeshBuilder& other, const Transform3D& t) {
    // The copy is complete before this builder grows, so a builder can also be appended to itself.
    append(other.to_surface(), t);
}

MeshSurface MeshBuilder::to_surface(std::string name) const {
    MeshSurface s;
    s.name = std::move(name);
    s.primitive = _primitive;
    s.positions = _positions;
    s.normals = _normals;
    s.colors = _colors;
    s.uvs = _uvs;
    if (_has_uv2) s.uv2s = _uv2s;
    if (_has_bones) {
        s.bone_indices = _bone_idx;
        s.bone_weights = _bone_w;
    }
    const size_t per = _primitive == PrimitiveType::TRIANGLES ? 3 : 2;
    const size_t n = _positions.size();
    s.indices.reserve(_indices.size());
    size_t dropped = 0;
    // A primitive is kept or dropped whole; leaving out a single bad index would shift every later
    // primitive by one corner.
    for (size_t k = 0; k + per <= _indices.size(); k += per) {
        bool ok = true;
        for (size_t c = 0; c < per; ++c) ok = ok && _indices[k + c] < n;
        if (!ok) {
            ++dropped;
            continue;
        }
        s.indices.insert(s.indices.end(), _indices.begin() + k, _indices.begin() + k + per);
    }
    // Leftover indices count as one missing primitive: 7 indices for triangles give two triangles
    // and one partial.
    const size_t partial = _indices.size() % per != 0 ? 1 : 0;
    if (dropped + partial > 0) {
        log::warn(strformat("mesh builder: dropped %zu primitives with out-of-range or missing indices",
                            dropped + partial));
    }
    // Unindexed vertices draw in order, which is only right when no indices were given at all
    // and the count is whole; otherwise an empty index list would draw every vertex.
    const bool unusable = _indices.empty() ? n % per != 0 : s.indices.empty();
    if (unusable && n > 0) {
        if (_indices.empty())
            log::warn("mesh builder: unindexed vertex count is not a whole number of primitives");
        // All streams go together, so the result is a surface with its name and primitive type but
        // no vertices. The builder itself is untouched.
        s.positions.clear();
        s.normals.clear();
        s.colors.clear();
        s.uvs.clear();
        s.uv2s.clear();
        s.bone_indices.clear();
        s.bone_weights.clear();
    }
    return s;
}

std::shared_ptr<Mesh> MeshBuilder::commit(std::string surface_name) const {
    auto mesh = Mesh::create();
    commit_to(*mesh, std::move(surface_name));
    return mesh;
}

void MeshBuilder::commit_to(Mesh& mesh, std::string surface_name) const {
    mesh.add_surface(to_surface(std::move(surface_name)));
}

// The pen values and the primitive type survive. Resetting the two flags makes uv2 and skin data
// optional again until they are next set.
void MeshBuilder::clear() {
    _positions.clear();
    _normals.clear();
    _colors.clear();
    _uvs.clear();
    _uv2s.clear();
    _bone_idx.clear();
    _bone_w.clear();
    _indices.clear();
    _has_uv2 = false;
    _has_bones = false;
}

}  // namespace engine
