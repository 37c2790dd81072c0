/*
 * Collects geometry, skins and clips into one in-memory glTF model. Raw bytes are appended to a
 * single buffer, each run of them gets a view, each view an accessor, and meshes, skins and
 * animations refer to accessors by index. The add methods return indices that later calls take, so
 * the order matters: a mesh comes before the node that shows it, a parent node before its
 * children, and joint nodes before the skin or clip that names them. The write method serialises a
 * copy, leaving the document as it was.
 */
#include "tools/assetgen/glb_writer.h"

#include <tiny_gltf.h>

#include <cstring>
#include <sstream>

namespace assetgen {

// Buffer 0 and scene 0 are created here, and the other methods index them without checking.
GlbDocument::GlbDocument() : _model(new tinygltf::Model()) {
    _model->asset.version = "2.0";
    _model->asset.generator = "assetgen";
    _model->buffers.emplace_back();
    _model->scenes.emplace_back();
    _model->defaultScene = 0;
}

// The header only forward-declares the model type, so the delete has to sit where the full type is
// known. Copying is disabled, which keeps this the sole owner.
GlbDocument::~GlbDocument() {
    delete _model;
}

int GlbDocument::_view(const void* data, size_t bytes, int target) {
    // Each view starts on a multiple of four because glTF wants accessor data aligned to its
    // component size, and floats and 32-bit indices take four bytes. With 10 bytes in the buffer,
    // two zeros are added and the view starts at 12.
    std::vector<unsigned char>& buf = _model->buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    // Read after the padding and before the insert; at any other moment it would not point at the
    // first byte of this data.
    v.byteOffset = buf.size();
    v.byteLength = bytes;
    v.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buf.insert(buf.end(), p, p + bytes);
    _model->bufferViews.push_back(v);
    return static_cast<int>(_model->bufferViews.size()) - 1;
}

// Here count is the number of floats, not of elements: 12 floats of type VEC3 give an accessor
// count of 4.
int GlbDocument::_floats(const float* data, size_t count, int type, bool with_minmax) {
    const size_t comps = static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type)));
    tinygltf::Accessor a;
    a.bufferView = _view(data, count * sizeof(float), 0);
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = type;
    a.count = count / comps;
    // Bounds are kept per component, with i % comps picking the component. They start from the
    // first element rather than zero, so data that is entirely negative or positive still gets
    // tight limits.
    if (with_minmax && count >= comps) {
        a.minValues.assign(comps, 0.0);
        a.maxValues.assign(comps, 0.0);
        for (size_t c = 0; c < comps; ++c) a.minValues[c] = a.maxValues[c] = data[c];
        for (size_t i = 0; i < count; ++i) {
            const size_t c = i % comps;
            a.minValues[c] = std::min(a.minValues[c], static_cast<double>(data[i]));
            a.maxValues[c] = std::max(a.maxValues[c], static_cast<double>(data[i]));
        }
    }
    _model->accessors.push_back(a);
    return static_cast<int>(_model->accessors.size()) - 1;
}

int GlbDocument::add_material(const GltfMaterial& m) {
    tinygltf::Material out;
    out.name = m.name;
    out.pbrMetallicRoughness.baseColorFactor = {m.color.r, m.color.g, m.color.b, m.color.a};
    out.pbrMetallicRoughness.metallicFactor = m.metallic;
    out.pbrMetallicRoughness.roughnessFactor = m.roughness;
    out.emissiveFactor = {m.emissive.r, m.emissive.g, m.emissive.b};
    out.doubleSided = m.double_sided;
    // Without this the mode stays at glTF's default, OPAQUE, which ignores alpha.
    if (m.color.a < 1.0f) out.alphaMode = "BLEND";
    _model->materials.push_back(out);
    return static_cast<int>(_model->materials.size()) - 1;
}

