// Character models: parsing a .glb (once per file, possibly on a loading thread), making an
// instance (once per spawned enemy or town body), and the per-frame clock with its pose and
// joint matrices (every animated body, every frame). The file is generated here at the size
// of a typical character: a 64-bone chain, 8k skinned vertices, three clips of 2 s at 30 keys
// per second on every bone.
#include <benchmark/benchmark.h>
#include <tiny_gltf.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/model.h"

namespace {

// Builds one skinned, animated character as binary glTF in memory and times three uses of it:
// parsing the bytes, making an instance, and stepping an animation. A small writer appends every
// array to a single buffer and hands back accessor indices, which the mesh, skin and clips then
// refer to. The finished bytes are made on first use and kept for the rest of the process, so the
// benchmarks share one input. Node order matters throughout: bones take nodes 0 to 63 and the body
// comes after them.
constexpr int BONES = 64;
constexpr int VERTICES = 8192;
constexpr int KEYS = 60;

class Writer {
public:
    tinygltf::Model m;
    // Buffer 0 has to exist before the first accessor is written, because every buffer view points
    // at it.
    Writer() {
        m.asset.version = "2.0";
        m.buffers.emplace_back();
    }
    // Appends the raw bytes of data to buffer 0, describes them with a new view and accessor, and
    // returns the accessor's index. The count is in whole elements, not in entries of data: 8192
    // positions are 24576 floats, yet the count is 8192.
    template <class T>
    int accessor(const std::vector<T>& data, int component, int type, size_t count) {
        // glTF wants data aligned to its component size. Padding to four bytes before the offset
        // is taken covers the floats, 32-bit indices and 16-bit joints alike.
        auto& buf = m.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = buf.size();
        v.byteLength = data.size() * sizeof(T);
        const auto* p = reinterpret_cast<const unsigned char*>(data.data());
        buf.insert(buf.end(), p, p + v.byteLength);
        m.bufferViews.push_back(v);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
        a.componentType = component;
        a.type = type;
        a.count = count;
        m.accessors.push_back(a);
        return static_cast<int>(m.accessors.size()) - 1;
    }
};

std::string character_file() {
    Writer w;
    tinygltf::Skin skin;
    std::vector<float> ibm;
    for (int b = 0; b < BONES; ++b) {
        tinygltf::Node n;
        n.name = "Bone" + std::to_string(b);
        // Each bone sits 0.03 above its parent, so bone b rests at a height of 0.03 * b, and the
        // last one has no child.
        n.translation = {0.0, b == 0 ? 0.0 : 0.03, 0.0};
        if (b + 1 < BONES) n.children = {b + 1};
        w.m.nodes.push_back(n);
        skin.joints.push_back(b);
        const float y = -0.03f * static_cast<float>(b);
        // Entries 0, 5, 10 and 15 form the diagonal of an identity matrix. The matrices are
        // column-major, so the third entry from the end, index 13, is the y translation. It undoes
        // the bone's rest height: bone 10 gets -0.3.
        for (int k = 0; k < 16; ++k) ibm.push_back(k % 5 == 0 ? 1.0f : 0.0f);
        ibm[ibm.size() - 3] = y;
    }
    std::vector<float> pos, nrm;
    std::vector<uint16_t> joints;
    std::vector<float> weights;
    std::vector<uint32_t> idx;
    const int rows = VERTICES / 32;
    // The body is a tube of 256 rings with 32 vertices each. No seam column is duplicated; the
    // indices wrap around instead.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 32; ++c) {
            const float a = static_cast<float>(c) / 32.0f * 6.2831853f;
            const float y = static_cast<float>(r) / static_cast<float>(rows) * 0.03f * BONES;
            pos.insert(pos.end(), {0.2f * std::cos(a), y, 0.2f * std::sin(a)});
            nrm.insert(nrm.end(), {std::cos(a), 0.0f, std::sin(a)});
            // A ring's height divided by the bone spacing is about r / 4, so roughly four rings
            // follow each bone. The clamps keep both joint numbers inside the skin: at the top, b
            // + 1 would be 64, so both influences name bone 63. The weights sum to 1 either way.
            const auto b = static_cast<uint16_t>(std::min(BONES - 1, static_cast<int>(y / 0.03f)));
            joints.insert(joints.end(), {b, static_cast<uint16_t>(std::min(BONES - 1, b + 1)), 0, 0});
            weights.insert(weights.end(), {0.7f, 0.3f, 0.0f, 0.0f});
            // The last ring has nothing above it to join. For column 31 the neighbour is column 0
            // of the same ring, which closes the tube.
            if (r + 1 < rows) {
                const auto i = static_cast<uint32_t>(r * 32 + c);
                const auto j = static_cast<uint32_t>(r * 32 + (c + 1) % 32);
                idx.insert(idx.end(), {i, j, i + 32, j, j + 32, i + 32});
            }
        }
    }
    tinygltf::Primitive p;
    p.attributes["POSITION"] =
        w.accessor(pos, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, pos.size() / 3);
    p.attributes["NORMAL"] =
        w.accessor(nrm, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, nrm.size() / 3);
    p.attributes["JOINTS_0"] =
        w.accessor(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, joints.size() / 4);
    p.attributes["WEIGHTS_0"] =
        w.accessor(weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, weights.size() / 4);
    p.indices = w.accessor(idx, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, idx.size());
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh mesh;
    mesh.name = "Body";
    mesh.primitives = {p};
    w.m.meshes = {mesh};
    skin.inverseBindMatrices = w.accessor(ibm, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, BONES);
    w.m.skins = {skin};
    tinygltf::Node body;
    body.name = "Body";
    body.mesh = 0;
    body.skin = 0;
    // Pushed after the bones, so its node index equals BONES, which the scene's root list below
    // relies on.
    w.m.nodes.push_back(body);

    std::vector<float> times;
    for (int k = 0; k < KEYS; ++k) times.push_back(static_cast<float>(k) / 30.0f);
    const int time_acc = w.accessor(times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, times.size());
    // glTF requires minimum and maximum values on the accessor that holds key times. Here they run
    // from 0 to 59 / 30, about 1.97 seconds, and one time accessor serves all the samplers.
    w.m.accessors[static_cast<size_t>(time_acc)].minValues = {0.0};
    w.m.accessors[static_cast<size_t>(time_acc)].maxValues = {double(times.back())};
    for (const char* name : {"Idle", "Walk", "Attack"}) {
        tinygltf::Animation anim;
        anim.name = name;
        for (int b = 0; b < BONES; ++b) {
            std::vector<float> rot, tr;
            for (int k = 0; k < KEYS; ++k) {
                // The quaternion (sin a, 0, 0, cos a) has unit length and turns by 2a about x, so
                // at most 0.2 radians. Adding b to the key shifts the wave a little from bone to
                // bone.
                const float a = 0.1f * std::sin(static_cast<float>(k + b) * 0.2f);
                rot.insert(rot.end(), {std::sin(a), 0.0f, 0.0f, std::cos(a)});
                // An animated translation replaces the node's own, so the 0.03 offset is repeated
                // here; without it the chain would collapse onto its root.
                tr.insert(tr.end(),
                          {0.0f, b == 0 ? 0.0f : 0.03f, 0.01f * std::sin(static_cast<float>(k) * 0.1f)});
            }
            for (const char* path : {"rotation", "translation"}) {
                const bool is_rot = std::string(path) == "rotation";
                tinygltf::AnimationSampler s;
                s.input = time_acc;
                s.output = is_rot ? w.accessor(rot, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, KEYS)
                                  : w.accessor(tr, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, KEYS);
                anim.samplers.push_back(s);
                tinygltf::AnimationChannel c;
                // Channels name a sampler by its position within their own animation, so the index
                // is taken from this clip's list.
                c.sampler = static_cast<int>(anim.samplers.size()) - 1;
                c.target_node = b;
                c.target_path = path;
                anim.channels.push_back(c);
            }
        }
        w.m.animations.push_back(anim);
    }
    tinygltf::Scene scene;
    // The two roots are the first bone, which brings in the whole chain, and the body node.
    scene.nodes = {0, BONES};
    w.m.scenes = {scene};
    w.m.defaultScene = 0;
    tinygltf::TinyGLTF gltf;
    std::ostringstream out;
    // The last two arguments turn pretty printing off and binary output on, which gives a .glb
    // rather than JSON text.
    gltf.WriteGltfSceneToStream(&w.m, out, false, true);
    return out.str();
}

