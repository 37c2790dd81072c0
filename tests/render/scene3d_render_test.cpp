// 3D scenes drawn for real by the forward renderer, written to render-out/scene3d_*.png and
// checked at pixels found by projecting known world points.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/gfx/gl_frame.h"
#include "engine/gfx/texture.h"
#include "engine/io/resources.h"
#include "engine/render/animation_player.h"
#include "engine/render/camera3d.h"
#include "engine/render/color_space.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/model.h"
#include "engine/render/multimesh.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/skeleton.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "support/color_checks.h"
#include "support/model_test_glb.h"
#include "support/render_harness.h"

namespace {

using engine::Camera3D;
using engine::Color;
using engine::DirectionalLight3D;
using engine::Image;
using engine::MeshInstance3D;
using engine::MeshPtr;
using engine::Node3D;
using engine::OmniLight3D;
using engine::Renderer3D;
using engine::StandardMaterial;
using engine::Vec2;
using engine::test::RenderHarness;
using test_support::luminance;

// The window, the render size and the projection in Scene::pixel all use these two numbers. If
// they disagreed, the checks would sample the wrong pixels.
constexpr int W = 320, H = 240;

// A small world for one test: a node tree, its current camera and the World3D that the renderer
// takes. The Scene owns the tree, while world.root, camera and the pointers returned by the
// helpers only refer into it, so none of them may outlive the Scene.
struct Scene {
    std::unique_ptr<Node3D> root = std::make_unique<Node3D>("Root");
    Camera3D* camera = nullptr;
    engine::World3D world;