int GlbDocument::add_mesh(const std::string& name, const Shape& shape,
                          const std::vector<GltfMaterial>& materials, bool skinned) {
    tinygltf::Mesh mesh;
    mesh.name = name;
    for (const auto& [mat_name, g] : shape.parts) {
        // An empty part is skipped before the code below takes the address of element 0.
        if (g.empty()) continue;
        int mat = -1;
        // Looks through materials already in the document first, so two meshes that both name
        // "Wood" share one entry. If a name occurs twice, the later entry wins.
        for (size_t i = 0; i < _model->materials.size(); ++i)
            if (_model->materials[i].name == mat_name) mat = static_cast<int>(i);
        if (mat < 0) {
            // A name missing from both lists still gets a material: the defaults of GltfMaterial,
            // which are white, non-metallic and 0.8 rough, under that name.
            GltfMaterial fallback;
            fallback.name = mat_name;
            for (const GltfMaterial& m : materials)
                if (m.name == mat_name) fallback = m;
            mat = add_material(fallback);
        }
        tinygltf::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        p.material = mat;
        p.attributes["POSITION"] =
            _floats(&g.positions[0].x, g.positions.size() * 3, TINYGLTF_TYPE_VEC3, true);
        p.attributes["NORMAL"] = _floats(&g.normals[0].x, g.normals.size() * 3, TINYGLTF_TYPE_VEC3, false);
        p.attributes["TEXCOORD_0"] = _floats(&g.uvs[0].x, g.uvs.size() * 2, TINYGLTF_TYPE_VEC2, false);
        if (skinned) {
            // glTF stores four joints and four weights per vertex. Only the first slot is used,
            // with weight 1, so a vertex follows exactly one joint; vertex 3 writes slot 12 and
            // leaves 13 to 15 at zero.
            std::vector<uint8_t> joints(g.joints.size() * 4, 0);
            std::vector<float> weights(g.joints.size() * 4, 0.0f);
            for (size_t i = 0; i < g.joints.size(); ++i) {
                joints[i * 4] = g.joints[i];
                weights[i * 4] = 1.0f;
            }
            tinygltf::Accessor ja;
            ja.bufferView = _view(joints.data(), joints.size(), TINYGLTF_TARGET_ARRAY_BUFFER);
            ja.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
            ja.type = TINYGLTF_TYPE_VEC4;
            ja.count = g.joints.size();
            _model->accessors.push_back(ja);
            p.attributes["JOINTS_0"] = static_cast<int>(_model->accessors.size()) - 1;
            p.attributes["WEIGHTS_0"] = _floats(weights.data(), weights.size(), TINYGLTF_TYPE_VEC4, false);
        }
        // The file's fronts are counter-clockwise: every triangle is written reversed.
        std::vector<uint32_t> idx(g.indices.size());
        // Swapping the last two indices flips the winding while keeping the first vertex: 4, 5, 6
        // becomes 4, 6, 5. The normals are stored unchanged.
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
            idx[i] = g.indices[i];
            idx[i + 1] = g.indices[i + 2];
            idx[i + 2] = g.indices[i + 1];
        }
        tinygltf::Accessor ia;
        ia.bufferView =
            _view(idx.data(), idx.size() * sizeof(uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        ia.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        ia.type = TINYGLTF_TYPE_SCALAR;
        ia.count = idx.size();
        _model->accessors.push_back(ia);
        p.indices = static_cast<int>(_model->accessors.size()) - 1;
        mesh.primitives.push_back(p);
    }
    _model->meshes.push_back(mesh);
    return static_cast<int>(_model->meshes.size()) - 1;
}

int GlbDocument::add_node(const std::string& name, int parent, const glm::vec3& translation, int mesh,
                          int skin) {
    tinygltf::Node n;
    n.name = name;
    // A zero translation is left out, since glTF reads a missing one as zero.
    if (translation != glm::vec3(0.0f)) n.translation = {translation.x, translation.y, translation.z};
    n.mesh = mesh;
    n.skin = skin;
    _model->nodes.push_back(n);
    const int index = static_cast<int>(_model->nodes.size()) - 1;
    // The parent is looked up by index after the push, because growing the vector may move its
    // nodes. A parent index must therefore belong to a node that was already added.
    if (parent < 0)
        _model->scenes[0].nodes.push_back(index);
    else
        _model->nodes[static_cast<size_t>(parent)].children.push_back(index);
    return index;
}

int GlbDocument::add_skin(const std::string& name, const std::vector<int>& joints,
                          const std::vector<glm::mat4>& inverse_binds) {
    tinygltf::Skin s;
    s.name = name;
    s.joints = joints;
    std::vector<float> m;
    // glTF matrices are column-major, as glm's are, so columns form the outer loop. Each joint
    // takes 16 floats, in the same order as the joints list.
    for (const glm::mat4& ib : inverse_binds)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m.push_back(ib[c][r]);
    s.inverseBindMatrices = _floats(m.data(), m.size(), TINYGLTF_TYPE_MAT4, false);
    _model->skins.push_back(s);
    return static_cast<int>(_model->skins.size()) - 1;
}

void GlbDocument::add_clip(const GltfClip& clip) {
    tinygltf::Animation anim;
    anim.name = clip.name;
    // The flag is written only for looping clips; for the others its absence carries the meaning.
    if (clip.loop) {
        tinygltf::Value::Object extras;
        extras["loop"] = tinygltf::Value(true);
        anim.extras = tinygltf::Value(extras);
    }
    for (const GltfChannel& ch : clip.channels) {
        tinygltf::AnimationSampler s;
        // glTF requires min and max on key times, hence the true.
        s.input = _floats(ch.times.data(), ch.times.size(), TINYGLTF_TYPE_SCALAR, true);
        std::vector<float> values;
        if (ch.rotation) {
            // glTF orders quaternions x, y, z, w; naming the fields keeps that order whatever
            // glm's memory layout is.
            for (const glm::quat& q : ch.rotations) values.insert(values.end(), {q.x, q.y, q.z, q.w});
            s.output = _floats(values.data(), values.size(), TINYGLTF_TYPE_VEC4, false);
        } else {
            for (const glm::vec3& v : ch.translations) values.insert(values.end(), {v.x, v.y, v.z});
            s.output = _floats(values.data(), values.size(), TINYGLTF_TYPE_VEC3, false);
        }
        s.interpolation = "LINEAR";
        anim.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        // The sampler index counts within this animation, unlike the accessor indices, which count
        // across the document.
        c.sampler = static_cast<int>(anim.samplers.size()) - 1;
        c.target_node = ch.node;
        c.target_path = ch.rotation ? "rotation" : "translation";
        anim.channels.push_back(c);
    }
    _model->animations.push_back(anim);
}

// Returns an empty string when the library fails to write, so callers have to test for that.
std::string GlbDocument::write() const {
    tinygltf::TinyGLTF gltf;
    std::ostringstream out;
    tinygltf::Model copy = *_model;
    // Rounds the buffer up to a multiple of four: 10 bytes become 12, and 12 stay 12.
    copy.buffers[0].data.resize((copy.buffers[0].data.size() + 3) / 4 * 4, 0);
    if (!gltf.WriteGltfSceneToStream(&copy, out, false, true)) return {};
    return out.str();
}

}  // namespace assetgen
