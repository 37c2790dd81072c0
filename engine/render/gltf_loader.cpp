/*
 * Turns the bytes of a binary glTF into a ModelData: materials, meshes, one skeleton with its
 * skins, a flat node layout and animation clips. parse_glb checks the size and the container
 * framing, lets tinygltf parse with file access refused and images decoded under a byte budget,
 * then hands the result to a Parser. Parser::run takes its stages in a fixed order, because later
 * stages read tables that earlier ones fill, such as parents, bone numbers and layout indices. A
 * structural fault ends the load: the first message is kept, parse_glb logs it and returns null.
 * Smaller trouble, such as an unreadable texture or an unplayable track, is logged and costs just
 * that part.
 */
#include "engine/render/gltf_loader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"

namespace engine {

namespace {

// Larger files are refused before parsing (the JSON parser would hold several copies).
constexpr size_t MAX_FILE_BYTES = 512u * 1024u * 1024u;
// Accessors without a buffer view read as zeros; this bounds what such a file may allocate.
constexpr size_t MAX_ZERO_ELEMENTS = size_t{1} << 22;
// Characters nest a few dozen levels; the bound keeps every walk up the tree short.
constexpr int MAX_DEPTH = 1024;

// Builds the number from single bytes, lowest first, so neither the alignment of p nor the host's
// byte order matters: the bytes 20, 1, 0, 0 give 276. Widening before the shift keeps a high top
// byte out of a signed int's sign bit.
uint32_t read_u32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The container's own framing, checked before the library sees the bytes.
bool check_glb_framing(std::string_view bytes, std::string& why) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // The 12-byte header and the 8-byte head of the first chunk make 20 bytes, so the fixed reads
    // below, up to offset 19, stay inside the data. The comma form stores the reason and then
    // returns false.
    if (bytes.size() < 20) return why = "too short for a binary glTF", false;
    if (std::memcmp(p, "glTF", 4) != 0) return why = "not a binary glTF (bad magic)", false;
    if (read_u32(p + 4) != 2) return why = "unsupported binary glTF version", false;
    // Held in 64 bits, like the chunk lengths, so that sums such as 20 + json_len cannot wrap when
    // a file states a length near the 32-bit limit. Bytes after the stated length are tolerated.
    const uint64_t total = read_u32(p + 8);
    if (total > bytes.size()) return why = "truncated (header length beyond the data)", false;
    if (total < 20) return why = "header length too short", false;
    const uint64_t json_len = read_u32(p + 12);
    if (std::memcmp(p + 16, "JSON", 4) != 0) return why = "first chunk is not JSON", false;
    if (json_len == 0 || 20 + json_len > total) return why = "JSON chunk runs past the end", false;
    uint64_t at = 20 + json_len;
    // Chunks start on 4-byte boundaries: a JSON chunk of 21 bytes ends at 41, so the next chunk
    // head is looked for at 44.
    at = (at + 3) & ~uint64_t{3};
    // The binary chunk is optional. With fewer than 8 bytes left there is no room for a chunk
    // head, and the file counts as ending after its JSON.
    if (at + 8 <= total) {
        const uint64_t bin_len = read_u32(p + at);
        if (at + 8 + bin_len > total) return why = "binary chunk runs past the end", false;
    }
    return true;
}

bool finite3(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite4(const glm::vec4& v) {
    return finite3(glm::vec3(v)) && std::isfinite(v.w);
}

// Node names become path segments: no separators, never empty, unique among siblings.
std::string clean_name(const std::string& raw, const std::string& fallback) {
    // Cleaning can make two different names equal ("a/b" and "a:b" both become "a_b"), so
    // unique_name has to run on the result, not on the raw name. The colon matters because a bone
    // track's target is written as path, colon, bone name.
    std::string s = raw.empty() ? fallback : raw;
    for (char& c : s)
        if (c == '/' || c == ':') c = '_';
    return s;
}

// Names handed out in one scope: a repeated name gets the next free number after it.
struct NameSet {
    std::set<std::string> used;
    // The next number to try for each base name, so a name repeated many times does not count up
    // from 2 again each time.
    std::map<std::string, int> next;
};

std::string unique_name(NameSet& names, const std::string& base) {
    std::string name = base;
    if (names.used.count(name)) {
        // Three nodes called "Arm" become "Arm", "Arm2" and "Arm3". If the scope already holds a
        // real "Arm2", the loop steps over it and the second "Arm" becomes "Arm3".
        int& k = names.next.try_emplace(base, 2).first->second;
        do name = base + std::to_string(k++);
        while (names.used.count(name));
    }
    names.used.insert(name);
    return name;
}

struct Trs {
    glm::vec3 t{0.0f};
    // glm's constructor takes w first, so this is the identity rotation.
    glm::quat r{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 s{1.0f};
};

glm::quat safe_quat(const glm::quat& q) {
    const float len = glm::length(q);
    // The negated comparison also catches a NaN length, which a plain "len <= 1e-8f" would let
    // through. Zero, tiny and non-finite quaternions become the identity instead of being divided
    // by their length.
    if (!(len > 1e-8f) || !std::isfinite(len)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return q / len;
}

// Converts one parsed model and is used for one run. It keeps references to the model and the
// label, so both must outlive it; the ModelData it returns is shared and holds its own copy of the
// label.
class Parser {
public:
    Parser(const tinygltf::Model& m, const std::string& label) : _m(m), _label(label) {}

    std::shared_ptr<ModelData> run();
    // Empty until a stage fails; after run returns null it holds the reason.
    const std::string& error() const { return _error; }

private:
    bool fail(std::string why) {
        // The first message wins, since it is the one nearest the cause. Returning false lets a
        // caller write "return fail(...)" in one step.
        if (_error.empty()) _error = std::move(why);
        return false;
    }
    void warn_once(const std::string& what) {
        // The text itself is the key: the same sentence is logged once per model, while sentences
        // naming different nodes or materials are each logged.
        if (_warned.insert(what).second)
            log::warn(strformat("model \"%s\": %s", _label.c_str(), what.c_str()));
    }

    // A bounds-checked window on one accessor: element i starts at base + i * stride and holds
    // comps components of comp_type. It points into the model's buffers and owns nothing.
    struct View {
        const unsigned char* base = nullptr;  // null: the accessor reads as zeros
        size_t stride = 0;
        size_t count = 0;
        int comps = 0;
        int comp_type = 0;
        bool normalized = false;
    };
    bool locate(int accessor, View& v, const char* what);
    // With normalize_ints, 8- and 16-bit integers are scaled to the unit range even when the
    // accessor does not ask for it; colours and weights are read this way.
    bool read_floats(int accessor, std::vector<float>& out, int& comps, const char* what,
                     bool normalize_ints);
    bool read_uints(int accessor, std::vector<uint32_t>& out, int& comps, const char* what);

    bool parse_hierarchy();
    Trs node_trs(const tinygltf::Node& n, int index);
    bool parse_materials();
    bool parse_meshes();
    // Returns false for a fault that ends the load. A primitive that is merely not drawn returns
    // true with skip set, and parse_meshes then leaves it out.
    bool parse_primitive(const tinygltf::Primitive& p, int mesh, size_t prim, MeshSurface& out, bool& skip);
    bool parse_skins();
    bool build_layout();
    bool parse_animations();

    const tinygltf::Model& _m;
    const std::string& _label;
    std::string _error;
    std::set<std::string> _warned;
    std::shared_ptr<ModelData> _d;

    // Parent of each file node, -1 for none. The walks upward in parse_skins rely on
    // parse_hierarchy having ruled out cycles here.
    std::vector<int> _parent;
    std::vector<int> _roots;
    std::vector<Trs> _trs;
    // File node to index in ModelData::bones, -1 for a node that is no bone.
    std::vector<int> _bone_of_node;
    int _base = -1;  // the non-bone node the skeleton hangs under; -1: the model root
    // File node to layout index. It stays -1 for bones and for nodes the chosen scene does not
    // reach, and parse_animations uses that to find or drop a track's target.
    std::vector<int> _layout_of_node;
    std::vector<int> _joint_limit;  // per mesh: the highest joint slot its vertices use, + 1
    // Layout path of the skeleton node, noted when it is added; bone tracks put it before the
    // colon in their target.
    std::string _skeleton_path;
};

// Resolves accessor, buffer view and buffer in turn and checks each index and byte range, so that
// read_floats and read_uints can walk the elements without checks of their own. Any failure has
// its message recorded through fail.
bool Parser::locate(int index, View& v, const char* what) {
    if (index < 0 || static_cast<size_t>(index) >= _m.accessors.size())
        return fail(strformat("%s: accessor %d does not exist", what, index));
    const tinygltf::Accessor& a = _m.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse) return fail(strformat("%s: sparse accessors are not supported", what));
    // tinygltf answers -1 for a type it does not know. The upper bound of 4 keeps out 8-byte
    // doubles, for which component_float has no case.
    const int comp_size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (comp_size <= 0 || comp_size > 4 || comps <= 0)
        return fail(strformat("%s: accessor %d has an unknown type", what, index));
    // Matrices of 1- and 2-byte components carry column padding; nothing we read uses them.
    if (comps >= 4 && a.type != TINYGLTF_TYPE_VEC4 && comp_size < 4)
        return fail(strformat("%s: accessor %d is a padded matrix", what, index));
    v.comps = comps;
    v.comp_type = a.componentType;
    v.normalized = a.normalized;
    v.count = a.count;
    // Size of one packed element: a vec3 of floats is 4 * 3 = 12 bytes.
    const size_t elem = static_cast<size_t>(comp_size) * static_cast<size_t>(comps);
    if (a.bufferView < 0) {
        // No bytes in the file back this count, so it needs a limit of its own; otherwise a few
        // characters of JSON could ask for a huge array.
        if (a.count > MAX_ZERO_ELEMENTS) return fail(strformat("%s: accessor %d is too large", what, index));
        v.base = nullptr;
        v.stride = elem;
        return true;
    }
    if (static_cast<size_t>(a.bufferView) >= _m.bufferViews.size())
        return fail(strformat("%s: accessor %d names a missing buffer view", what, index));
    const tinygltf::BufferView& bv = _m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= _m.buffers.size())
        return fail(strformat("%s: buffer view %d names a missing buffer", what, a.bufferView));
    const std::vector<unsigned char>& data = _m.buffers[static_cast<size_t>(bv.buffer)].data;
    // The offset is tested first and the length is then compared with what remains, so the two are
    // never added and cannot wrap.
    if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset)
        return fail(strformat("%s: buffer view %d runs past its buffer", what, a.bufferView));
    // A stride of 0 means the elements are tightly packed. A larger one skips over interleaved
    // data of other attributes.
    const size_t stride = bv.byteStride != 0 ? bv.byteStride : elem;
    if (stride < elem)
        return fail(strformat("%s: buffer view %d has a stride below the element", what, a.bufferView));
    if (a.count > 0) {
        // Every quantity is below the file size (checked at the start), so nothing overflows.
        if (a.count > bv.byteLength || stride > bv.byteLength || a.byteOffset > bv.byteLength)
            return fail(strformat("%s: accessor %d runs past its buffer view", what, index));
        // The last element needs its own size, not a whole stride. Three vec3 floats at stride 16
        // from offset 4 need 4 + 2 * 16 + 12 = 48 bytes, so a view that ends right after the last
        // element passes.
        const size_t need = a.byteOffset + (a.count - 1) * stride + elem;
        if (need > bv.byteLength)
            return fail(strformat("%s: accessor %d runs past its buffer view", what, index));
    }
    v.base = data.data() + bv.byteOffset + a.byteOffset;
    v.stride = stride;
    return true;
}

// Converts one component at p, which may be unaligned; that is why wider types are copied out with
// memcpy instead of read through a cast pointer. The normalized flag affects the 8- and 16-bit
// types; 32-bit integers and floats ignore it.
float component_float(const unsigned char* p, int type, bool normalized) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? p[0] / 255.0f : float(p[0]);
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<int8_t>(p[0]);
            // Signed types have one more negative step than positive ones: -128 / 127 is about
            // -1.008, and the clamp makes it exactly -1. The 16-bit case does the same for -32768.
            return normalized ? std::max(v / 127.0f, -1.0f) : float(v);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0f : float(v);
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0f, -1.0f) : float(v);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return float(v);
        }
        case TINYGLTF_COMPONENT_TYPE_INT: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return float(v);
        }
        default:
            return 0.0f;
    }
}