    Scene() {
        camera = root->emplace_child<Camera3D>("Camera");
        camera->make_current();
        world.root = root.get();
    }
    // Has to be called before pixel(), which projects through the camera as it stands at that
    // moment.
    void look(const glm::vec3& eye, const glm::vec3& target, float fov = 50.0f) {
        camera->set_position(eye);
        camera->look_at(target);
        camera->set_fov(fov);
    }
    MeshInstance3D* add(MeshPtr mesh, std::shared_ptr<engine::Material> material, const glm::vec3& at) {
        auto* m = root->emplace_child<MeshInstance3D>("Mesh", std::move(mesh), std::move(material));
        m->set_position(at);
        return m;
    }
    // The travel vector is a direction but is handed to look_at as a point. That works because the
    // light is left at its default position and never moved.
    DirectionalLight3D* sun(const glm::vec3& travel, Color color, float energy) {
        auto* s = root->emplace_child<DirectionalLight3D>("Sun");
        s->look_at(travel);  // -z points along the travel direction
        s->set_color(color);
        s->set_energy(energy);
        return s;
    }
    OmniLight3D* omni(const glm::vec3& at, Color color, float energy, float range) {
        auto* l = root->emplace_child<OmniLight3D>("Omni");
        l->set_position(at);
        l->set_color(color);
        l->set_energy(energy);
        l->set_range(range);
        return l;
    }
    // The pixel of a world point, rounded.
    Vec2 pixel(const glm::vec3& p) const {
        // Taking the floor picks the pixel that contains the projected point, so 160.7 becomes
        // 160. Nothing is clamped here: a point outside the view gives coordinates outside the
        // picture, and the caller has to check for that.
        Vec2 s = camera->project(p, Vec2{static_cast<float>(W), static_cast<float>(H)});
        return {std::floor(s.x), std::floor(s.y)};
    }
};

std::shared_ptr<StandardMaterial> material(Color albedo, float roughness = 0.9f) {
    auto m = StandardMaterial::create(albedo);
    m->roughness = roughness;
    return m;
}

// Lights leave this material alone, so a test can work out the exact colour a pixel should have.
std::shared_ptr<StandardMaterial> flat(Color albedo) {
    auto m = StandardMaterial::create(albedo);
    m->unshaded = true;
    return m;
}

// Draws a Scene through one shared renderer and returns the picture. Tests then find pixels with
// Scene::pixel and read them with at(). The renderer stays alive after draw(), which lets a test
// read its stats for the picture just drawn.
class Scene3DRender : public engine::test::RenderFixture {
protected:
    Scene3DRender() : RenderFixture(W, H) {}
    // The renderer goes first, because its GL objects can only be released while the GL context
    // still exists.
    void TearDown() override {
        renderer.reset();
        RenderFixture::TearDown();
    }
    // The magenta clear makes a pixel the renderer failed to cover stand out in the saved picture.
    // The GL error check does not stop the test, so the picture is still captured and written, and
    // a failed write does not fail the test either.
    Image draw(Scene& scene, const std::string& name) {
        harness->begin_frame(Color{1, 0, 1, 1});
        // Made on the first draw and then reused, so a test that draws several scenes also checks
        // that settings from one picture do not leak into the next.
        if (!renderer) renderer = std::make_unique<Renderer3D>();
        renderer->render(scene.world, {W, H}, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
        Image img = harness->capture();
        harness->save(img, "scene3d_" + name);
        return img;
    }
    Color at(const Image& img, Vec2 p) const {
        return RenderHarness::pixel(img, static_cast<int>(p.x), static_cast<int>(p.y));
    }

    std::unique_ptr<Renderer3D> renderer;
};

// One picture serves for all the checks: sun direction, cast shadow, coloured point lights and the
// draw counters.
TEST_F(Scene3DRender, LitPrimitivesUnderSunAndPointLights) {
    Scene s;
    s.look({6, 5, 8}, {0, 0.5f, 0});
    s.world.environment.background_color = Color{0.2f, 0.3f, 0.5f, 1};
    s.world.environment.ambient_light_color = Color{0.6f, 0.6f, 0.7f, 1};
    s.world.environment.ambient_light_energy = 0.15f;
    // The ground in 4 x 4 tiles, as views chunk it: each tile is lit by the lights near it.
    auto ground = material(Color{0.55f, 0.55f, 0.55f});
    // One mesh is shared by 25 tiles. Their centres run from -8 to 8 in steps of 4, so with a half
    // width of 2 the ground covers -10 to 10 on both axes.
    MeshPtr tile = engine::primitives::plane({4, 4});
    for (int x = -2; x <= 2; ++x) {
        for (int z = -2; z <= 2; ++z) s.add(tile, ground, {4.0f * x, 0, 4.0f * z});
    }
    // Each shape is raised by half its height to stand on the ground: 0.75 for the box and 0.6 for
    // the sphere.
    s.add(engine::primitives::box({1.5f, 1.5f, 1.5f}), material(Color{0.9f, 0.9f, 0.9f}), {0, 0.75f, 0});
    s.add(engine::primitives::sphere(0.6f, 1.2f), material(Color{0.9f, 0.5f, 0.2f}, 0.4f),
          {2.4f, 0.6f, -1.2f});
    // The light travels toward -x and +z, so the box's +x face is turned to it and the +z face
    // away. The samples below depend on these signs.
    DirectionalLight3D* sun = s.sun({-0.6f, -1.2f, 1.0f}, Color{1, 0.95f, 0.85f}, 0.9f);
    sun->set_shadow_enabled(true);
    // 40 coloured pools in a ring around the scene.
    const Color colors[4] = {{1, 0.1f, 0.1f}, {0.1f, 1, 0.1f}, {0.1f, 0.2f, 1}, {1, 0.9f, 0.1f}};
    // The lights stand 9 degrees apart and the colours repeat every four, so indices 0, 4, 8 and
    // so on are red. Neighbours are about 1.1 units apart with a range of 1.6, so their pools
    // overlap, and the checks ask for red to lead by a margin, not for pure red.
    for (int i = 0; i < 40; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 40.0f;
        s.omni({7.0f * std::cos(a), 0.4f, 7.0f * std::sin(a)}, colors[i % 4], 3.0f, 1.6f);
    }
    Image img = draw(s, "lit");
    ASSERT_FALSE(img.empty());

    EXPECT_TRUE(RenderHarness::near(at(img, {W / 2.0f, 1}), s.world.environment.background_color, 3.0f / 255))
        << "background at the top";
    // The box's faces lie at 0.75, and 0.76 keeps the sampled points just in front of them.
    const Color lit_face = at(img, s.pixel({0.76f, 0.75f, 0.2f}));    // +x, facing the sun
    const Color unlit_face = at(img, s.pixel({0.2f, 0.75f, 0.76f}));  // +z, turned away
    EXPECT_GT(luminance(lit_face), luminance(unlit_face) + 0.25f);
    // Going back toward the sun from (-0.3, 0, 1.6) by one travel vector gives (0.3, 1.2, 0.6),
    // which is inside the box, so this point is in its shadow. From the open point, x starts at
    // 2.0 and only grows, so that path misses the box.
    const Color shadowed = at(img, s.pixel({-0.3f, 0, 1.6f}));
    const Color open_ground = at(img, s.pixel({2.0f, 0, 2.2f}));
    EXPECT_GT(luminance(open_ground), luminance(shadowed) + 0.2f);
    // Under each red light on screen the ground turns red.
    int red_pools = 0;
    // Steps of four visit the red lights only, with the same angle formula as the loop that placed
    // them.
    for (int i = 0; i < 40; i += 4) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 40.0f;
        const Vec2 p = s.pixel({7.0f * std::cos(a), 0, 7.0f * std::sin(a)});
        // Pools outside the picture or within 4 pixels of its edge are skipped. The count after
        // the loop keeps the test from passing when every pool was skipped.
        if (p.x < 4 || p.y < 4 || p.x >= W - 4 || p.y >= H - 4) continue;
        const Color pool = at(img, p);
        EXPECT_GT(pool.r, pool.g + 0.1f) << "red light " << i;
        EXPECT_GT(pool.r, pool.b + 0.1f) << "red light " << i;
        ++red_pools;
    }
    EXPECT_GT(red_pools, 0);
    // The scene holds 27 meshes: 25 tiles, the box and the sphere. Drawing fewer than 27 shows
    // that culling happened, and more than 10 shows that it did not remove too much. The 40 lights
    // are the omni lights; the sun is not among them.
    const engine::RenderStats& st = renderer->stats();
    EXPECT_EQ(st.lights, 40u);
    // Tiles behind the camera are culled; every drawn one took one draw (plus shadows).
    EXPECT_LT(st.objects_drawn, 27u);
    EXPECT_GT(st.objects_drawn, 10u);
    EXPECT_EQ(st.draw_calls - st.shadow_draw_calls, st.objects_drawn);
    EXPECT_GE(st.shadow_draw_calls, 3u);
}

// Display colour of `linear` light, for expectations written in linear terms.
Color shown(float r, float g, float b) {
    // For example, linear 0.5 is shown as about 0.74.
    return engine::to_srgb(Color{r, g, b, 1});
}

// The way back, from a colour as written in a material to linear light: 0.6 becomes about 0.32.
float lin(float display) {
    return engine::srgb_to_linear(display);
}

// Checks that 160 x 125 blades, each with its own transform and colour, reach the picture through
// a single draw call.
TEST_F(Scene3DRender, TwentyThousandInstancedBladesInOneDraw) {
    Scene s;
    s.look({0, 9, 11}, {0, 0, 0}, 45);
    s.world.environment.background_color = Color{0.1f, 0.1f, 0.12f, 1};
    s.world.environment.ambient_light_color = Color{1, 1, 1, 1};
    s.world.environment.ambient_light_energy = 0.3f;
    s.sun({0.3f, -1, -0.4f}, Color{1, 1, 1}, 0.8f);
    s.add(engine::primitives::plane({24, 24}), material(Color{0.25f, 0.2f, 0.15f}), {0, 0, 0});

    // A blade: one upright triangle, drawn from both sides.
    engine::MeshBuilder b;
    b.set_normal({0, 0, 1});
    b.add_triangle(b.add_vertex({-0.04f, 0, 0}), b.add_vertex({0, 0.5f, 0}), b.add_vertex({0.04f, 0, 0}));
    auto blades = engine::MultiMesh::create(b.commit(), true);
    constexpr int COLS = 160, ROWS = 125;
    blades->set_instance_count(COLS * ROWS);
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLS; ++c) {
            // Row-major index from 0 to 19999, so each instance slot is filled exactly once.
            const size_t i = static_cast<size_t>(r * COLS + c);
            // Blades stand at cell centres 0.1 apart: x runs from -7.95 to 7.95 and z from -6.2 to
            // 6.2. No blade lands on x = 0, so the colour split gives 80 columns to each side.
            const float x = -8.0f + 16.0f * (static_cast<float>(c) + 0.5f) / COLS;
            const float z = -6.25f + 12.5f * (static_cast<float>(r) + 0.5f) / ROWS;
            // Multiplying by a large odd constant scatters the turns without a random generator,
            // so each run gives the same field. The remainder lies in 0 to 627, which is 0 to 6.27
            // radians, just under a full turn. Index 1 gives 337, or 3.37 radians.
            const float yaw = static_cast<float>((i * 2654435761u) % 628) / 100.0f;
            blades->set_instance_transform(
                i, engine::Transform3D::from_components({x, 0, z}, {0, yaw, 0}, glm::vec3(1.6f)));
            // Left half red, right half green: instance colours reach the picture.
            blades->set_instance_color(i, x < 0 ? glm::vec4(1, 0.1f, 0.1f, 1) : glm::vec4(0.2f, 1, 0.2f, 1));
        }
    }
    auto grass = material(Color{0.9f, 0.9f, 0.9f});
    // The turns leave many blades with their back to the camera, and culling would drop those.
    grass->cull_disabled = true;
    s.root->emplace_child<engine::MultiMeshInstance3D>("Blades", blades, grass);

    Image img = draw(s, "blades");
    ASSERT_FALSE(img.empty());
    // Scaled by 1.6, the blades are 0.8 high, so points at height 0.3 fall among them and not
    // above them.
    const Color left = at(img, s.pixel({-4, 0.3f, 2}));
    const Color right = at(img, s.pixel({4, 0.3f, 2}));
    EXPECT_GT(left.r, left.g + 0.2f);
    EXPECT_GT(right.g, right.r + 0.2f);
    const engine::RenderStats& st = renderer->stats();
    // The ground counts as one draw and one instance, and the blades as one draw and 20000
    // instances.
    EXPECT_EQ(st.draw_calls - st.shadow_draw_calls, 2u) << "the ground and one instanced draw";
    EXPECT_EQ(st.instances_drawn, 1u + COLS * ROWS);
}