const std::string& file() {
    static const std::string bytes = character_file();
    return bytes;
}

void BM_ParseGlb(benchmark::State& state) {
    for (auto _ : state) {
        auto data = engine::Model::load_bytes(file(), "bench.glb");
        if (!data) state.SkipWithError("the generated file did not load");
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file().size()));
}
BENCHMARK(BM_ParseGlb)->Unit(benchmark::kMillisecond);

void BM_Instantiate(benchmark::State& state) {
    // Parsed once outside the loop, so that only the making of instances is timed.
    auto data = engine::Model::load_bytes(file(), "bench.glb");
    for (auto _ : state) {
        auto model = engine::Model::instantiate(data);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMicrosecond);

// One frame of one animated body: clock, pose, joint matrices and the rest-pose bounds query.
void BM_AnimateFrame(benchmark::State& state) {
    auto model = engine::Model::instantiate(engine::Model::load_bytes(file(), "bench.glb"));
    if (!model || !model->animation_player()) {
        state.SkipWithError("the generated file did not load");
        return;
    }
    engine::AnimationPlayer* player = model->animation_player();
    // The clip lasts about 118 steps of 1/60 second and a run can take many more, so it is set to
    // loop.
    player->set_loop_mode("Walk", engine::LoopMode::LOOP);
    player->play("Walk");
    for (auto _ : state) {
        player->advance(1.0 / 60.0);
        benchmark::DoNotOptimize(model->skeleton()->joint_matrices(0).data());
    }
}
BENCHMARK(BM_AnimateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