bool Parser::read_floats(int accessor, std::vector<float>& out, int& comps, const char* what,
                         bool normalize_ints) {
    View v;
    if (!locate(accessor, v, what)) return false;
    comps = v.comps;
    // Sized and zeroed before the base is tested, so an accessor without a buffer view returns the
    // right number of zeros.
    out.assign(v.count * static_cast<size_t>(v.comps), 0.0f);
    if (!v.base) return true;
    const int comp_size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(v.comp_type));
    const bool normalized = v.normalized || normalize_ints;
    for (size_t i = 0; i < v.count; ++i) {
        // The stride separates elements, while the components within one element are always packed
        // side by side.
        const unsigned char* e = v.base + i * v.stride;
        for (int c = 0; c < v.comps; ++c)
            out[i * static_cast<size_t>(v.comps) + static_cast<size_t>(c)] =
                component_float(e + c * comp_size, v.comp_type, normalized);
    }
    return true;
}

// The integer counterpart of read_floats, for indices and joint slots. Values are widened and
// never normalized; signed and float accessors are refused rather than converted, since the
// results are used as array positions.
bool Parser::read_uints(int accessor, std::vector<uint32_t>& out, int& comps, const char* what) {
    View v;
    if (!locate(accessor, v, what)) return false;
    if (v.comp_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        v.comp_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        v.comp_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return fail(strformat("%s: accessor %d is not of unsigned integers", what, accessor));
    comps = v.comps;
    out.assign(v.count * static_cast<size_t>(v.comps), 0u);
    if (!v.base) return true;
    const int comp_size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(v.comp_type));
    for (size_t i = 0; i < v.count; ++i) {
        const unsigned char* e = v.base + i * v.stride;
        for (int c = 0; c < v.comps; ++c) {
            const unsigned char* p = e + c * comp_size;
            uint32_t value = 0;
            if (comp_size == 1) {
                value = p[0];
            } else if (comp_size == 2) {
                // Copied out rather than read in place because the element may not be 2-byte
                // aligned.
                uint16_t s;
                std::memcpy(&s, p, 2);
                value = s;
            } else {
                std::memcpy(&value, p, 4);
            }
            out[i * static_cast<size_t>(v.comps) + static_cast<size_t>(c)] = value;
        }
    }
    return true;
}