// Unshaded colours under linear tone mapping, so blending can be checked exactly.
TEST_F(Scene3DRender, TransparentAndAdditiveBlendInOrder) {
    Scene s;
    // The camera looks down -z from z = 10, so in this test a larger z is nearer to it.
    s.look({0, 0, 10}, {0, 0, 0}, 40);
    s.world.environment.background_color = Color{0, 0, 0, 1};
    s.world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
    MeshPtr q = engine::primitives::quad({2, 2});
    // The colour's own alpha serves as the opacity once the material is marked transparent.
    auto alpha = [](Color c) {
        auto m = flat(c);
        m->transparent = true;
        return m;
    };
    // Blue at half alpha over opaque red.
    s.add(q, flat(Color{1, 0, 0}), {-2.5f, 1.5f, 0});
    s.add(q, alpha(Color{0, 0, 1, 0.5f}), {-2.5f, 1.5f, 1});
    // Two transparent quads listed near first: drawn far first all the same.
    s.add(q, alpha(Color{0, 0, 1, 0.5f}), {2.5f, 1.5f, 1.5f});
    // Drawn far first, green leaves 0.5 over black, then blue at half alpha leaves green 0.25 and
    // blue 0.5. In the order they are listed the result would be green 0.5 and blue 0.25, so the
    // expected colour tells the two orders apart.
    s.add(q, alpha(Color{0, 1, 0, 0.5f}), {2.5f, 1.5f, 0.5f});
    // Additive green over opaque red.
    auto glow = flat(Color{0, 0.6f, 0});
    // Additive light is summed, not mixed: the red behind stays at 1 and the green is added to it
    // in linear light.
    glow->additive = true;
    s.add(q, flat(Color{1, 0, 0}), {0, 1.5f, 0});
    s.add(q, glow, {0, 1.5f, 0.5f});
    // An opaque white quad faded to a quarter by its node.
    s.add(q, flat(Color{1, 1, 1}), {-2.5f, -1.5f, 0})->set_transparency(0.75f);
    // An overlay adds onto its mesh.
    auto overlay = flat(Color{0, 0, 0.6f});
    overlay->additive = true;
    s.add(q, flat(Color{0.6f, 0, 0}), {0, -1.5f, 0})->set_material_overlay(overlay);
    // A quad turned edge-on still faces the camera as a billboard.
    auto sprite = flat(Color{0, 1, 1});
    sprite->billboard = engine::BillboardMode::ENABLED;
    // A quarter turn would leave the quad with no visible width. If the billboard mode were
    // ignored, the sample would hit the black background.
    s.add(q, sprite, {2.5f, -1.5f, 0})->set_rotation_y(std::numbers::pi_v<float> / 2);

    Image img = draw(s, "blending");
    ASSERT_FALSE(img.empty());
    const float tol = 4.0f / 255;
    struct Case {
        const char* what;
        glm::vec3 at;
        Color expected;
    } cases[] = {
        {"blue over red", {-2.5f, 1.5f, 1}, shown(0.5f, 0, 0.5f)},
        {"near over far", {2.5f, 1.5f, 1.5f}, shown(0, 0.25f, 0.5f)},
        {"additive", {0, 1.5f, 0.5f}, shown(1, lin(0.6f), 0)},
        {"faded node", {-2.5f, -1.5f, 0}, shown(0.25f, 0.25f, 0.25f)},
        {"overlay", {0, -1.5f, 0}, shown(lin(0.6f), 0, lin(0.6f))},
        {"billboard", {2.5f, -1.5f, 0}, Color{0, 1, 1, 1}},
        {"background", {-4.5f, 0, 0}, Color{0, 0, 0, 1}},
    };
    // Each point is given at the depth of its own front quad, since away from the view axis
    // another depth would project to another pixel. The mixes are worked out in linear light and
    // then encoded: the faded white quad keeps 0.25, shown as about 0.54.
    for (const Case& c : cases) {
        const Color got = at(img, s.pixel(c.at));
        EXPECT_TRUE(RenderHarness::near(got, c.expected, tol))
            << c.what << ": got " << got.r << " " << got.g << " " << got.b << ", expected " << c.expected.r
            << " " << c.expected.g << " " << c.expected.b;
    }
}

