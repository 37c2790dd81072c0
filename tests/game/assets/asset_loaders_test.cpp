// The game's readers of the prop pack and models: the catalogue's rows, the pack's materials,
// and the model library's stand-ins for files that are missing or broken.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/render/model.h"
#include "game/assets/catalog.h"
#include "game/assets/model_library.h"
#include "game/assets/pack_material.h"
#include "support/temp_dir.h"

namespace {

TEST(Catalog, ReadsRowsInOrderAndSkipsWhatIsMalformed) {
    engine::LogCapture log;
    const game::Catalog::Table t = game::Catalog::parse(R"({"bounds": [
        {"name": "SM_A", "min": [-1, 0, -2], "size": [2, 3, 4]},
        {"name": "", "min": [0, 0, 0], "size": [1, 1, 1]},
        {"name": "SM_NoSize", "min": [0, 0, 0]},
        {"name": "SM_Text", "min": [0, "x", 0], "size": [1, 1, 1]},
        {"name": "SM_Negative", "min": [0, 0, 0], "size": [1, -1, 1]},
        {"name": "SM_Short", "min": [0, 0], "size": [1, 1, 1]},
        {"name": "SM_A", "min": [9, 9, 9], "size": [1, 1, 1]},
        {"name": "SM_B", "min": [0.5, 0.25, 0.125], "size": [1e-3, 0, 7]}
    ]})");
    // Eight rows go in and six are dropped. SM_B stays although one of its sizes is 0: zero is a
    // valid extent, while the -1 of SM_Negative is not.
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].name, "SM_A");
    EXPECT_EQ(t.rows[0].box.position, glm::vec3(-1, 0, -2));
    EXPECT_EQ(t.rows[0].box.size, glm::vec3(2, 3, 4));
    EXPECT_EQ(t.rows[1].name, "SM_B");
    // Compares addresses, not contents: find points into the table's own rows, so its result is
    // good only while the table lives.
    EXPECT_EQ(t.find("SM_A"), &t.rows[0]) << "the first of two rows of one name counts";
    EXPECT_EQ(t.find("SM_Missing"), nullptr);
    // One line for each row left out, the repeated SM_A included.
    EXPECT_EQ(log.lines().size(), 6u);
}

TEST(Catalog, TextThatIsNoCatalogueGivesAnEmptyTable) {
    engine::LogCapture log;
    // Fails at successive depths: no JSON at all, a top level that is not an object, "bounds" of
    // the wrong type, and "bounds" absent.
    for (const char* text : {"", "not json", "[]", "{\"bounds\": 3}", "{\"rows\": []}"}) {
        EXPECT_TRUE(game::Catalog::parse(text).rows.empty()) << text;
    }
}

TEST(PackMaterial, ReadsEveryFieldAndKeepsDefaultsForMalformedOnes) {
    engine::LogCapture log;
    engine::StandardMaterialPtr m = game::PackMaterial::parse(
        R"({"albedo": [0.5, 0.25, 0.75, 1], "roughness": 0.3, "metallic": 0.6, "triplanar": true,
            "uv_scale": [0.5, 2], "texture": ""})",
        false);
    EXPECT_FLOAT_EQ(m->albedo_color.r, 0.5f);
    EXPECT_FLOAT_EQ(m->albedo_color.g, 0.25f);
    EXPECT_FLOAT_EQ(m->albedo_color.b, 0.75f);
    EXPECT_FLOAT_EQ(m->roughness, 0.3f);
    EXPECT_FLOAT_EQ(m->metallic, 0.6f);
    EXPECT_TRUE(m->triplanar);
    EXPECT_EQ(m->uv_scale, glm::vec2(0.5f, 2.0f));
    EXPECT_EQ(m->albedo_texture, nullptr);

    // A bad field falls back alone and parse still returns a material, so the checks below can
    // dereference it. The uv_scale of [0, 1] counts as malformed for its zero and gives 1, 1, not
    // 0, 1.
    for (const char* text :
         {R"({"albedo": "red", "roughness": "high", "metallic": null, "uv_scale": [0, 1]})",
          R"({"albedo": [1, 2], "roughness": [1], "uv_scale": "big"})", "[]", "nonsense"}) {
        SCOPED_TRACE(text);
        engine::StandardMaterialPtr d = game::PackMaterial::parse(text, false);
        EXPECT_EQ(d->albedo_color, engine::Color::white());
        EXPECT_FLOAT_EQ(d->roughness, 1.0f);
        EXPECT_FLOAT_EQ(d->metallic, 0.0f);
        EXPECT_FALSE(d->triplanar);
        EXPECT_EQ(d->uv_scale, glm::vec2(1.0f));
    }
    // Values beyond 0..1 are held to it.
    engine::StandardMaterialPtr c = game::PackMaterial::parse(R"({"roughness": 7, "metallic": -2})", false);
    EXPECT_FLOAT_EQ(c->roughness, 1.0f);
    EXPECT_FLOAT_EQ(c->metallic, 0.0f);
}

// Points the resource root at a temporary folder that holds one prop file whose content is not a
// model, so both ways of failing can be met without touching the real assets.
class ModelLibraryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::files::write_text_atomic(
            _tmp.path() + "/assets/demonic_village/props/SM_Broken.res", "glTF-but-not-really"));
        ASSERT_TRUE(engine::resources::init(_tmp.path()));
    }
    // The model cache is static and outlives the fixture; clearing it keeps what was loaded under
    // this root from answering a later test that uses another.
    void TearDown() override { engine::Model::clear_cache(); }
    test_support::TempDir _tmp{"model-library"};
};

TEST_F(ModelLibraryFiles, MissingOrBrokenFilesGiveEmptyNodesAndLogOnce) {
    struct Case {
        std::string model;
    };
    for (const Case& c : {Case{"SM_Missing"}, Case{"SM_Broken"}}) {
        SCOPED_TRACE(c.model);
        // A new library and log for each case, so the failure record and the count of lines start
        // from nothing.
        game::ModelLibrary library;
        engine::LogCapture log;
        // Three rounds of prop and prop_mesh make six requests for one path, which together may
        // log a single line. Both calls hand back something usable but empty, so callers need no
        // null check.
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<engine::Node3D> node = library.prop(c.model);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->name(), c.model);
            EXPECT_EQ(node->child_count(), 0u);
            engine::MeshPtr mesh = library.prop_mesh(c.model);
            ASSERT_NE(mesh, nullptr);
            EXPECT_TRUE(mesh->empty());
        }
        // Failures are recorded by resource path, not by model name, hence the prop_path call.
        EXPECT_TRUE(library.failed(game::ModelLibrary::prop_path(c.model)));
        size_t naming = 0;
        for (const auto& line : log.lines())
            if (line.text.find("an empty node stands in") != std::string::npos) ++naming;
        EXPECT_EQ(naming, 1u) << "one line for the path, however often it is asked for";
        // Characters differ from props: a missing one gives null, and the caller has to check.
        EXPECT_EQ(library.character("models/" + c.model + ".glb"), nullptr);
    }
}

}  // namespace
