// The view test harness itself: the scene digest sees what a build made (and only that), and
// the draw recorder logs and scripts a generator's draws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/math/rng.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/multimesh.h"
#include "engine/render/particles.h"
#include "engine/render/primitives.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "support/recording_rng.h"
#include "support/scene_digest.h"

namespace {

using engine::Color;
using engine::MapDrawKind;
using test_support::digest_scene;

// A small scene: a mesh with a shader material, an instanced mesh, a flickering light and a
// particle emitter. `edit` changes it before the digest.
struct Scene {
    // The root holds the whole scene. The raw pointers below only refer to nodes that
    // emplace_child puts under it, so they are good while this Scene lives.
    engine::Node3D root{"Root"};
    engine::MeshInstance3D* mesh = nullptr;
    engine::MultiMeshInstance3D* many = nullptr;
    engine::OmniLight3D* light = nullptr;
    engine::ParticleEmitter3D* dust = nullptr;
    // One material serves both the wall and the rocks; a case below breaks that sharing and
    // expects a different digest, though the parameters stay equal.
    engine::ShaderMaterialPtr stone;
    std::vector<test_support::FlickerEntry> flicker;

    // Builds the scene from scratch, so an edit to one Scene leaves the baseline of the others
    // alone. Changing a value here moves the base digest too, and the edits must still differ from
    // it.
    Scene() {
        stone = engine::ShaderMaterial::create("dungeon/stone");
        stone->set_shader_parameter("mode", 1);
        stone->set_shader_parameter("brick_light", Color{0.4f, 0.3f, 0.2f});
        mesh = root.emplace_child<engine::MeshInstance3D>("Wall", engine::primitives::box({1, 2, 3}), stone);
        mesh->set_position({1.0f, 0.0f, 2.0f});
        auto mm = engine::MultiMesh::create(engine::primitives::sphere(0.1f, 0.2f, 6, 3));
        mm->set_transforms({engine::Transform3D::from_translation({1, 0, 0}),
                            engine::Transform3D::from_translation({2, 0, 0})});
        many = root.emplace_child<engine::MultiMeshInstance3D>("Rocks", mm, stone);
        light = root.emplace_child<engine::OmniLight3D>("Torch");
        light->set_energy(2.5f);
        dust = root.emplace_child<engine::ParticleEmitter3D>("Dust", 16);
        // The entry repeats the light's energy of 2.5 and gives it a phase of 1.0; the phase case
        // below moves that to 1.5.
        flicker = {{light, 2.5, 1.0}};
    }
    // Digests again at each call, so it shows the scene as the last edit left it.
    std::string hex() const { return digest_scene(root, flicker).hex(); }
};

TEST(SceneDigest, SeesEveryPartOfABuildAndNothingElse) {
    engine::LogCapture quiet;  // the programs need not load for their materials to digest
    // The temporary Scene is gone after this line; only its digest string is kept for comparison.
    const std::string base = Scene().hex();
    EXPECT_EQ(Scene().hex(), base) << "two equal scenes digest alike";
    struct Case {
        const char* name;
        std::function<void(Scene&)> edit;
        bool changes;
    };
    const Case cases[] = {
        {"a node moved by more than the rounding",
         [](Scene& s) {
             // A shift of 0.0003 has to show while the 0.00001 of the next case must not, so the
             // two bracket the digest's rounding step.
             s.mesh->set_position({1.0003f, 0, 2});
         },
         true},
        {"a node moved within the rounding",
         [](Scene& s) {
             s.mesh->set_position({1.00001f, 0, 2});
         },
         false},
        {"a parent moved: world transforms",
         [](Scene& s) {
             // The mesh keeps its own local position here; just its place in the world rises by 1.
             s.root.set_position({0, 1, 0});
         },
         true},
        {"a shader parameter", [](Scene& s) { s.stone->set_shader_parameter("mode", 2); }, true},
        {"the per-frame focus is not part of the build",
         [](Scene& s) {
             // The material is the same one as in the case above, but this parameter has to be
             // left out of the digest.
             s.stone->set_shader_parameter("focus", engine::ParamVec3{1, 2, 3});
         },
         false},
        {"an equal material no longer shared",
         [](Scene& s) { s.many->set_material_override(s.stone->duplicate()); }, true},
        {"a standard material's setting",
         [](Scene& s) {
             auto m = engine::StandardMaterial::create();
             m->roughness = 0.5f;
             s.many->set_material_override(m);
         },
         true},
        {"a vertex of a mesh",
         [](Scene& s) {
             auto m = engine::primitives::box({1, 2, 3});
             // The new box has the same size as the scene's wall, so the 0.01 shift of one vertex
             // is the difference under test.
             m->edit_surface(0).positions[0].x += 0.01f;
             s.mesh->set_mesh(m);
         },
         true},
        {"a NaN vertex",
         [](Scene& s) {
             auto m = engine::primitives::box({1, 2, 3});
             // NaN is unequal even to itself and cannot be rounded like a number, so the digest
             // needs its own way to show it.
             m->edit_surface(0).positions[0].x = std::numeric_limits<float>::quiet_NaN();
             s.mesh->set_mesh(m);
         },
         true},
        {"the instance order",
         [](Scene& s) {
             // These are the same two transforms swapped, so a digest that merely gathered them as
             // a set would fail here.
             s.many->multimesh()->set_transforms({engine::Transform3D::from_translation({2, 0, 0}),
                                                  engine::Transform3D::from_translation({1, 0, 0})});
         },
         true},
        {"a light's energy", [](Scene& s) { s.light->set_energy(2.6f); }, true},
        {"a flicker phase", [](Scene& s) { s.flicker[0].phase = 1.5; }, true},
        {"a shadow switch", [](Scene& s) { s.many->set_cast_shadow(true); }, true},
        {"an emitter setting", [](Scene& s) { s.dust->set_lifetime(3.0f); }, true},
        {"the emitter's own particles",
         [](Scene& s) {
             // Fixes the global generator before the emitter runs for half a second; the simulated
             // particles must not reach the digest.
             engine::seed_global_rng(3);
             s.dust->advance(0.5);
         },
         false},
        {"a node renamed", [](Scene& s) { s.light->set_name("Lamp"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case keeps edits from piling up, so a mismatch belongs to the one
        // edit named in the trace.
        Scene s;
        c.edit(s);
        if (c.changes) {
            EXPECT_NE(s.hex(), base);
        } else {
            EXPECT_EQ(s.hex(), base);
        }
    }
    Scene nan;
    nan.mesh->set_position({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    EXPECT_NE(digest_scene(nan.root).text.find("nan"), std::string::npos);
    // A flicker record for a light outside the tree is itself a fault the digest shows.
    Scene stray;
    engine::OmniLight3D elsewhere;
    // The record keeps the bare address of the light, which therefore has to live until the digest
    // below has been taken.
    stray.flicker.push_back({&elsewhere, 1.0, 0.0});
    EXPECT_NE(stray.hex(), base);
}

TEST(DrawRecorder, LogsScriptsAndMatchesDraws) {
    engine::MapRng rng(5);
    // Same seed, so this twin shows what the watched generator would have drawn without a
    // recorder.
    engine::MapRng plain(5);
    {
        test_support::DrawRecorder rec(rng);
        // Draws are numbered from zero, so this sets the second draw and leaves the first alone.
        rec.force(1, 0.1);
        rec.script([](const engine::MapDraw& d, size_t) -> std::optional<double> {
            if (d.kind == MapDrawKind::INT) return d.hi;  // every integer draw at its top
            // An empty result leaves the draw as the generator made it.
            return std::nullopt;
        });
        EXPECT_EQ(rng.randf(), plain.randf());
        EXPECT_EQ(rng.randf(), 0.1);
        // A forced draw still uses up the generator's own number, so the twin has to take one as
        // well to stay in step.
        plain.randf();
        EXPECT_EQ(rng.randi_range(2, 6), 6);
        plain.randi_range(2, 6);
        EXPECT_EQ(rng.randf_range(1.0, 2.0), plain.randf_range(1.0, 2.0));
        ASSERT_EQ(rec.count(), 4u);
        EXPECT_TRUE(rec.matches(
            0,
            {MapDrawKind::UNIT, MapDrawKind::UNIT, {MapDrawKind::INT, 2, 6}, {MapDrawKind::REAL, 1.0, 2.0}}));
        // The logged draw had the bounds 2 and 6, so the same kind with an upper bound of 5 is no
        // match.
        EXPECT_FALSE(rec.matches(2, {{MapDrawKind::INT, 2, 5}}));
        EXPECT_FALSE(rec.matches(3, {MapDrawKind::REAL, MapDrawKind::UNIT})) << "past the end";
        // Without bounds the pattern goes by kind alone and finds the draw from 1.0 to 2.0 at
        // index 3.
        EXPECT_EQ(rec.find({MapDrawKind::REAL}), 3u);
        EXPECT_EQ(rec.find(MapDrawKind::BITS), std::nullopt);
        EXPECT_FALSE(rec.any_misuse());
        EXPECT_NE(rec.describe().find("#2 int [2, 6] -> 6"), std::string::npos) << rec.describe();
    }
    // Gone with the recorder: the generator runs on unwatched, in step with its twin.
    EXPECT_EQ(rng.hook(), nullptr);
    // Equal generators show that neither the forced nor the scripted draw upset the sequence.
    EXPECT_EQ(rng, plain);
}

}  // namespace