// Draws the same plain ground twice, once with fog that grows with distance and once with a low
// layer of even fog, and compares ground 3 units away with ground 250 units away.
TEST_F(Scene3DRender, FogThickensWithDistanceAndSparesTheBackground) {
    const Color fog{0.7f, 0.75f, 0.8f, 1};
    const Color sky{0.1f, 0.2f, 0.45f, 1};
    struct Case {
        const char* name;
        float density, height_density;
        bool far_is_fog;  // distance fog: far ground takes the fog colour; a ground layer is even
    } cases[] = {{"distance", 0.05f, 0.0f, true}, {"layer", 0.0f, 0.6f, false}};
    for (const Case& c : cases) {
        Scene s;
        s.look({0, 1.5f, 0}, {0, 1.2f, -50}, 60);
        engine::Environment& env = s.world.environment;
        env.background_color = sky;
        env.tonemap_mode = engine::ToneMapper::LINEAR;
        env.fog_enabled = true;
        env.fog_light_color = fog;
        // Each case sets one of the two densities to zero, so the two kinds of fog are tested
        // apart.
        env.fog_density = c.density;
        env.fog_height = 1.0f;
        env.fog_height_density = c.height_density;
        s.add(engine::primitives::plane({600, 600}), flat(Color{0.2f, 0.15f, 0.1f}), {0, 0, 0});

        Image img = draw(s, std::string("fog_") + c.name);
        ASSERT_FALSE(img.empty());
        const Color near_ground = at(img, s.pixel({0, 0, -3}));
        const Color far_ground = at(img, s.pixel({0, 0, -250}));
        // A pixel near the top edge lies above the horizon, where no mesh is drawn.
        EXPECT_TRUE(RenderHarness::near(at(img, {W / 2.0f, 2}), sky, 2.0f / 255))
            << c.name << ": the sky is not fogged";
        if (c.far_is_fog) {
            EXPECT_TRUE(RenderHarness::near(far_ground, fog, 6.0f / 255)) << c.name;
            // The near ground has to stay clearly away from the fog colour; otherwise fog that
            // covers everything evenly would pass too.
            EXPECT_GT(std::fabs(near_ground.r - fog.r), 0.2f) << c.name;
        } else {
            // 1 - exp(-0.6 * 1): the same share of fog near and far.
            EXPECT_TRUE(RenderHarness::near(near_ground, far_ground, 4.0f / 255)) << c.name;
            // About 0.45 of the fog is mixed in. The mix is done in linear light, from 0.033
            // toward 0.448, which gives 0.22 and is shown as about 0.51. Mixing the display values
            // directly would give a different number.
            const float amount = 1.0f - std::exp(-0.6f);
            const float expected = engine::linear_to_srgb(lin(0.2f) + (lin(fog.r) - lin(0.2f)) * amount);
            EXPECT_NEAR(near_ground.r, expected, 4.0f / 255) << c.name;
        }
    }
}