// Gives a node's local transform as translation, rotation and scale, whichever form the file uses.
// A matrix of 16 values takes precedence; otherwise each absent part keeps its identity value.
Trs Parser::node_trs(const tinygltf::Node& n, int index) {
    Trs out;
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        // The file lists the matrix column by column, as glm stores it, so value 13 (c = 3, r = 1)
        // is the y translation.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                m[c][r] = static_cast<float>(n.matrix[static_cast<size_t>(c * 4 + r)]);
        out.t = glm::vec3(m[3]);
        glm::vec3 cols[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
        // The length of each basis column is the scale on that axis. Shear has no place in the
        // three parts and is lost here.
        out.s = glm::vec3(glm::length(cols[0]), glm::length(cols[1]), glm::length(cols[2]));
        // Lengths are never negative, so a mirrored matrix would lose its mirroring. A negative
        // determinant shows it, and flipping the x scale alone is enough to carry it.
        if (glm::determinant(glm::mat3(cols[0], cols[1], cols[2])) < 0.0f) out.s.x = -out.s.x;
        glm::mat3 rot;
        // Dividing by the signed scale also flips the x column of a mirrored matrix, which leaves
        // a proper rotation for quat_cast. An axis of scale 0 gets a zero column instead of a
        // division by zero.
        for (int c = 0; c < 3; ++c) rot[c] = out.s[c] != 0.0f ? cols[c] / out.s[c] : glm::vec3(0.0f);
        out.r = safe_quat(glm::quat_cast(rot));
    } else {
        if (n.translation.size() == 3)
            out.t = glm::vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2]));
        // The file stores the quaternion as x, y, z, w while glm's constructor wants w first,
        // hence index 3 before 0, 1 and 2.
        if (n.rotation.size() == 4)
            out.r = safe_quat(glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]),
                                        float(n.rotation[2])));
        if (n.scale.size() == 3) out.s = glm::vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
    }
    // Testing r.w is enough for the rotation, since safe_quat has already replaced a non-finite
    // quaternion. One bad part resets the whole transform, not just that part.
    if (!finite3(out.t) || !finite3(out.s) || !std::isfinite(out.r.w)) {
        warn_once(strformat("node %d has a transform that is not finite; it is reset", index));
        out = Trs{};
    }
    return out;
}

// Fills _parent, _trs and _roots and proves that the nodes form a forest. Later stages index nodes
// and climb parents without checking again, so this has to run first.
bool Parser::parse_hierarchy() {
    const size_t n = _m.nodes.size();
    _parent.assign(n, -1);
    _trs.resize(n);
    for (size_t i = 0; i < n; ++i) {
        for (int c : _m.nodes[i].children) {
            if (c < 0 || static_cast<size_t>(c) >= n)
                return fail(strformat("node %zu has a missing child %d", i, c));
            // An entry that is already set means a second parent, or the same child listed twice.
            // The self test is needed as well, because a node naming itself would not have a
            // parent yet.
            if (_parent[static_cast<size_t>(c)] != -1 || static_cast<size_t>(c) == i)
                return fail(strformat("node %d has more than one parent", c));
            _parent[static_cast<size_t>(c)] = static_cast<int>(i);
        }
        _trs[i] = node_trs(_m.nodes[i], static_cast<int>(i));
    }
    // Depths, once per node: with one parent each, a walk upward that meets itself is a cycle.
    std::vector<int> depth(n, -1);  // -2: on the walk in progress
    std::vector<int> walk;
    for (size_t i = 0; i < n; ++i) {
        // Climbs from node i until it meets a node of known depth or passes a root. For a chain 0,
        // 1, 2 entered at node 2, the walk is 2, 1, 0 and p ends at -1.
        int p = static_cast<int>(i);
        walk.clear();
        while (p >= 0 && depth[static_cast<size_t>(p)] == -1) {
            depth[static_cast<size_t>(p)] = -2;
            walk.push_back(p);
            p = _parent[static_cast<size_t>(p)];
        }
        // A node still marked -2 can only belong to the present walk, because every finished walk
        // has its marks replaced by depths just below.
        if (p >= 0 && depth[static_cast<size_t>(p)] == -2) return fail("the node hierarchy has a cycle");
        // Starting from -1 above a root gives the root depth 0. Unwinding the walk backwards then
        // numbers the chain from the top: nodes 0, 1, 2 get depths 0, 1, 2, and d ends as the
        // depth of node i.
        int d = p >= 0 ? depth[static_cast<size_t>(p)] : -1;
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) depth[static_cast<size_t>(*it)] = ++d;
        if (d >= MAX_DEPTH) return fail("the node hierarchy is too deep");
    }
    std::vector<bool> taken(n, false);
    if (!_m.scenes.empty()) {
        // A missing or out-of-range default scene falls back to scene 0. Nodes outside the chosen
        // scene keep their parent and transform but are not put in the layout.
        const int s = _m.defaultScene >= 0 && static_cast<size_t>(_m.defaultScene) < _m.scenes.size()
                          ? _m.defaultScene
                          : 0;
        for (int r : _m.scenes[static_cast<size_t>(s)].nodes) {
            if (r < 0 || static_cast<size_t>(r) >= n)
                return fail(strformat("the scene names a missing node %d", r));
            if (_parent[static_cast<size_t>(r)] != -1)
                return fail(strformat("scene root %d has a parent", r));
            // A root listed twice is taken once; otherwise build_layout would reach it twice and
            // refuse the model.
            if (!taken[static_cast<size_t>(r)]) _roots.push_back(r);
            taken[static_cast<size_t>(r)] = true;
        }
    } else {
        // A file without scenes shows every node that has no parent.
        for (size_t i = 0; i < n; ++i)
            if (_parent[i] == -1) _roots.push_back(static_cast<int>(i));
    }
    return true;
}

