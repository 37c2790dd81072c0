// 3D scene data on the CPU: global transforms of a deep tree, per-frame multimesh rewrites, and
// building and merging procedural meshes the way map views do.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/mesh_builder.h"
#include "engine/render/multimesh.h"
#include "engine/render/node3d.h"
#include "engine/render/primitives.h"

namespace {

// 200 chains of 6 nodes; every frame moves the roots and reads every leaf's global transform.
void BM_GlobalTransforms(benchmark::State& state) {
    engine::Node3D root("root");
    std::vector<engine::Node3D*> roots, leaves;
    for (int i = 0; i < 200; ++i) {
        engine::Node3D* n = root.emplace_child<engine::Node3D>("chain");
        roots.push_back(n);
        for (int d = 0; d < 5; ++d) {
            n = n->emplace_child<engine::Node3D>("link");
            n->set_position({0.0f, 0.5f, 0.1f});
            n->set_rotation({0.0f, 0.2f, 0.0f});
        }
        leaves.push_back(n);
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.016f;
        for (size_t i = 0; i < roots.size(); i += 4) roots[i]->set_position({t, 0.0f, 0.0f});
        float sum = 0.0f;
        for (engine::Node3D* leaf : leaves) sum += leaf->global_position().x;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GlobalTransforms);

// A swarm of 2000 instances rewritten every frame, with the bounds read back.
void BM_MultiMeshRewrite(benchmark::State& state) {
    engine::MultiMesh mm(engine::primitives::box({0.2f, 0.2f, 0.2f}));
    mm.set_instance_count(2000);
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.016f;
        for (size_t i = 0; i < mm.instance_count(); ++i) {
            mm.set_instance_transform(i, engine::Transform3D::from_components(
                                             {float(i % 50), t, float(i / 50)}, {0.0f, t + float(i), 0.0f}));
        }
        benchmark::DoNotOptimize(mm.aabb());
    }
}
BENCHMARK(BM_MultiMeshRewrite);

// One chunk's worth of merged props: 64 cylinders and boxes appended under transforms.
void BM_MergeChunk(benchmark::State& state) {
    const engine::MeshPtr column = engine::primitives::cylinder(0.3f, 0.35f, 2.4f, 12);
    const engine::MeshPtr block = engine::primitives::box({2.4f, 0.4f, 2.4f});
    for (auto _ : state) {
        engine::MeshBuilder b;
        for (int i = 0; i < 64; ++i) {
            const engine::Transform3D at = engine::Transform3D::from_components(
                {float(i % 8) * 2.4f, 0.0f, float(i / 8) * 2.4f}, {0, 0.3f * i, 0});
            b.append(*column, at);
            b.append(*block, at.translated({0.0f, 1.4f, 0.0f}));
        }
        benchmark::DoNotOptimize(b.commit());
    }
}
BENCHMARK(BM_MergeChunk);

void BM_SphereBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::primitives::sphere(0.14f, 0.28f, 64, 32));
}
BENCHMARK(BM_SphereBuild);

}  // namespace