// Both effects are tested by drawing the same scene with the effect off and then on, and comparing
// the same pixels.
TEST_F(Scene3DRender, GlowHaloAndAmbientOcclusionCrease) {
    // Glow: an emissive ball on black spills light past its edge only with glow on.
    float halo[2] = {0, 0};
    // Index 0 holds the picture without glow and index 1 the one with it.
    for (int on = 0; on < 2; ++on) {
        Scene s;
        s.look({0, 0, 6}, {0, 0, 0}, 40);
        s.world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
        s.world.environment.glow_enabled = on == 1;
        s.world.environment.glow_blend = engine::GlowBlend::ADDITIVE;
        auto m = flat(Color{1, 1, 1});
        // With energy 4 the red emission reaches 4, far above display white, which gives the glow
        // plenty of light to spread.
        m->emission = Color{1, 0.8f, 0.5f};
        m->emission_energy = 4.0f;
        s.add(engine::primitives::sphere(0.5f, 1.0f), m, {0, 0, 0});
        Image img = draw(s, on ? "glow_on" : "glow_off");
        ASSERT_FALSE(img.empty());
        // The ball's radius is 0.5, so this point lies outside it and shows only background unless
        // glow reaches it. The scene sets no background colour, so the near-zero check also needs
        // the default to be dark.
        halo[on] = luminance(at(img, s.pixel({0.75f, 0, 0})));
    }
    EXPECT_LT(halo[0], 0.02f);
    EXPECT_GT(halo[1], halo[0] + 0.1f);

    // Occlusion: ambient light only; the ground right at a box's foot darkens, open ground not.
    Color crease[2], open[2];
    for (int on = 0; on < 2; ++on) {
        Scene s;
        s.look({0, 4, 6}, {0, 0.5f, 0}, 50);
        s.world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
        // No sun is added, so any darkening at the box's foot comes from occlusion and cannot be a
        // cast shadow.
        s.world.environment.ambient_light_color = Color{1, 1, 1, 1};
        s.world.environment.ambient_light_energy = 0.6f;
        s.world.environment.ssao_enabled = on == 1;
        s.world.environment.ssao_radius = 1.0f;
        s.world.environment.ssao_intensity = 1.5f;
        s.add(engine::primitives::plane({30, 30}), material(Color{0.8f, 0.8f, 0.8f}), {0, 0, 0});
        s.add(engine::primitives::box({2, 2, 2}), material(Color{0.8f, 0.8f, 0.8f}), {0, 1, 0});
        Image img = draw(s, on ? "ssao_on" : "ssao_off");
        ASSERT_FALSE(img.empty());
        // The box's front face is at z = 1, so this ground point is 0.08 in front of it, well
        // within the occlusion radius of 1. The open point is almost 3 units from the box, outside
        // that radius.
        crease[on] = at(img, s.pixel({0, 0, 1.08f}));
        open[on] = at(img, s.pixel({3.5f, 0, 2.5f}));
    }
    EXPECT_LT(luminance(crease[1]), luminance(crease[0]) - 0.08f);
    EXPECT_NEAR(luminance(open[1]), luminance(open[0]), 0.05f);
}