bool Parser::parse_materials() {
    // One slot per file image, so materials that use the same image share one Texture instead of
    // uploading copies.
    std::vector<std::shared_ptr<Texture>> textures(_m.images.size());
    for (size_t i = 0; i < _m.materials.size(); ++i) {
        const tinygltf::Material& src = _m.materials[i];
        ModelMaterialInfo info;
        info.name = src.name;
        const auto& f = src.pbrMetallicRoughness.baseColorFactor;
        // A factor without exactly four values is ignored and the default colour of
        // ModelMaterialInfo stays.
        if (f.size() == 4) info.base_color = Color(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
        info.metallic = float(src.pbrMetallicRoughness.metallicFactor);
        info.roughness = float(src.pbrMetallicRoughness.roughnessFactor);
        if (src.emissiveFactor.size() == 3)
            info.emissive = glm::vec3(float(src.emissiveFactor[0]), float(src.emissiveFactor[1]),
                                      float(src.emissiveFactor[2]));
        if (src.alphaMode == "MASK") info.alpha_mode = ModelMaterialInfo::AlphaMode::MASK;
        if (src.alphaMode == "BLEND") info.alpha_mode = ModelMaterialInfo::AlphaMode::BLEND;
        info.alpha_cutoff = float(src.alphaCutoff);
        info.double_sided = src.doubleSided;

        // A texture that cannot be used costs the texture, not the model.
        const int tex = src.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0) {
            // The material names a texture and the texture names an image. A missing texture
            // yields -1, so the one test below covers a break at either step.
            const int img = static_cast<size_t>(tex) < _m.textures.size()
                                ? _m.textures[static_cast<size_t>(tex)].source
                                : -1;
            if (img < 0 || static_cast<size_t>(img) >= _m.images.size()) {
                warn_once(strformat("material \"%s\" names a missing texture", src.name.c_str()));
            } else {
                const tinygltf::Image& im = _m.images[static_cast<size_t>(img)];
                auto& cached = textures[static_cast<size_t>(img)];
                const size_t want = size_t(std::max(im.width, 0)) * size_t(std::max(im.height, 0)) * 4;
                // decode_image leaves a failed image with width and height 0, so it stops here.
                // The size test makes sure the memcpy reads and writes exactly width * height * 4
                // bytes.
                if (!cached && im.width > 0 && im.height > 0 && im.component == 4 && im.bits == 8 &&
                    im.image.size() == want) {
                    engine::Image pixels(im.width, im.height);
                    std::memcpy(pixels.data().data(), im.image.data(), want);
                    cached = Texture::create(std::move(pixels), TextureFilter::LINEAR, true);
                }
                if (!cached)
                    warn_once(
                        strformat("the texture of material \"%s\" could not be read", src.name.c_str()));
                // Null when the image was unreadable: the material keeps its factors and goes
                // without a texture.
                info.base_color_texture = cached;
                info.base_color_uv = src.pbrMetallicRoughness.baseColorTexture.texCoord;
            }
        }
        // Each file material adds one entry, usable or not, so the file's material indices stay
        // valid for ModelData::materials.
        _d->materials.push_back(std::move(info));
    }
    return true;
}

// Reads one primitive into s: positions first, since their count n is what the other attributes
// must match, then the optional attributes, then the indices, rewritten as plain lists. The
// vectors f and comps are scratch, overwritten by each read, so values are copied into s before
// the next one.
bool Parser::parse_primitive(const tinygltf::Primitive& p, int mesh, size_t prim, MeshSurface& s,
                             bool& skip) {
    const std::string what = strformat("mesh %d primitive %zu", mesh, prim);
    const char* w = what.c_str();
    skip = false;
    // A negative mode means the file gave none, for which triangles are the default.
    const int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
    if (mode == TINYGLTF_MODE_POINTS || mode > TINYGLTF_MODE_TRIANGLE_FAN) {
        warn_once(strformat("%s: point primitives are not drawn", w));
        skip = true;
        return true;
    }
    const bool lines =
        mode == TINYGLTF_MODE_LINE || mode == TINYGLTF_MODE_LINE_LOOP || mode == TINYGLTF_MODE_LINE_STRIP;
    auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    const int pos = attr("POSITION");
    if (pos < 0) {
        warn_once(strformat("%s has no positions; skipped", w));
        skip = true;
        return true;
    }
    std::vector<float> f;
    int comps = 0;
    if (!read_floats(pos, f, comps, w, false)) return false;
    if (comps != 3) return fail(strformat("%s: positions are not 3D", w));
    const size_t n = f.size() / 3;
    s.positions.resize(n);
    for (size_t i = 0; i < n; ++i) s.positions[i] = glm::vec3(f[3 * i], f[3 * i + 1], f[3 * i + 2]);
    // placeholder
    for (const glm::vec3& v : s.positions)
        if (!finite3(v)) return fail(strformat("%s: a position is not finite", w));

    auto read_attr = [&](const char* name, int want_min, int want_max, bool normalize,
                         std::vector<float>& out,
                         int& got) -> int {  // 1 read, 0 absent, -1 fault
        const int a = attr(name);
        if (a < 0) return 0;
        if (!read_floats(a, out, got, w, normalize)) return -1;
        // The component count is tested before it is used below to turn the number of floats into
        // a number of vertices.
        if (got < want_min || got > want_max)
            return fail(strformat("%s: %s has the wrong type", w, name)), -1;
        if (out.size() / static_cast<size_t>(got) != n)
            return fail(strformat("%s: %s count differs from positions", w, name)), -1;
        for (float x : out)
            if (!std::isfinite(x))
                return fail(strformat("%s: %s has a value that is not finite", w, name)), -1;
        return 1;
    };
    int r = read_attr("NORMAL", 3, 3, false, f, comps);
    if (r < 0) return false;
    if (r > 0) {
        s.normals.resize(n);
        for (size_t i = 0; i < n; ++i) s.normals[i] = glm::vec3(f[3 * i], f[3 * i + 1], f[3 * i + 2]);
    }
    r = read_attr("TEXCOORD_0", 2, 2, false, f, comps);
    if (r < 0) return false;
    if (r > 0) {
        s.uvs.resize(n);
        for (size_t i = 0; i < n; ++i) s.uvs[i] = glm::vec2(f[2 * i], f[2 * i + 1]);
    }
    r = read_attr("TEXCOORD_1", 2, 2, false, f, comps);
    if (r < 0) return false;
    if (r > 0) {
        s.uv2s.resize(n);
        for (size_t i = 0; i < n; ++i) s.uv2s[i] = glm::vec2(f[2 * i], f[2 * i + 1]);
    }
    r = read_attr("COLOR_0", 3, 4, true, f, comps);
    if (r < 0) return false;
    if (r > 0) {
        s.colors.resize(n);
        // Colours may have three or four components, and the step through f follows the real
        // count. Without an alpha the vertex is opaque.
        const auto c = static_cast<size_t>(comps);
        for (size_t i = 0; i < n; ++i)
            s.colors[i] = glm::vec4(f[c * i], f[c * i + 1], f[c * i + 2], c == 4 ? f[c * i + 3] : 1.0f);
    }
    const int joints = attr("JOINTS_0");
    const int weights = attr("WEIGHTS_0");
    if ((joints >= 0) != (weights >= 0))
        return fail(strformat("%s: joints without weights (or the reverse)", w));
    if (joints >= 0) {
        std::vector<uint32_t> j;
        if (!read_uints(joints, j, comps, w)) return false;
        if (comps != 4 || j.size() / 4 != n)
            return fail(strformat("%s: JOINTS_0 does not match the vertices", w));
        r = read_attr("WEIGHTS_0", 4, 4, true, f, comps);
        if (r < 0) return false;
        s.bone_indices.resize(n);
        s.bone_weights.resize(n);
        // The highest joint slot in use, plus one. A vertex with slots 3 and 7 in use raises it to
        // 8. Kept in 64 bits because slot + 1 could wrap in 32.
        uint64_t limit = 0;
        for (size_t i = 0; i < n; ++i) {
            glm::vec4 wt(f[4 * i], f[4 * i + 1], f[4 * i + 2], f[4 * i + 3]);
            // Negative weights are clamped before the sum, so the rest still add up to 1: (2, 1,
            // 1, 0) becomes (0.5, 0.25, 0.25, 0). If nothing is positive the weights stay 0, which
            // avoids dividing by zero.
            wt = glm::max(wt, glm::vec4(0.0f));
            const float sum = wt.x + wt.y + wt.z + wt.w;
            if (sum > 0.0f) wt /= sum;
            glm::uvec4 ji(j[4 * i], j[4 * i + 1], j[4 * i + 2], j[4 * i + 3]);
            for (int k = 0; k < 4; ++k) {
                // Done before the limit is updated, so a stray index in a slot of weight 0 does
                // not make the model fail the joint check in build_layout.
                if (wt[k] <= 0.0f) ji[k] = 0;  // unused slots point at slot 0, always valid
                limit = std::max<uint64_t>(limit, uint64_t{ji[k]} + 1);
            }
            s.bone_indices[i] = ji;
            s.bone_weights[i] = wt;
        }
        // The skin is not known yet, since nodes pair meshes with skins. The limit is therefore
        // kept per mesh and compared with the skin in build_layout; the cap makes it fit an int.
        int& lim = _joint_limit[static_cast<size_t>(mesh)];
        lim = std::max(lim, static_cast<int>(std::min<uint64_t>(limit, uint64_t{1} << 30)));
    }

    std::vector<uint32_t> idx;
    if (p.indices >= 0) {
        if (!read_uints(p.indices, idx, comps, w)) return false;
        if (comps != 1) return fail(strformat("%s: indices are not scalars", w));
        // After this check the indices can be used on the vertex arrays directly, as the normal
        // computation below does.
        for (uint32_t i : idx)
            if (i >= n) return fail(strformat("%s: an index is past the vertices", w));
    } else {
        idx.resize(n);
        // Without indices the vertices are used in file order, and the code below needs no second
        // path.
        for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
    }

    // Everything becomes a list; triangles turn from the file's counter-clockwise front to
    // the engine's clockwise front.
    std::vector<uint32_t>& out = s.indices;
    if (lines) {
        s.primitive = PrimitiveType::LINES;
        if (mode == TINYGLTF_MODE_LINE) {
            // An odd last index has no partner and is dropped: 5 indices give 2 lines.
            out.assign(idx.begin(), idx.begin() + static_cast<long>(idx.size() / 2 * 2));
        } else {
            // Each neighbouring pair becomes a line: the strip 0, 1, 2 gives 0-1 and 1-2, and a
            // loop adds 2-0. Writing i + 1 < size rather than subtracting keeps an empty list from
            // wrapping. A loop of two points is not closed, as that would repeat its one line.
            for (size_t i = 0; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[i], idx[i + 1]});
            if (mode == TINYGLTF_MODE_LINE_LOOP && idx.size() > 2)
                out.insert(out.end(), {idx.back(), idx.front()});
        }
    } else {
        s.primitive = PrimitiveType::TRIANGLES;
        // Swapping the last two corners reverses the winding. The three mode branches pass corners
        // in the file's order and leave the turn to this lambda.
        auto tri = [&](uint32_t a, uint32_t b, uint32_t c) { out.insert(out.end(), {a, c, b}); };
        if (mode == TINYGLTF_MODE_TRIANGLES) {
            for (size_t i = 0; i + 2 < idx.size(); i += 3) tri(idx[i], idx[i + 1], idx[i + 2]);
        } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
            for (size_t i = 0; i + 2 < idx.size(); ++i) {
                // In a strip every second triangle runs the other way, so its first two corners
                // are exchanged to keep one facing. For 0, 1, 2, 3 the calls are tri(0, 1, 2) and
                // tri(2, 1, 3), stored as 0, 2, 1 and 2, 3, 1.
                if (i % 2 == 0)
                    tri(idx[i], idx[i + 1], idx[i + 2]);
                else
                    tri(idx[i + 1], idx[i], idx[i + 2]);
            }
        } else {
            // Each fan triangle shares idx[0]: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3). With
            // fewer than three indices the loop does not run, so idx[0] is not read from an empty
            // list.
            for (size_t i = 1; i + 1 < idx.size(); ++i) tri(idx[0], idx[i], idx[i + 1]);
        }
        if (s.normals.empty()) {
            // Smooth normals from the faces around each vertex.
            s.normals.assign(n, glm::vec3(0.0f));
            // Runs over the finished list, not the file's indices, so the corners already have the
            // engine's winding when the face normal is taken. Vertices shared by several faces
            // collect the sum and are normalized afterwards.
            for (size_t i = 0; i + 2 < out.size(); i += 3) {
                const glm::vec3 fn = triangle_front_normal(s.positions[out[i]], s.positions[out[i + 1]],
                                                           s.positions[out[i + 2]]);
                for (size_t k = 0; k < 3; ++k) s.normals[out[i + k]] += fn;
            }
            for (glm::vec3& v : s.normals) v = safe_normalize(v);
        }
    }

    if (p.material >= 0 && static_cast<size_t>(p.material) >= _m.materials.size())
        return fail(strformat("%s names a missing material", w));
    // The surface takes its material's name; without a material it is empty.
    s.name = p.material >= 0 ? _m.materials[static_cast<size_t>(p.material)].name : std::string();
    return true;
}

