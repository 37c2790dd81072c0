/*
 * Builds a small rigged character in memory and turns it into binary glTF bytes. The builder
 * appends raw arrays to one shared buffer and hands back indices, which the character function
 * wires into meshes, a skin and animations. Data flows from typed arrays through buffer views to
 * accessors, and nodes, primitives and samplers refer to these by index. Nodes must therefore be
 * added before anything names them, and their order fixes the numbers that tests see. The finished
 * model can be serialised as it is or altered first.
 */
#pragma once
// A tiny skinned character written as a binary glTF with the glTF library's writer, for the
// model and animation tests:
//
//   scene: Armature (node 0)          Lantern (node 4, plain node)
//            Hips (1, joint, at (0, 1, 0))
//              Spine (2, joint, at (0, 0.5, 0))
//                Sword (5, mesh "SwordMesh", hangs from the bone)
//            Body (3, mesh "BodyMesh" skinned by skin 0)
//
//   BodyMesh: surface 0 a quad (4 vertices) with material "Skin", weighted to Hips below and
//             Spine above; surface 1 a triangle with material "Shirt".
//   Clips: "Idle" (marked looping): Hips translation LINEAR (0,1,0) (0.5,1.2,0.3) (0,1,0) at
//          0, 1, 2 s; Spine rotation STEP identity then a quarter turn about y at 1 s.
//          "Attack": Lantern translation LINEAR (0,0,0) -> (1,0,0) over 0.5 s; Hips rotation
//          LINEAR identity -> a quarter turn about z over 0.5 s.
//          "Wave": Hips translation CUBICSPLINE, values (0,1,0) and (0,2,0) at 0 and 1 s, with
//          tangents that are not the values.
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace model_test {

// Pi / 2 in radians, the angle that the rotation keys of "Idle" and "Attack" turn to.
inline constexpr float QUARTER_TURN = 1.5707963267948966f;

// Collects glTF data in a public model that callers may also edit directly. The add methods return
// indices, which stay valid as the vectors grow, whereas a reference to an element may not.
class GlbBuilder {
public:
    tinygltf::Model model;

    GlbBuilder() {
        model.asset.version = "2.0";
        // The one buffer that add_view writes to as buffers[0]; it has to exist before any data is
        // added.
        model.buffers.emplace_back();
    }

    // Stores the floats tightly packed and returns the accessor's index. The element count is
    // floats divided by components, so 12 floats as VEC3 make 4 elements; the length should be a
    // multiple of the component count. glTF requires minimum and maximum for POSITION data and
    // animation key times, so those callers pass with_minmax.
    int add_floats(const std::vector<float>& data, int type, bool with_minmax = false) {
        const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
        const int view = add_view(data.data(), data.size() * sizeof(float));
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        a.count = data.size() / static_cast<size_t>(comps);
        if (with_minmax) {
            // Starting bounds far outside the test data, so the first element replaces both. The
            // quad's positions end with minimum (-0.5, 1, 0) and maximum (0.5, 1.5, 0).
            a.minValues.assign(static_cast<size_t>(comps), 1e30);
            a.maxValues.assign(static_cast<size_t>(comps), -1e30);
            for (size_t i = 0; i < data.size(); ++i) {
                // Values are interleaved, so the remainder picks the component: with VEC3, float 7
                // is the y of element 2.
                const size_t c = i % static_cast<size_t>(comps);
                a.minValues[c] = std::min(a.minValues[c], double(data[i]));
                a.maxValues[c] = std::max(a.maxValues[c], double(data[i]));
            }
        }
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }
    // Used for triangle indices, as SCALAR: six values are six elements and fill 12 bytes.
    int add_u16(const std::vector<uint16_t>& data, int type) {
        const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
        const int view = add_view(data.data(), data.size() * sizeof(uint16_t));
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        a.type = type;
        a.count = data.size() / static_cast<size_t>(comps);
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }
    // Used for joint numbers, as VEC4: 16 bytes are four vertices with four joint slots each.
    int add_u8(const std::vector<uint8_t>& data, int type) {
        const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
        const int view = add_view(data.data(), data.size());
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        a.type = type;
        a.count = data.size() / static_cast<size_t>(comps);
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }

    // An empty translation leaves the property unset, which glTF reads as the origin. The node has
    // no parent until the caller lists its index in another node's children.
    int add_node(const std::string& name, std::vector<double> translation = {}) {
        tinygltf::Node n;
        n.name = name;
        n.translation = std::move(translation);
        model.nodes.push_back(n);
        return static_cast<int>(model.nodes.size()) - 1;
    }

    // Gives the channel a sampler of its own, with key times as input and values as output.
    // Rotations are stored as VEC4 quaternions in x, y, z, w order and any other path as VEC3,
    // which suits translation and scale. CUBICSPLINE needs three output elements per key, the
    // other modes one.
    void add_channel(tinygltf::Animation& anim, int node, const std::string& path,
                     const std::string& interpolation, const std::vector<float>& times,
                     const std::vector<float>& values) {
        tinygltf::AnimationSampler s;
        s.input = add_floats(times, TINYGLTF_TYPE_SCALAR, true);
        s.output = add_floats(values, path == "rotation" ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3);
        s.interpolation = interpolation;
        anim.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        // A sampler index counts within its own animation, not across the model, so it is taken
        // right after the push.
        c.sampler = static_cast<int>(anim.samplers.size()) - 1;
        c.target_node = node;
        c.target_path = path;
        anim.channels.push_back(c);
    }

    std::string write() const {
        tinygltf::TinyGLTF gltf;
        std::ostringstream out;
        // The last two arguments turn pretty printing off and binary output on.
        gltf.WriteGltfSceneToStream(&model, out, false, true);
        return out.str();
    }

private:
    // Appends the bytes to the shared buffer and returns the index of a view over them. Padding
    // first brings the start to a multiple of 4, which float data needs: after a view of 6 bytes
    // the next one starts at 8. The padding belongs to no view.
    int add_view(const void* data, size_t bytes) {
        std::vector<unsigned char>& buf = model.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        // Read after the padding and before the insert, so it is where the new bytes begin.
        v.byteOffset = buf.size();
        v.byteLength = bytes;
        const auto* p = static_cast<const unsigned char*>(data);
        buf.insert(buf.end(), p, p + bytes);
        model.bufferViews.push_back(v);
        return static_cast<int>(model.bufferViews.size()) - 1;
    }
};

// sin/cos of an eighth turn: the quaternion of a quarter turn about one axis.
inline float half_sqrt2() {
    return std::sqrt(0.5f);
}

// Assembles the whole character and returns it unserialised, so a test can change parts before
// writing it.
inline tinygltf::Model character_model() {
    GlbBuilder b;
    // Creation order gives node numbers 0 to 5; Sword comes last though it hangs from Spine.
    const int armature = b.add_node("Armature");
    const int hips = b.add_node("Hips", {0, 1, 0});
    const int spine = b.add_node("Spine", {0, 0.5, 0});
    const int body = b.add_node("Body");
    const int lantern = b.add_node("Lantern", {2, 0, 0});
    const int sword = b.add_node("Sword", {0, 0.25, 0});
    // Children are linked by index once all nodes exist. Rest heights add up along the chain: Hips
    // at 1, Spine at 1.5, Sword at 1.75.
    b.model.nodes[armature].children = {hips, body};
    b.model.nodes[hips].children = {spine};
    b.model.nodes[spine].children = {sword};

    tinygltf::Material skin_mat;
    skin_mat.name = "Skin";
    skin_mat.pbrMetallicRoughness.baseColorFactor = {0.8, 0.6, 0.5, 1.0};
    tinygltf::Material shirt_mat;
    shirt_mat.name = "Shirt";
    b.model.materials = {skin_mat, shirt_mat};

    // The quad: two vertices on the hips (y = 1), two on the spine (y = 1.5), weighted fully.
    tinygltf::Primitive quad;
    quad.attributes["POSITION"] = b.add_floats(
        {-0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.5f, 0.0f, -0.5f, 1.5f, 0.0f}, TINYGLTF_TYPE_VEC3, true);
    quad.attributes["NORMAL"] = b.add_floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC3);
    quad.attributes["TEXCOORD_0"] = b.add_floats({0, 1, 1, 1, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC2);
    // These numbers index the skin's joint list, not the nodes: 0 is Hips and 1 is Spine. The
    // first two vertices follow Hips, the last two Spine.
    quad.attributes["JOINTS_0"] =
        b.add_u8({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    quad.attributes["WEIGHTS_0"] =
        b.add_floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    // Two triangles that share the diagonal between vertices 0 and 2.
    quad.indices = b.add_u16({0, 1, 2, 0, 2, 3}, TINYGLTF_TYPE_SCALAR);
    quad.material = 0;
    quad.mode = TINYGLTF_MODE_TRIANGLES;
    // No indices, normals or texture coordinates here, so a loader also meets a primitive drawn
    // straight from its three vertices.
    tinygltf::Primitive tri;
    tri.attributes["POSITION"] =
        b.add_floats({0, 1, 0.1f, 0.2f, 1, 0.1f, 0, 1.2f, 0.1f}, TINYGLTF_TYPE_VEC3, true);
    tri.attributes["JOINTS_0"] = b.add_u8({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    tri.attributes["WEIGHTS_0"] = b.add_floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    tri.material = 1;
    tri.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh body_mesh;
    body_mesh.name = "BodyMesh";
    body_mesh.primitives = {quad, tri};

    // Positions alone, with neither material nor skin data: the sword moves because its node hangs
    // from a bone, not through weights.
    tinygltf::Primitive blade;
    blade.attributes["POSITION"] = b.add_floats({0, 0, 0, 0.1f, 0, 0, 0, 0.6f, 0}, TINYGLTF_TYPE_VEC3, true);
    blade.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh sword_mesh;
    sword_mesh.name = "SwordMesh";
    sword_mesh.primitives = {blade};
    b.model.meshes = {body_mesh, sword_mesh};
    b.model.nodes[body].mesh = 0;
    // The skin is referred to by index before it is added below; the number has to match its place
    // in the skins list.
    b.model.nodes[body].skin = 0;
    b.model.nodes[sword].mesh = 1;

    tinygltf::Skin skin;
    skin.name = "Rig";
    // This order defines joint numbers 0 and 1, and the inverse bind matrices must follow it. They
    // are column-major, so the y translation is the fourteenth float of each matrix.
    skin.joints = {hips, spine};
    // Inverse of each joint's global rest: translations by -1 and -1.5 in y.
    skin.inverseBindMatrices = b.add_floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.0f, 0, 1,
                                             1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.5f, 0, 1},
                                            TINYGLTF_TYPE_MAT4);
    b.model.skins = {skin};

    const float h = half_sqrt2();
    tinygltf::Animation idle;
    idle.name = "Idle";
    tinygltf::Value::Object extras;
    // The looping mark is an extras entry, since glTF has no loop property for animations. The
    // other two clips carry none.
    extras["loop"] = tinygltf::Value(true);
    idle.extras = tinygltf::Value(extras);
    // Halfway to the second key, at 0.5 s, linear blending gives (0.25, 1.1, 0.15).
    b.add_channel(idle, hips, "translation", "LINEAR", {0, 1, 2}, {0, 1, 0, 0.5f, 1.2f, 0.3f, 0, 1, 0});
    // STEP holds the identity until 1 s and then jumps, so at 0.9 s nothing has turned yet.
    b.add_channel(idle, spine, "rotation", "STEP", {0, 1}, {0, 0, 0, 1, 0, h, 0, h});
    tinygltf::Animation attack;
    attack.name = "Attack";
    // Lantern rests at (2, 0, 0) but the clip starts at the origin. Animated translation replaces
    // the rest value, so at 0.25 s it is (0.5, 0, 0), not (2.5, 0, 0).
    b.add_channel(attack, lantern, "translation", "LINEAR", {0, 0.5f}, {0, 0, 0, 1, 0, 0});
    b.add_channel(attack, hips, "rotation", "LINEAR", {0, 0.5f}, {0, 0, 0, 1, 0, 0, h, h});
    tinygltf::Animation wave;
    wave.name = "Wave";
    // Each key is in-tangent, value, out-tangent, so two keys take 18 floats. A reader that took
    // the first triple as the value would get (9, 9, 9) instead of (0, 1, 0).
    b.add_channel(wave, hips, "translation", "CUBICSPLINE", {0, 1},
                  {9, 9, 9, 0, 1, 0, 7, 7, 7, /* key 1 */ 5, 5, 5, 0, 2, 0, 3, 3, 3});
    b.model.animations = {idle, attack, wave};

    tinygltf::Scene scene;
    // Roots only; the other nodes are reached through their parents' children.
    scene.nodes = {armature, lantern};
    b.model.scenes = {scene};
    b.model.defaultScene = 0;
    return b.model;
}

// Takes any model, so a test can alter the result of character_model() and serialise that.
inline std::string write_glb(const tinygltf::Model& model) {
    tinygltf::TinyGLTF gltf;
    std::ostringstream out;
    gltf.WriteGltfSceneToStream(&model, out, false, true);
    return out.str();
}

inline std::string character_glb() {
    return write_glb(character_model());
}

}  // namespace model_test