// Renders into a texture of the test's own instead of the window, so it goes around draw(), which
// renders to framebuffer 0.
TEST_F(Scene3DRender, OffscreenTargetKeepsATransparentBackground) {
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The format has an alpha channel, which the transparency check needs. A null pointer leaves
    // the texels undefined, so a zero alpha later can only come from the renderer clearing the
    // target.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    Scene s;
    s.look({0, 0, 5}, {0, 0, 0}, 40);
    s.world.environment.background_mode = engine::BackgroundMode::TRANSPARENT;
    s.world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
    s.add(engine::primitives::box({1, 1, 1}), flat(Color{0.2f, 0.6f, 0.9f}), {0, 0, 0});
    Renderer3D renderer;
    renderer.render(s.world, {W, H}, fbo);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint bound = 0;
    // The readback below is given no target and so depends on this binding.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), fbo) << "the target stays bound";
    Image img = engine::gl::read_framebuffer(W, H);
    harness->save(img, "scene3d_offscreen");
    // Compared exactly: the background has to be fully transparent, not just close to it.
    EXPECT_EQ(RenderHarness::pixel(img, 2, 2).a, 0.0f);
    const Color box = at(img, s.pixel({0, 0, 0.5f}));
    EXPECT_TRUE(RenderHarness::near(box, Color{0.2f, 0.6f, 0.9f, 1}, 4.0f / 255));
    // Puts the window's framebuffer back before the test's own objects are deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
}

// A ShaderMaterial program on the engine's includes: a wall cut away around the focus.
TEST_F(Scene3DRender, CutawayOpensTheWallInFrontOfTheFocus) {
    // The stage markers and includes inside the string are read by the engine's shader loader, not
    // by the C++ preprocessor. scene_transform fills in both of its arguments, so the normal has
    // to be declared even though the flat tint does not use it.
    const char* text = R"(#stage vertex
#include "shaders/engine/scene_vertex.glsl"
out vec3 v_world;
void main() {
    vec3 n;
    scene_transform(v_world, n);
    gl_Position = scene_clip_position(v_world);
}
#stage fragment
precision highp float;
#include "shaders/cutaway.glsl"
uniform vec4 tint;
in vec3 v_world;
out vec4 frag_color;
void main() {
    cutaway_apply(v_world);
    frag_color = tint;
}
)";
    auto program = engine::ShaderProgram::from_text("test/cutaway_wall", text);
    ASSERT_TRUE(program->loaded()) << program->error();
    // The direction from the focus to the camera. The camera is placed along it and the shader
    // gets the same vector, so the opening lines up with the line of sight.
    const glm::vec3 axis = glm::normalize(glm::vec3(0, 0.4f, 1));
    const glm::vec3 focus{0, 1, 0};
    Scene s;
    s.look(focus + axis * 12.0f, focus, 45);
    s.world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
    s.world.environment.background_color = Color{0, 0, 0, 1};
    // The red box is what should appear through the hole. The line of sight crosses the wall's
    // middle plane, z = 3, at height 2.2, inside the wall's span of 0 to 4, so without the cut the
    // wall would hide it.
    s.add(engine::primitives::box({0.6f, 0.6f, 0.6f}), flat(Color{1, 0, 0}), focus);
    auto wall = std::make_shared<engine::ShaderMaterial>(program);
    wall->set_shader_parameter("tint", Color{0.5f, 0.5f, 0.5f, 1});
    wall->set_shader_parameter("cutaway", true);
    wall->set_shader_parameter("view_axis", engine::ParamVec3{axis.x, axis.y, axis.z});
    wall->set_shader_parameter("cut_radius", 1.5f);
    wall->set_shader_parameter("focus", engine::ParamVec3{focus.x, focus.y, focus.z});
    s.add(engine::primitives::box({8, 4, 0.3f}), wall, {0, 2, 3});

    Image img = draw(s, "cutaway");
    ASSERT_FALSE(img.empty());
    EXPECT_TRUE(RenderHarness::near(at(img, s.pixel(focus)), Color{1, 0, 0, 1}, 3.0f / 255))
        << "seen through the wall";
    // The axis runs in the plane x = 0, so a point at x = 3 is at least 3 units from it, beyond
    // the cut radius of 1.5. Its z is the wall's front face.
    const Color beside = at(img, s.pixel({3, 2, 3.15f}));
    EXPECT_TRUE(RenderHarness::near(beside, shown(lin(0.5f), lin(0.5f), lin(0.5f)), 3.0f / 255))
        << "the wall stands away from the axis (a Color parameter arrives linear)";
}