bool Parser::parse_meshes() {
    // Sized before any primitive is read, because parse_primitive writes to its mesh's entry. A
    // mesh without joints keeps 0, which fits any skin.
    _joint_limit.assign(_m.meshes.size(), 0);
    for (size_t mi = 0; mi < _m.meshes.size(); ++mi) {
        const tinygltf::Mesh& src = _m.meshes[mi];
        ModelMeshData md;
        md.name = src.name;
        md.mesh = Mesh::create();
        for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
            MeshSurface s;
            bool skip = false;
            if (!parse_primitive(src.primitives[pi], static_cast<int>(mi), pi, s, skip)) return false;
            // A skipped primitive adds neither a surface nor a material entry, so the two lists
            // stay in step; surface numbers may then differ from the file's primitive numbers.
            if (skip) continue;
            if (!md.mesh->add_surface(std::move(s)))
                return fail(strformat("mesh %zu primitive %zu is inconsistent", mi, pi));
            // The file's material index, or a negative value when the primitive has none.
            md.surface_materials.push_back(src.primitives[pi].material);
        }
        // Every file mesh is added, even one left without surfaces, so a node's mesh index can be
        // used on ModelData::meshes unchanged.
        _d->meshes.push_back(std::move(md));
    }
    return true;
}

// Merges the joints of all skins into one skeleton: finds the base node it hangs under, picks the
// bones, orders them, and then expresses each skin as a list of bone numbers. It needs the parents
// and transforms from parse_hierarchy.
bool Parser::parse_skins() {
    const size_t n = _m.nodes.size();
    // Filled even when the model has no joints, because build_layout and parse_animations look up
    // every node here.
    _bone_of_node.assign(n, -1);
    std::vector<bool> joint(n, false);
    bool any = false;
    for (size_t si = 0; si < _m.skins.size(); ++si) {
        for (int j : _m.skins[si].joints) {
            if (j < 0 || static_cast<size_t>(j) >= n)
                return fail(strformat("skin %zu names a missing joint %d", si, j));
            joint[static_cast<size_t>(j)] = true;
            any = true;
        }
    }
    if (!any) return true;

    // The lowest node above or at every joint; when it is a joint itself, the skeleton hangs
    // from its parent, else from it. Joints in separate trees hang from the model root.
    auto chain = [&](int node) {
        std::vector<int> c;
        // Climbs to the root and reverses, so the chain reads from the root down to the node
        // itself, ready for comparing from the front.
        for (int p = node; p >= 0; p = _parent[static_cast<size_t>(p)]) c.push_back(p);
        std::reverse(c.begin(), c.end());
        return c;
    };
    std::vector<int> common;
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        if (!joint[i]) continue;
        std::vector<int> c = chain(static_cast<int>(i));
        if (first) {
            common = std::move(c);
            first = false;
        } else {
            // Keeps the shared front part of the chains. For 0, 1, 2, 3 and 0, 1, 4 that is 0, 1,
            // so node 1 is the lowest common one. Chains from different trees share nothing and
            // leave the list empty.
            size_t k = 0;
            while (k < common.size() && k < c.size() && common[k] == c[k]) ++k;
            common.resize(k);
        }
    }
    int lca = common.empty() ? -1 : common.back();
    // In that example the base is node 1 if it is no joint. If it is a joint it must become a bone
    // itself, so the base moves up to its parent, node 0, or to -1 when it has none.
    _base = lca >= 0 && joint[static_cast<size_t>(lca)] ? _parent[static_cast<size_t>(lca)] : lca;

    // Bones: every joint and every node between a joint and the base.
    std::vector<bool> is_bone(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (!joint[i]) continue;
        for (int p = static_cast<int>(i); p >= 0 && p != _base; p = _parent[static_cast<size_t>(p)]) {
            // A marked node was reached by an earlier climb that went on to the base, so
            // everything above it is marked already.
            if (is_bone[static_cast<size_t>(p)]) break;
            is_bone[static_cast<size_t>(p)] = true;
        }
    }
    // Parents before children: walk down from each bone whose parent is no bone.
    NameSet used;
    std::vector<int> stack;
    // Pushed from the highest index down, so the lowest is popped first and the bones keep the
    // file's order.
    for (size_t i = n; i-- > 0;)
        if (is_bone[i] && (_parent[i] < 0 || !is_bone[static_cast<size_t>(_parent[i])]))
            stack.push_back(static_cast<int>(i));
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        Bone b;
        b.name = unique_name(used,
                             clean_name(_m.nodes[static_cast<size_t>(node)].name, strformat("Bone%d", node)));
        const int p = _parent[static_cast<size_t>(node)];
        // The parent was numbered before its children were pushed, so its index is known and
        // smaller than this one. For a top bone the parent is absent or no bone, and both give -1.
        b.parent = p >= 0 ? _bone_of_node[static_cast<size_t>(p)] : -1;
        const Trs& t = _trs[static_cast<size_t>(node)];
        b.rest_position = t.t;
        b.rest_rotation = t.r;
        b.rest_scale = t.s;
        _bone_of_node[static_cast<size_t>(node)] = static_cast<int>(_d->bones.size());
        _d->bones.push_back(std::move(b));
        const auto& ch = _m.nodes[static_cast<size_t>(node)].children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            if (is_bone[static_cast<size_t>(*it)]) stack.push_back(*it);
    }

    for (size_t si = 0; si < _m.skins.size(); ++si) {
        const tinygltf::Skin& src = _m.skins[si];
        SkinBinding sk;
        // Turns the skin's joint slots into skeleton bone numbers while keeping the slot order,
        // which the vertices' bone indices refer to.
        for (int j : src.joints) sk.bones.push_back(_bone_of_node[static_cast<size_t>(j)]);
        // Identity matrices stand in when the skin names no inverse binds.
        sk.inverse_binds.assign(src.joints.size(), glm::mat4(1.0f));
        if (src.inverseBindMatrices >= 0) {
            std::vector<float> f;
            int comps = 0;
            const std::string what = strformat("skin %zu", si);
            if (!read_floats(src.inverseBindMatrices, f, comps, what.c_str(), false)) return false;
            // Too few matrices is a fault; extra ones at the end are ignored.
            if (comps != 16 || f.size() / 16 < src.joints.size())
                return fail(strformat("skin %zu: inverse bind matrices do not match its joints", si));
            for (size_t j = 0; j < src.joints.size(); ++j) {
                glm::mat4 m;
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) m[c][r] = f[j * 16 + static_cast<size_t>(c * 4 + r)];
                for (int c = 0; c < 4; ++c)
                    if (!finite4(m[c]))
                        return fail(strformat("skin %zu: an inverse bind matrix is not finite", si));
                sk.inverse_binds[j] = m;
            }
        }
        _d->skins.push_back(std::move(sk));
    }
    return true;
}

