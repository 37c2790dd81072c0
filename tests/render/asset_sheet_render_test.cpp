// Contact sheets of the generated assets, drawn for real and written to render-out/:
// assets_props.png (every prop-pack model with its name, seen from the game's camera angle)
// and assets_characters.png (every character model in three poses of each clip, at the size
// the game shows it). They are for looking at; the checks below catch models that draw
// nothing and clips that do not move.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/io/resources.h"
#include "engine/render/animation_player.h"
#include "engine/render/camera3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/model.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "engine/text/font.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "game/assets/catalog.h"
#include "game/assets/model_library.h"
#include "game/world/camera_rig.h"
#include "support/painter.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::test::RenderHarness;
using test_support::Painter;

constexpr int TILE = 200;
const Color BACKDROP{0.12f, 0.13f, 0.16f, 1.0f};

// A small scene: the game's camera direction, a warm key light from the camera's upper left,
// a cool ambient and a dark ground disc under the model.
struct Stage {
    // Owns the whole tree; camera, holder and world.root are plain pointers into it and are valid
    // only as long as the Stage.
    std::unique_ptr<engine::Node3D> root = std::make_unique<engine::Node3D>("Root");
    engine::Camera3D* camera = nullptr;
    engine::Node3D* holder = nullptr;
    engine::World3D world;

    Stage() {
        camera = root->emplace_child<engine::Camera3D>("Camera");
        camera->make_current();
        world.root = root.get();
        world.environment.background_color = BACKDROP;
        world.environment.ambient_light_color = Color{0.55f, 0.6f, 0.75f, 1};
        world.environment.ambient_light_energy = 0.55f;
        auto* sun = root->emplace_child<engine::DirectionalLight3D>("Sun");
        sun->look_at({0.35f, -1.0f, -0.55f});
        sun->set_color(Color{1.0f, 0.93f, 0.82f, 1});
        sun->set_energy(1.5f);
        holder = root->emplace_child<engine::Node3D>("Holder");
    }
    // Frames a box of the given centre and radius along the game's viewing direction.
    void frame(const glm::vec3& centre, float radius, float floor_y = 0.0f) {
        const float fov = 38.0f;
        const glm::vec3 dir = glm::normalize(game::CameraRig::OFFSET);
        // A sphere touches the view cone where radius / distance equals the sine of half the field
        // of view, so this is the nearest distance that shows all of it, plus 2% margin. For
        // radius 1.1: 1.1 / sin(19°) = 3.38, times 1.02 gives about 3.45.
        const float dist = radius / std::sin(glm::radians(fov * 0.5f)) * 1.02f;
        camera->set_position(centre + dir * dist);
        camera->look_at(centre);
        camera->set_fov(fov);
        // Scales with the distance, so the far side of a large model is not cut off; the 10 keeps
        // some depth for tiny ones.
        camera->set_far(dist * 4.0f + 10.0f);
        auto ground = engine::primitives::cylinder(radius * 1.1f, radius * 1.1f, 0.002f, 32);
        auto mat = engine::StandardMaterial::create(Color{0.22f, 0.21f, 0.2f, 1});
        // Each call adds another disc, so frame() is meant to run once per Stage. The disc is set
        // slightly below floor_y to avoid sharing a plane with the underside of a model standing
        // there.
        auto* disc = root->emplace_child<engine::MeshInstance3D>("Ground", ground, mat);
        disc->set_position({centre.x, floor_y - 0.002f, centre.z});
    }
};