TEST_F(Scene3DRender, SkinnedMeshFollowsItsBones) {
    Scene s;
    s.look({0, 1, 8}, {0, 1, 0}, 40);
    s.world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
    auto* skeleton = s.root->emplace_child<engine::Skeleton>("Skeleton");
    // The second field is the parent's index, with -1 for none. The tip hangs one unit above the
    // root.
    engine::Bone root_bone{"root", -1, {0, 0, 0}};
    engine::Bone tip{"tip", 0, {0, 1, 0}};
    skeleton->set_bones({root_bone, tip});
    engine::SkinBinding skin;
    skin.bones = {0, 1};
    // An inverse bind takes a vertex from model space into its bone's rest space. The root rests
    // at the origin and needs the identity; the tip's takes 1 off y, which its pose adds back
    // later. glm's quaternion lists w first, so (1, 0, 0, 0) is no rotation.
    skin.inverse_binds = {glm::mat4(1.0f),
                          glm::inverse(engine::compose_trs({0, 1, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1)))};
    const int skin_index = skeleton->add_skin(skin);
    ASSERT_GE(skin_index, 0);
    // A column of two quads: the lower follows the root bone, the upper the tip.
    engine::MeshBuilder b;
    // Each quad gets four vertices of its own. If the two shared those at y = 1, moving the tip
    // would stretch the column instead of parting it.
    auto quad = [&](float y0, float y1, uint32_t bone) {
        // Bones and weights are set before the vertices they apply to. The whole weight is on the
        // first bone, so the quad moves rigidly with it.
        b.set_bones({bone, 0, 0, 0}, {1, 0, 0, 0});
        b.set_normal({0, 0, 1});
        const uint32_t a = b.add_vertex({-0.4f, y0, 0}), c = b.add_vertex({-0.4f, y1, 0});
        const uint32_t d = b.add_vertex({0.4f, y1, 0}), e = b.add_vertex({0.4f, y0, 0});
        b.add_triangle(a, c, d);
        b.add_triangle(a, d, e);
    };
    quad(0, 1, 0);
    quad(1, 2, 1);
    auto* body =
        skeleton->add_child(std::make_unique<engine::SkinnedMeshInstance3D>("Body", b.commit(), skin_index));
    auto m = flat(Color{1, 1, 0});
    // Both sides are drawn, so the result does not depend on the triangles' winding.
    m->cull_disabled = true;
    body->set_material_override(m);
    // The tip bone slides 1.5 to the right.
    skeleton->set_bone_pose_position(1, {1.5f, 1, 0});

    Image img = draw(s, "skinned");
    ASSERT_FALSE(img.empty());
    const Color yellow{1, 1, 0, 1};
    EXPECT_TRUE(RenderHarness::near(at(img, s.pixel({0, 0.5f, 0})), yellow, 3.0f / 255))
        << "the root's part stays";
    EXPECT_TRUE(RenderHarness::near(at(img, s.pixel({1.5f, 1.5f, 0})), yellow, 3.0f / 255))
        << "the tip's part moved";
    // With the tip moved, the upper quad spans x from 1.1 to 1.9, so x = 0 at this height should
    // be empty. The wide tolerance makes the check stricter, because the colour must differ from
    // yellow by more than 0.2 in some channel.
    EXPECT_FALSE(RenderHarness::near(at(img, s.pixel({0, 1.6f, 0})), yellow, 0.2f))
        << "and left its rest place";
}