// Flattens the chosen scene into ModelData::layout, parents before children. Bones get no node of
// their own: one skeleton node stands for them, things hung on a bone go under an attachment node,
// and skinned meshes go directly under the skeleton. Needs the roots, bones, base and joint limits
// from the earlier stages.
bool Parser::build_layout() {
    const size_t n = _m.nodes.size();
    _layout_of_node.assign(n, -1);
    std::map<int, NameSet> used;  // sibling names per layout parent
    std::vector<ModelLayoutNode>& layout = _d->layout;
    // The one way into the layout: makes the name unique among the siblings of that parent,
    // appends the node and returns its index.
    auto add = [&](ModelLayoutNode node) {
        node.name = unique_name(used[node.parent], node.name);
        layout.push_back(std::move(node));
        return static_cast<int>(layout.size()) - 1;
    };
    // The animation player joins the root after the file's nodes; its name stays free.
    if (!_m.animations.empty()) used[-1].used.insert("AnimationPlayer");
    const bool has_bones = !_d->bones.empty();
    int skeleton = -1;
    auto add_skeleton = [&](int parent) {
        ModelLayoutNode s;
        s.kind = ModelLayoutNode::Kind::SKELETON;
        s.name = "Skeleton";
        s.parent = parent;
        skeleton = add(std::move(s));
        _skeleton_path = _d->layout_path(skeleton);
    };
    // With no base node the skeleton belongs at the root and is added before the file's nodes, so
    // it gets the name "Skeleton" ahead of any root node that wants it. Otherwise it waits until
    // the base node has been added.
    if (has_bones && _base < 0) add_skeleton(-1);

    std::vector<int> attachment_of_bone(_d->bones.size(), -1);
    // Makes the attachment for a bone on first use and returns the same one afterwards, so a mesh
    // on the bone and the bone's non-bone children share it.
    auto attachment = [&](int bone) {
        if (skeleton < 0) add_skeleton(-1);
        int& a = attachment_of_bone[static_cast<size_t>(bone)];
        if (a < 0) {
            ModelLayoutNode at;
            at.kind = ModelLayoutNode::Kind::ATTACHMENT;
            at.name = _d->bones[static_cast<size_t>(bone)].name;
            at.parent = skeleton;
            at.bone = bone;
            a = add(std::move(at));
        }
        return a;
    };
    auto valid_skin = [&](const tinygltf::Node& nd) {
        return nd.mesh >= 0 && nd.skin >= 0 && static_cast<size_t>(nd.skin) < _m.skins.size();
    };

    struct Item {
        int node;
        int parent;  // layout index
    };
    std::vector<Item> stack;
    // Skinned nodes met before the skeleton exists. They need its index as their parent, so they
    // and their children wait until the first walk is over.
    std::vector<int> deferred_skinned;
    std::vector<bool> seen(n, false);
    auto push_children = [&](int node, int parent) {
        // Pushed in reverse because the stack pops the last one first; children come out in file
        // order.
        const auto& ch = _m.nodes[static_cast<size_t>(node)].children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back({*it, parent});
    };
    auto emit_skinned = [&](int node) {
        const tinygltf::Node& nd = _m.nodes[static_cast<size_t>(node)];
        ModelLayoutNode l;
        l.kind = ModelLayoutNode::Kind::SKINNED_MESH;
        l.name = clean_name(nd.name, strformat("Node%d", node));
        // The parent is the skeleton, not the node's place in the file, and the node's own
        // transform is not copied, since a skinned mesh is placed by its joints.
        l.parent = skeleton;
        l.file_node = node;
        l.mesh = nd.mesh;
        l.skin = nd.skin;
        const int at = add(std::move(l));
        _layout_of_node[static_cast<size_t>(node)] = at;
        push_children(node, at);
    };
    // Empties the stack, depth first. An explicit stack is used, so deep files do not deepen the
    // call stack. Called once for the roots and again after each deferred skinned node.
    auto drain = [&]() -> bool {
        while (!stack.empty()) {
            const Item it = stack.back();
            stack.pop_back();
            const auto ni = static_cast<size_t>(it.node);
            // Deferred nodes are marked on their first visit as well, and emit_skinned does not
            // come back through this check.
            if (seen[ni]) return fail("a node is reached twice");
            seen[ni] = true;
            const tinygltf::Node& nd = _m.nodes[ni];
            if (nd.mesh >= 0 && static_cast<size_t>(nd.mesh) >= _m.meshes.size())
                return fail(strformat("node %d names a missing mesh", it.node));
            if (nd.skin >= 0 && static_cast<size_t>(nd.skin) >= _m.skins.size())
                return fail(strformat("node %d names a missing skin", it.node));
            const int bone = _bone_of_node[ni];
            if (bone >= 0) {
                // Bones are no nodes of their own: what hangs from them follows an attachment.
                if (nd.mesh >= 0) {
                    ModelLayoutNode l;
                    l.name = clean_name(nd.name, strformat("Node%d", it.node));
                    // No transform is set: the mesh sits exactly at the bone, which the attachment
                    // follows.
                    l.parent = attachment(bone);
                    l.file_node = it.node;
                    l.mesh = nd.mesh;
                    add(std::move(l));
                }
                const auto& ch = nd.children;
                for (auto c = ch.rbegin(); c != ch.rend(); ++c)
                    stack.push_back(
                        {*c, _bone_of_node[static_cast<size_t>(*c)] >= 0 ? -1 : attachment(bone)});
                continue;
            }
            if (valid_skin(nd)) {
                if (skeleton >= 0)
                    emit_skinned(it.node);
                else
                    deferred_skinned.push_back(it.node);
                continue;
            }
            ModelLayoutNode l;
            l.name = clean_name(nd.name, strformat("Node%d", it.node));
            l.parent = it.parent;
            l.file_node = it.node;
            l.mesh = nd.mesh;
            const Trs& t = _trs[ni];
            l.transform = Transform3D::from_mat4(compose_trs(t.t, t.r, t.s));
            const int at = add(std::move(l));
            _layout_of_node[ni] = at;
            // The skeleton goes in right after its base node and before the children are visited,
            // so the bones and skinned meshes below find it.
            if (has_bones && it.node == _base && skeleton < 0) add_skeleton(at);
            push_children(it.node, at);
        }
        return true;
    };
    for (auto it = _roots.rbegin(); it != _roots.rend(); ++it) stack.push_back({*it, -1});
    if (!drain()) return false;
    if (!deferred_skinned.empty()) {
        if (skeleton < 0) add_skeleton(-1);
        for (int node : deferred_skinned) {
            emit_skinned(node);
            if (!drain()) return false;
        }
    }
    // A skinned vertex must name a joint slot its skin has.
    for (const ModelLayoutNode& l : layout) {
        if (l.kind != ModelLayoutNode::Kind::SKINNED_MESH) continue;
        // The limit is the highest slot plus one, so slot 7 needs a skin of at least 8 joints.
        // Checked per node because the same mesh may be paired with different skins.
        const size_t slots = _m.skins[static_cast<size_t>(l.skin)].joints.size();
        if (static_cast<size_t>(_joint_limit[static_cast<size_t>(l.mesh)]) > slots)
            return fail(strformat("node %d: a vertex names a joint its skin lacks", l.file_node));
    }
    return true;
}