class AssetSheets : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<RenderHarness>(TILE, TILE);
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so it has to
        // cope with a renderer that was never created.
        if (!harness->ok()) GTEST_SKIP() << harness->skip_reason();
        ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
        font = engine::default_font();
    }
    void TearDown() override {
        // The model cache is process-wide: free its meshes while this test's context lives.
        engine::Model::clear_cache();
        // The renderer goes before the harness, since its GPU resources belong to the harness's
        // context.
        renderer.reset();
        harness.reset();
    }

    // Renders the stage in 3D, lays the label over it as a 2D canvas and reads the result back.
    // The order matters: the label has to be drawn onto the finished 3D picture.
    Image draw(Stage& stage, const std::string& label) {
        harness->begin_frame(BACKDROP);
        // Created on the first draw, when the harness's context exists, and then reused for every
        // later tile of the test.
        if (!renderer) renderer = std::make_unique<engine::Renderer3D>();
        renderer->render(stage.world, {TILE, TILE}, 0);
        // Without a font the tile is still drawn and checked, just unlabelled.
        if (font) {
            engine::Node root;
            auto* layer = root.emplace_child<engine::CanvasLayer>("labels", 1);
            layer->emplace_child<Painter>([&](engine::DrawList& l) {
                engine::TextStyle st;
                st.size_px = 13;
                st.color = Color{1.0f, 0.92f, 0.7f, 1};
                st.outline_px = 2;
                st.outline_color = Color{0, 0, 0, 1};
                // Placed 6 pixels above the tile's bottom edge, within the 24 rows that the pixel
                // counts below leave out.
                l.text(font, {4, static_cast<float>(TILE - 6)}, label, st);
            });
            engine::CanvasTessellator tess;
            tess.build(root);
            canvas.render(tess, TILE, TILE, 0.0);
        }
        return harness->capture();
    }

    // Copies a tile into its grid cell: column 2, row 1 starts at pixel (400, 200). The caller
    // keeps col and row within the sheet.
    static void blit(Image& sheet, const Image& tile, int col, int row) {
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                sheet.set_pixel(col * TILE + x, row * TILE + y, tile.get_pixel(x, y));
    }
    // Pixels of the tile's upper part (above the label) that are not the backdrop or ground.
    static int drawn_pixels(const Image& tile) {
        int n = 0;
        for (int y = 0; y < TILE - 24; ++y)
            for (int x = 0; x < TILE; ++x) {
                const Color c = tile.get_pixel(x, y);
                // The tolerance of 6/255 lets pixels that are only marginally off the backdrop
                // colour pass as empty.
                if (!RenderHarness::near(c, BACKDROP, 6.0f / 255.0f)) ++n;
            }
        return n;
    }
    // Compares two tiles position by position. Leaving out the bottom 24 rows matters here,
    // because the labels differ in their pose number and would otherwise count as movement.
    static int differing_pixels(const Image& a, const Image& b) {
        int n = 0;
        for (int y = 0; y < TILE - 24; ++y)
            for (int x = 0; x < TILE; ++x)
                if (!RenderHarness::near(a.get_pixel(x, y), b.get_pixel(x, y), 8.0f / 255.0f)) ++n;
        return n;
    }

    std::unique_ptr<RenderHarness> harness;
    std::unique_ptr<engine::Renderer3D> renderer;
    engine::CanvasRenderer canvas;
    std::shared_ptr<engine::Font> font;
};

TEST_F(AssetSheets, EveryPropOnAGrid) {
    const game::Catalog::Table table = game::Catalog::load();
    ASSERT_FALSE(table.rows.empty());
    const int cols = 13;
    // Rounds up, so a partly filled last row gets its space: 27 models give (27 + 12) / 13 = 3
    // rows.
    const int rows = static_cast<int>((table.rows.size() + cols - 1) / cols);
    Image sheet(cols * TILE, rows * TILE, BACKDROP);
    game::ModelLibrary library;
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const game::Catalog::Row& row = table.rows[i];
        // A new stage per model, so neither the previous model nor its ground disc appears in this
        // tile.
        Stage stage;
        stage.holder->add_child(library.prop(row.name));
        const glm::vec3 centre = row.box.center();
        // Half the box's diagonal is the radius of the sphere around it, so the model fits from
        // any angle. The 0.05 floor keeps the camera away from the centre of a tiny or empty box.
        // A box reaching below zero pulls the ground down with it; one that starts above zero
        // leaves the ground at zero.
        stage.frame(centre, std::max(glm::length(row.box.size) * 0.5f, 0.05f),
                    std::min(row.box.position.y, 0.0f));
        const Image tile = draw(stage, row.name);
        EXPECT_GT(drawn_pixels(tile), 40) << row.name << " draws almost nothing";
        // Fills row by row: index 14 lands in column 1, row 1.
        blit(sheet, tile, static_cast<int>(i) % cols, static_cast<int>(i) / cols);
    }
    EXPECT_FALSE(harness->save(sheet, "assets_props").empty());
}

