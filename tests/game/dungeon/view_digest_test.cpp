// The views' golden digests: each saved reply built by its map's own view and palette
// gives the digest kept here, twice over from separately decoded maps, and no number in what it
// built is NaN or infinite. The same test runs in the release build (the view_digest_tests
// target, label "digest"), so an optimisation that changes a single rounded number shows.
//
// After a deliberate change of a view, rerun with HOLLOWQUINCE_DIGEST_DIR set to a folder: each
// failing case writes its digest text there to compare, and the failure prints the new hash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/gfx/shader_program.h"
#include "engine/io/resources.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/multimesh.h"
#include "game/dungeon/dungeon_view.h"
#include "game/maps/maps.h"
#include "support/scene_digest.h"
#include "support/view_fixtures.h"

namespace {

struct Golden {
    const char* fixture;
    const char* digest;
};

// One per saved reply, built by the map's own view ("dungeon" and "cube_open" by the dungeon
// view, "prison" by the prison's, "temple" by the temple's).
const Golden GOLDENS[] = {
    {"dungeon_32", "830ab871c716d019"},   {"dungeon_64", "bc134df7779817c2"},
    {"cube_open_32", "52891215b11bb662"}, {"cube_open_64", "9d3d845830e4adbd"},
    {"prison_32", "1d3e5fa2b9f01b24"},    {"prison_64", "89c36f2a13e0ada2"},
    {"temple_32", "0e4fab382d96a5ac"},    {"temple_64", "99ec4db7154e4fac"},
};

// The beaches' saved replies, built by the beach view.
const Golden BEACH_GOLDENS[] = {
    {"beach_32", "085772452658ce79"},
    {"beach_64", "de68a41a4b1c40f2"},
    {"beach_128", "e2f4671788fe2063"},
    {"starter_beach", "b124c78c5eba9a61"},
};

struct BuiltView {
    game::DungeonMap map;
    std::unique_ptr<game::MapView> view;
};

std::unique_ptr<BuiltView> build(const test_support::ViewFixture& f) {
    auto out = std::make_unique<BuiltView>();
    EXPECT_TRUE(out->map.load_built(test_support::load_view_fixture(f)));
    const std::unique_ptr<game::MapDef> def = game::Maps::by_id(f.map_id);
    out->view = def->make_view();
    out->view->view_axis = glm::normalize(glm::vec3(10.0f, 12.0f, 10.0f));
    out->view->build(out->map, def->palette);
    return out;
}

test_support::SceneDigest digest(const game::MapView& view) {
    std::vector<test_support::FlickerEntry> flicker;
    if (const auto* stone = dynamic_cast<const game::DungeonView*>(&view)) {
        for (const auto& t : stone->torches()) flicker.push_back({t.light, t.energy, t.phase});
    }
    return test_support::digest_scene(view, flicker);
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every vertex position and normal, every transform: finite, normals of unit length.
void expect_finite(const engine::Node& n, const std::string& path) {
    if (const auto* n3 = dynamic_cast<const engine::Node3D*>(&n)) {
        const auto& t = n3->global_transform();
        ASSERT_TRUE(finite(t.origin) && finite(t.basis[0]) && finite(t.basis[1]) && finite(t.basis[2]))
            << path;
    }
    engine::MeshPtr mesh;
    if (const auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&n)) mesh = mi->mesh();
    if (const auto* mm = dynamic_cast<const engine::MultiMeshInstance3D*>(&n)) {
        if (mm->multimesh()) {
            mesh = mm->multimesh()->mesh();
            for (const auto& t : mm->multimesh()->transforms()) {
                ASSERT_TRUE(finite(t.origin) && finite(t.basis[0]) && finite(t.basis[1]) &&
                            finite(t.basis[2]))
                    << path;
                ASSERT_GT(std::abs(t.determinant()), 1e-9f) << path << ": a flattened instance";
            }
        }
    }
    if (mesh) {
        for (const auto& s : mesh->surfaces()) {
            for (const auto& p : s.positions) ASSERT_TRUE(finite(p)) << path;
            for (const auto& v : s.normals) {
                ASSERT_TRUE(finite(v)) << path;
                ASSERT_NEAR(glm::length(v), 1.0f, 1e-3f) << path;
            }
        }
    }
    for (size_t i = 0; i < n.child_count(); ++i) expect_finite(*n.child(i), path + "/" + n.child(i)->name());
}

class ViewDigests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
        engine::ShaderProgram::clear_cache();
    }
    void TearDown() override {
        engine::ShaderProgram::clear_cache();
        engine::resources::shutdown();
    }
};

void expect_goldens(const test_support::ViewFixture* fixtures, const Golden* goldens, size_t count) {
    const char* dir = std::getenv("HOLLOWQUINCE_DIGEST_DIR");
    for (size_t i = 0; i < count; ++i) {
        const test_support::ViewFixture& f = fixtures[i];
        SCOPED_TRACE(f.name());
        ASSERT_EQ(goldens[i].fixture, f.name());
        engine::LogCapture log;
        const auto first = build(f);
        const auto second = build(f);
        const test_support::SceneDigest a = digest(*first->view);
        const test_support::SceneDigest b = digest(*second->view);
        // Two clients given the same reply build the same scene.
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.hex(), goldens[i].digest) << "new digest of " << f.name() << ": " << a.hex();
        if (a.hex() != goldens[i].digest && dir && *dir) {
            std::ofstream(std::string(dir) + "/" + f.name() + ".digest.txt") << a.text;
        }
        // Nothing of the build went wrong on the way.
        for (const auto& l : log.lines()) EXPECT_NE(l.level, engine::LogLevel::ERROR) << l.text;
        for (const auto& l : log.lines()) EXPECT_FALSE(l.text.starts_with("stone view:")) << l.text;
        EXPECT_EQ(a.text.find("nan"), std::string::npos);
        expect_finite(*first->view, f.name());
    }
}

TEST_F(ViewDigests, EachSavedReplyGivesItsGoldenDigest) {
    ASSERT_EQ(std::size(GOLDENS), test_support::VIEW_FIXTURES.size());
    expect_goldens(test_support::VIEW_FIXTURES.data(), GOLDENS, std::size(GOLDENS));
}

TEST_F(ViewDigests, EachSavedBeachGivesItsGoldenDigest) {
    ASSERT_EQ(std::size(BEACH_GOLDENS), test_support::BEACH_FIXTURES.size());
    expect_goldens(test_support::BEACH_FIXTURES.data(), BEACH_GOLDENS, std::size(BEACH_GOLDENS));
}

}  // namespace