// Builds one clip per file animation. It runs last because a track's target is a path, which needs
// the layout, the bone names and _skeleton_path. Broken references and mismatched counts end the
// load, while unplayable or unreachable tracks are left out.
bool Parser::parse_animations() {
    NameSet used;
    for (size_t ai = 0; ai < _m.animations.size(); ++ai) {
        const tinygltf::Animation& src = _m.animations[ai];
        auto clip = std::make_shared<AnimationClip>();
        clip->name = unique_name(used, src.name.empty() ? strformat("Animation%zu", ai) : src.name);
        // The format has no loop flag of its own, so a boolean "loop" in the animation's extras is
        // read; anything but true leaves the clip's default mode.
        if (src.extras.IsObject() && src.extras.Has("loop") && src.extras.Get("loop").IsBool() &&
            src.extras.Get("loop").Get<bool>())
            clip->loop_mode = LoopMode::LOOP;
        for (size_t ci = 0; ci < src.channels.size(); ++ci) {
            const tinygltf::AnimationChannel& ch = src.channels[ci];
            const std::string what = strformat("animation \"%s\" channel %zu", clip->name.c_str(), ci);
            if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= src.samplers.size())
                return fail(what + ": missing sampler");
            if (ch.target_node < 0) continue;  // aimed through an extension we do not read
            if (static_cast<size_t>(ch.target_node) >= _m.nodes.size())
                return fail(what + ": missing target node");
            AnimationTrack track;
            if (ch.target_path == "translation") {
                track.property = TrackProperty::TRANSLATION;
            } else if (ch.target_path == "rotation") {
                track.property = TrackProperty::ROTATION;
            } else if (ch.target_path == "scale") {
                track.property = TrackProperty::SCALE;
            } else {
                warn_once(strformat("\"%s\" tracks are not played", ch.target_path.c_str()));
                continue;
            }
            const tinygltf::AnimationSampler& smp = src.samplers[static_cast<size_t>(ch.sampler)];
            bool cubic = false;
            if (smp.interpolation == "STEP") {
                track.interpolation = TrackInterpolation::STEP;
            } else if (smp.interpolation == "CUBICSPLINE") {
                cubic = true;
            } else if (smp.interpolation != "LINEAR") {
                warn_once(strformat("interpolation \"%s\" plays as linear", smp.interpolation.c_str()));
            }
            int comps = 0;
            // No forced normalization here: integer keys are scaled when their accessor says so,
            // which is how compact rotations are stored.
            if (!read_floats(smp.input, track.times, comps, what.c_str(), false)) return false;
            if (comps != 1) return fail(what + ": key times are not scalars");
            std::vector<float> out;
            if (!read_floats(smp.output, out, comps, what.c_str(), false)) return false;
            const int want = track.property == TrackProperty::ROTATION ? 4 : 3;
            if (comps != want) return fail(what + ": key values have the wrong type");
            const size_t keys = track.times.size();
            // A cubic sampler stores three values per key, so 5 key times must come with 15
            // values.
            const size_t per_key = cubic ? 3 : 1;
            if (out.size() / static_cast<size_t>(comps) != keys * per_key)
                return fail(what + ": key times and values differ in count");
            if (keys == 0) continue;
            track.values.resize(keys);
            for (size_t k = 0; k < keys; ++k) {
                // A cubic key is (in-tangent, value, out-tangent): the value is the middle.
                const size_t at = (k * per_key + (cubic ? 1 : 0)) * static_cast<size_t>(comps);
                // For a cubic vec3 track, key 1 starts its value at (1 * 3 + 1) * 3 = 12; floats 9
                // to 11 and 15 to 17 are its tangents and are not kept. Translations and scales
                // leave w at 0.
                glm::vec4 v(out[at], out[at + 1], out[at + 2], want == 4 ? out[at + 3] : 0.0f);
                track.values[k] = v;
            }
            bool ok = true;
            // Times may repeat but not go back. The scan stops at the first bad key.
            for (size_t k = 0; k < keys && ok; ++k)
                ok = std::isfinite(track.times[k]) && finite4(track.values[k]) &&
                     (k == 0 || track.times[k] >= track.times[k - 1]);
            if (!ok) {
                warn_once(what + ": keys out of order or not finite; track dropped");
                continue;
            }
            const auto node = static_cast<size_t>(ch.target_node);
            track.target_node = ch.target_node;
            // Bones are tested first, since they have no entry in _layout_of_node. A bone's target
            // looks like "Body/Skeleton:Hip", and a plain node's is just its layout path.
            if (_bone_of_node[node] >= 0) {
                track.bone = _d->bones[static_cast<size_t>(_bone_of_node[node])].name;
                track.target = _skeleton_path + ":" + track.bone;
            } else if (_layout_of_node[node] >= 0 &&
                       _d->layout[static_cast<size_t>(_layout_of_node[node])].kind ==
                           ModelLayoutNode::Kind::NODE) {
                track.target = _d->layout_path(_layout_of_node[node]);
            } else {
                continue;  // a skinned mesh's own transform does not count; or not in the scene
            }
            clip->tracks.push_back(std::move(track));
        }
        // Called after the last track is in, so that the length takes them all into account.
        clip->update_length();
        _d->clips.push_back(std::move(clip));
    }
    return true;
}