TEST_F(AssetSheets, EveryCharacterInThreePosesOfEachClip) {
    struct Body {
        const char* path;
        float scale;  // as the game shows it
    };
    const Body bodies[] = {{"models/skeleton.glb", 1.6f},       {"models/humanoid.glb", 0.85f},
                           {"models/main_character.glb", 2.0f}, {"models/mystery_vendor.glb", 2.0f},
                           {"models/henry.glb", 2.0f},          {"models/junkyard_johnny.glb", 2.0f}};
    const int cols = 9;
    Image sheet(cols * TILE, static_cast<int>(std::size(bodies)) * TILE, BACKDROP);
    game::ModelLibrary library;
    for (size_t b = 0; b < std::size(bodies); ++b) {
        // Loaded only to check that the model and its player exist and to list its clips; the
        // poses use instances of their own.
        std::unique_ptr<engine::ModelInstance> probe = library.character(bodies[b].path);
        ASSERT_NE(probe, nullptr) << bodies[b].path;
        ASSERT_NE(probe->animation_player(), nullptr) << bodies[b].path;
        const std::vector<std::string> clips = probe->animation_player()->clip_names();
        int col = 0;
        for (const std::string& clip : clips) {
            std::vector<Image> poses;
            // col runs on across the clips of one body, so nine columns hold three clips of three
            // poses. Clips after that get no tile and no movement check.
            for (int k = 0; k < 3 && col < cols; ++k, ++col) {
                Stage stage;
                std::unique_ptr<engine::ModelInstance> model = library.character(bodies[b].path);
                // Ownership moves to the stage on the next line; this pointer stays usable while
                // the stage lives.
                engine::ModelInstance* m = model.get();
                stage.holder->add_child(std::move(model));
                m->set_scale(glm::vec3(bodies[b].scale));
                // Turned toward the camera, as the game turns its bodies.
                m->set_rotation({0.0f, 0.785398f, 0.0f});
                engine::AnimationPlayer* player = m->animation_player();
                // Travel in the clips is the game's to remove; the sheet keeps each body in place.
                if (engine::Skeleton* sk = m->skeleton()) {
                    // The hip bone goes by either of two names depending on the model. With
                    // neither, the clip is left as it is.
                    const int hips = sk->bone_index("mixamorig_Hips") >= 0 ? sk->bone_index("mixamorig_Hips")
                                                                           : sk->bone_index("Hips");
                    if (hips >= 0) {
                        const glm::vec3 rest = sk->bone(hips)->rest_position;
                        const std::vector<engine::PositionTrack> tracks = player->position_tracks(clip);
                        for (size_t t = 0; t < tracks.size(); ++t)
                            for (size_t key = 0; key < tracks[t].values.size(); ++key)
                                player->set_position_key(clip, t, key,
                                                         {rest.x, tracks[t].values[key].y, rest.z});
                    }
                }
                player->play(clip);
                // Poses at 10%, 40% and 70% of the clip, so 0.2, 0.8 and 1.4 seconds of a 2 second
                // one. Staying off both ends avoids comparing the start and end of a loop, which
                // look alike.
                player->seek(player->length(clip) * (0.1 + 0.3 * k));
                // The same framing for every body, covering heights from -0.15 to 2.05, so their
                // sizes can be compared across the sheet.
                stage.frame({0.0f, 0.95f, 0.0f}, 1.1f);
                const Image tile =
                    draw(stage, std::string(m->name()) + " " + clip + " " + std::to_string(k + 1));
                EXPECT_GT(drawn_pixels(tile), 400) << bodies[b].path << " " << clip;
                poses.push_back(tile);
                blit(sheet, tile, col, static_cast<int>(b));
            }
            if (poses.size() == 3) {
                // The two differences are added, so a clip that holds still between one pair of
                // poses passes if the other pair moves enough.
                EXPECT_GT(differing_pixels(poses[0], poses[1]) + differing_pixels(poses[1], poses[2]), 100)
                    << bodies[b].path << " " << clip << " hardly moves";
            }
        }
    }
    EXPECT_FALSE(harness->save(sheet, "assets_characters").empty());
}

}  // namespace