TEST_F(Scene3DRender, AlbedoTexturesAreDecodedAndTriplanarFollowsTheWorld) {
    Scene s;
    s.look({0, 0, 10}, {0, 0, 0}, 40);
    s.world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
    // Left texel grey 0.5 (as stored), right texel blue.
    Image pixels(2, 1);
    pixels.set_pixel(0, 0, Color{0.5f, 0.5f, 0.5f, 1});
    pixels.set_pixel(1, 0, Color{0, 0, 1, 1});
    // Nearest filtering keeps the two texels from blending, so each sample is exactly one of the
    // stored colours.
    auto texture = engine::Texture::create(pixels, engine::TextureFilter::NEAREST, true);
    MeshPtr q = engine::primitives::quad({2, 2});
    // White albedo leaves the texture's colours as they are.
    auto mapped = flat(Color{1, 1, 1});
    mapped->albedo_texture = texture;
    s.add(q, mapped, {-2.5f, 0, 0});
    // Projected by world x: at scale 0.5 one repeat spans 2 units, the blue half where the
    // fraction of x / 2 passes 0.5.
    auto projected = flat(Color{1, 1, 1});
    projected->albedo_texture = texture;
    projected->triplanar = true;
    projected->uv_scale = {0.5f, 0.5f};
    s.add(q, projected, {2.5f, 0, 0});

    Image img = draw(s, "textures");
    ASSERT_FALSE(img.empty());
    const float tol = 3.0f / 255;
    // The stored 0.5 comes out as 0.5: decoded from sRGB, lit in linear, encoded again.
    EXPECT_TRUE(RenderHarness::near(at(img, s.pixel({-3.0f, 0, 0})), Color{0.5f, 0.5f, 0.5f, 1}, tol));
    // This quad is centred on x = -2.5, so -3.0 falls on its left texel and -2.0 on its right one.
    EXPECT_TRUE(RenderHarness::near(at(img, s.pixel({-2.0f, 0, 0})), Color{0, 0, 1, 1}, tol));
    // Half of 2.2 is 1.1, with fraction 0.1, so the grey texel shows. Half of 3.2 is 1.6, with
    // fraction 0.6, so the blue one does.
    EXPECT_TRUE(RenderHarness::near(at(img, s.pixel({2.2f, 0.3f, 0})), Color{0.5f, 0.5f, 0.5f, 1}, tol));
    EXPECT_TRUE(RenderHarness::near(at(img, s.pixel({3.2f, 0.3f, 0})), Color{0, 0, 1, 1}, tol));
    // Half of 1.8 is 0.9, so this is blue although it lies in the left half of the quad, where the
    // quad's own coordinates would give grey. Of the three points, this one tells world projection
    // from ordinary mapping.
    EXPECT_TRUE(RenderHarness::near(at(img, s.pixel({1.8f, 0.3f, 0})), Color{0, 0, 1, 1}, tol));
}

}  // namespace

// A whole skinned model from a binary glTF, playing a clip: two moments of the clip differ.
TEST_F(Scene3DRender, SkinnedModelPlayingAClipChangesBetweenFrames) {
    auto data = engine::Model::load_bytes(model_test::character_glb(), "character");
    ASSERT_TRUE(data);
    Scene s;
    s.look({0, 1.5f, 6}, {0, 1.2f, 0}, 40);
    s.world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
    s.sun({-0.3f, -1.0f, -0.5f}, Color{1, 1, 1}, 1.0f);
    auto* model = s.root->add_child(engine::Model::instantiate(data, "Character"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->animation_player(), nullptr);
    // The test goes no further if the clip cannot be played, since two pictures of an unmoving
    // model would say nothing about animation.
    ASSERT_TRUE(model->animation_player()->play("Attack"));
    // Advancing by zero keeps the clip at its start, so the first picture shows the pose at time 0
    // and not the rest pose.
    model->animation_player()->advance(0.0);
    const Image start = draw(s, "clip_start");
    model->animation_player()->advance(0.5);  // the hips turn a quarter about z
    const Image end = draw(s, "clip_end");
    ASSERT_FALSE(start.empty());
    // The loop below uses one index for both pictures, so their sizes must match.
    ASSERT_EQ(start.data().size(), end.data().size());
    size_t changed = 0;
    // Four bytes make one pixel. A pixel counts once if its red or green moves by more than 8 of
    // 255, which leaves out small rounding differences; blue and alpha are not compared.
    for (size_t i = 0; i < start.data().size(); i += 4)
        if (std::abs(int(start.data()[i]) - int(end.data()[i])) > 8 ||
            std::abs(int(start.data()[i + 1]) - int(end.data()[i + 1])) > 8)
            ++changed;
    EXPECT_GT(changed, 200u) << "the pose moved on screen";
}