// Runs the stages and stops at the first that fails. The order matters: skins climb the parents,
// the layout needs bones and joint limits, and animations need the layout. On failure the
// half-filled data is not handed out and error() tells why.
std::shared_ptr<ModelData> Parser::run() {
    _d = std::make_shared<ModelData>();
    _d->source = _label;
    if (!parse_hierarchy() || !parse_materials() || !parse_meshes() || !parse_skins() || !build_layout() ||
        !parse_animations())
        return nullptr;
    return _d;
}

// External files are never read: a model comes whole from its own bytes.
bool no_file_exists(const std::string&, void*) {
    return false;
}
std::string same_path(const std::string& path, void*) {
    return path;
}
bool no_file_read(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
    // The text goes into tinygltf's error string, from where parse_glb can log it as the reason.
    if (err) *err += "external files are not read\n";
    return false;
}
bool no_file_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// What is left of one model's image budget while its images decode.
struct ImageBudget {
    // total is kept just for the log message; left is what decode_image checks and lowers.
    const std::string* label;
    size_t total;
    size_t left;
};

// Images decode through our own image reader; one that does not decode, or that would take
// more than is left of the model's budget, costs its texture.
bool decode_image(tinygltf::Image* image, const int, std::string*, std::string* warn, int, int,
                  const unsigned char* bytes, int size, void* user_data) {
    // The pointer given to SetImageLoader. The same budget serves each image of the load, so what
    // one uses is gone for the next.
    auto* budget = static_cast<ImageBudget*>(user_data);
    std::optional<engine::Image> img;
    if (bytes && size > 0) {
        const std::string_view data(reinterpret_cast<const char*>(bytes), size_t(size));
        // The size stated in the image's header is tested before decoding, so an oversized image
        // costs no memory: 4096 x 4096 needs 64 MiB. If no size can be read, decode still receives
        // the remaining budget.
        const auto declared = engine::Image::declared_size(data);
        const size_t need = declared ? size_t(declared->first) * size_t(declared->second) * 4 : 0;
        if (declared && need > budget->left) {
            log::warn(
                strformat("model \"%s\": an image of %dx%d would take %zu KiB decoded, more than the %zu "
                          "KiB left of the %zu KiB its images may take; not decoded",
                          budget->label->c_str(), declared->first, declared->second, need / 1024,
                          budget->left / 1024, budget->total / 1024));
        } else {
            img = engine::Image::decode(data, budget->left);
        }
    }
    if (!img) {
        if (warn) *warn += "an image did not decode\n";
        image->width = image->height = 0;
        image->image.clear();
        // True even though nothing was decoded, because false would make tinygltf refuse the whole
        // model. The zero size tells parse_materials that the image is unusable.
        return true;
    }
    // Must come before the pixels are moved out below, as their size is read here.
    budget->left -= img->data().size();
    image->width = img->width();
    image->height = img->height();
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(img->data());
    return true;
}

}  // namespace

// Climbs from the node to its root and joins the names from the top down with slashes: a
// "Skeleton" under the root "Body" gives "Body/Skeleton". An index outside the layout gives an
// empty path.
std::string ModelData::layout_path(int index) const {
    std::vector<const std::string*> names;
    for (int i = index; i >= 0 && static_cast<size_t>(i) < layout.size();
         i = layout[static_cast<size_t>(i)].parent)
        names.push_back(&layout[static_cast<size_t>(i)].name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += **it;
    }
    return path;
}

// Compares exact names and returns null when none matches. Clips from parse_animations have
// distinct names, so at most one of them can match.
std::shared_ptr<AnimationClip> ModelData::find_clip(std::string_view name) const {
    for (const auto& c : clips)
        if (c->name == name) return c;
    return nullptr;
}

// Does not throw for a file that fails to parse: the cause is logged once under the label and null
// is returned. max_image_bytes limits the decoded size of the model's images taken together.
std::shared_ptr<ModelData> parse_glb(std::string_view bytes, const std::string& label,
                                     size_t max_image_bytes) {
    std::string why;
    if (bytes.size() > MAX_FILE_BYTES) {
        why = "too large";
    } else if (check_glb_framing(bytes, why)) {
        // Both the library and the conversion run inside the try, so an exception such as a failed
        // allocation becomes a refused model instead of leaving this function.
        try {
            tinygltf::TinyGLTF gltf;
            // Buffers and images that name a file cannot be opened through these callbacks,
            // whatever path the model gives.
            gltf.SetFsCallbacks({&no_file_exists, &same_path, &no_file_read, &no_file_write, nullptr});
            ImageBudget image_budget{&label, max_image_bytes, max_image_bytes};
            gltf.SetImageLoader(&decode_image, &image_budget);
            tinygltf::Model model;
            std::string err, warn;
            const bool ok = gltf.LoadBinaryFromMemory(&model, &err, &warn,
                                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      static_cast<unsigned int>(bytes.size()), "");
            if (!ok) {
                why = err.empty() ? "it does not parse" : err;
            } else {
                Parser parser(model, label);
                // The parser refers to the local model, but the returned data does not, so it can
                // outlive this block.
                if (auto data = parser.run()) return data;
                why = parser.error();
            }
        } catch (const std::exception& e) {
            why = strformat("it does not parse (%s)", e.what());
        } catch (...) {
            why = "it does not parse";
        }
    }
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    // tinygltf may report several lines; joining them with semicolons keeps the log entry on one
    // line.
    std::replace(why.begin(), why.end(), '\n', ';');
    log::warn(strformat("model \"%s\" could not be loaded: %s", label.c_str(), why.c_str()));
    return nullptr;
}

}  // namespace engine
