// The base map view: the portal funnel's geometry, the quad helper's winding, the cut-away
// feed, the portal's parts and pulse, and the mesh utilities.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/gfx/shader_program.h"
#include "engine/io/resources.h"
#include "engine/render/label3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/multimesh.h"
#include "engine/render/shader_material.h"
#include "game/dungeon/exit_portal.h"
#include "game/dungeon/map_view.h"
#include "game/dungeon/views.h"
#include "map_fixtures.h"

namespace {

using engine::Color;
using engine::MeshBuilder;
using engine::ParamValue;
using engine::ParamVec3;
using engine::ShaderMaterial;
using game::MapView;

// Opens the base's protected utilities and counts the hooks.
class ProbeView : public MapView {
public:
    using MapView::_box;
    using MapView::_commit;
    using MapView::_cutaway;
    using MapView::_cylinder;
    using MapView::_multimesh;
    using MapView::_part;
    using MapView::_quad;
    using MapView::_shader_material;
    using MapView::_tool;

    int builds = 0;
    int ticks = 0;
    // Runs one frame by hand, so a view can be stepped without a scene tree around it.
    void step(double delta) { _process(delta); }
    const game::DungeonMap* map() const { return _map; }
    const game::PaletteRef& theme() const { return _theme; }

protected:
    // Replaces the real construction with a counter: build() on a probe makes no geometry, and
    // what a test finds in the view was put there by the test.
    void _build() override { ++builds; }
    void _tick(double) override { ++ticks; }
};

// A parameter that is missing or of another type comes back as NaN. NaN is near nothing, so
// expect_near3 then fails with its label instead of std::get throwing.
ParamVec3 vec3_param(const ShaderMaterial& m, const std::string& name) {
    auto v = m.get_shader_parameter(name);
    if (!v || !std::holds_alternative<ParamVec3>(*v)) return {NAN, NAN, NAN};
    return std::get<ParamVec3>(*v);
}

void expect_near3(const ParamVec3& got, glm::vec3 want, const char* what) {
    EXPECT_NEAR(got[0], want.x, 1e-5f) << what;
    EXPECT_NEAR(got[1], want.y, 1e-5f) << what;
    EXPECT_NEAR(got[2], want.z, 1e-5f) << what;
}

TEST(PortalFunnel, GeometryNormalsWindingAndTextureCoordinates) {
    engine::MeshPtr mesh = game::portal::build_funnel();
    ASSERT_EQ(mesh->surface_count(), 1u);
    const engine::MeshSurface& s = mesh->surface(0);
    // Without indices each run of three positions is one triangle, which is what the loop below
    // walks. No vertex is shared, so every triangle can have a normal of its own.
    ASSERT_TRUE(s.indices.empty());
    // 48 x 18 x 2 = 1,728 candidates; the 48 slivers next to the throat are dropped.
    ASSERT_EQ(s.positions.size(), 1680u * 3u);
    // The loop indexes normals and uvs by position, so unequal sizes must stop the test here.
    ASSERT_EQ(s.normals.size(), s.positions.size());
    ASSERT_EQ(s.uvs.size(), s.positions.size());

    // The starting values lie outside the expected results. If no vertex sits on the rim or at the
    // throat, they stay at 0 and 10 and the radius checks after the loop fail.
    float min_z = 0.0f, max_r_mouth = 0.0f, min_r_throat = 10.0f;
    for (size_t t = 0; t < s.positions.size(); t += 3) {
        const glm::vec3 a = s.positions[t], b = s.positions[t + 1], c = s.positions[t + 2];
        const glm::vec3 n = s.normals[t];
        // All three corners carry the same normal, bit for bit: the funnel is flat shaded.
        EXPECT_EQ(s.normals[t + 1], n);
        EXPECT_EQ(s.normals[t + 2], n);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        // The funnel's axis is z, so the x and y of this centroid point away from the axis. A
        // negative dot product with the normal's x and y therefore means that the normal points
        // inward.
        const glm::vec3 m = (a + b + c) / 3.0f;
        // Toward the axis and a little out of the mouth.
        EXPECT_LT(glm::dot(glm::vec2(n.x, n.y), glm::vec2(m.x, m.y)), 0.0f) << t;
        EXPECT_GT(n.z, 0.0f);
        // Wound against the normal under the engine's clockwise front: (b - a) x (c - a)
        // points along it, so the engine's front faces the outside.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0.0f) << t;
        // The same winding seen through the engine's own helper, which has to give the direction
        // opposite to the stored normal. Turning the winding round would flip both this check and
        // the one above.
        EXPECT_LT(glm::dot(engine::triangle_front_normal(a, b, c), n), 0.0f) << t;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 p = s.positions[t + k];
            // Halfway down, at p.z = -0.675, v has to be 0.5.
            const glm::vec2 uv = s.uvs[t + k];
            EXPECT_GE(uv.x, 0.0f);
            EXPECT_LE(uv.x, 1.0f);
            // v is the ring's share of the depth: 0 at the rim, 1 at the throat.
            EXPECT_NEAR(uv.y, -p.z / 1.35f, 1e-5f);
            const float r = std::hypot(p.x, p.y);
            min_z = std::min(min_z, p.z);
            // The exact comparison picks out rim vertices only, and relies on the rim being built
            // at z = 0 with no rounding error. The throat is found in the same way through v being
            // exactly 1.
            if (p.z == 0.0f) max_r_mouth = std::max(max_r_mouth, r);
            if (uv.y == 1.0f) min_r_throat = std::min(min_r_throat, r);
        }
    }
    EXPECT_NEAR(min_z, -1.35f, 1e-6f);
    EXPECT_NEAR(max_r_mouth, 1.0f, 1e-6f);
    // Together with the mouth radius above: the funnel narrows from 1.0 to 0.06 and doesn't close
    // to a point.
    EXPECT_NEAR(min_r_throat, 0.06f, 1e-5f);
    // One mesh for the whole process.
    EXPECT_EQ(game::portal::funnel_mesh(), game::portal::funnel_mesh());
}

TEST(MapViewQuad, FrontFacesTheNormalWhicheverWayTheCornersRun) {
    struct Case {
        const char* name;
        std::array<glm::vec3, 4> corners;
        glm::vec3 normal;
    };
    // a to d form a unit square lying in the plane y = 0, e to h one standing in the plane x = 2.
    const glm::vec3 a{0, 0, 0}, b{1, 0, 0}, c{1, 0, 1}, d{0, 0, 1};
    const glm::vec3 e{2, 0, 0}, f{2, 1, 0}, g{2, 1, 1}, h{2, 0, 1};
    // Each square is listed in both directions for the same normal, and the flat one for both up
    // and down, so _quad can pass only by choosing the winding from the normal it is given.
    const std::vector<Case> cases = {
        {"floor listed one way", {a, b, c, d}, {0, 1, 0}},
        {"floor listed the other way", {a, d, c, b}, {0, 1, 0}},
        {"ceiling listed one way", {a, b, c, d}, {0, -1, 0}},
        {"ceiling listed the other way", {a, d, c, b}, {0, -1, 0}},
        {"wall facing +x", {e, f, g, h}, {1, 0, 0}},
        {"wall facing +x reversed", {e, h, g, f}, {1, 0, 0}},
        {"slanted normal", {a, b, c, d}, glm::normalize(glm::vec3(0.3f, 1, -0.2f))},
    };
    // Four different colours, paired with the corners by index, so that any swap between corners
    // shows.
    const std::vector<Color> colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (const Case& k : cases) {
        MeshBuilder builder;
        ProbeView::_quad(builder, k.corners, k.normal, colors);
        const engine::MeshSurface s = builder.to_surface();
        // Two triangles share four vertices. The loops below read up to index 5 and vertex 3,
        // hence the ASSERTs.
        ASSERT_EQ(s.indices.size(), 6u) << k.name;
        ASSERT_EQ(s.positions.size(), 4u) << k.name;
        std::set<std::tuple<float, float, float>> covered;
        for (size_t t = 0; t < 6; t += 3) {
            const glm::vec3 p0 = s.positions[s.indices[t]], p1 = s.positions[s.indices[t + 1]],
                            p2 = s.positions[s.indices[t + 2]];
            // Only the sign counts. The slanted normal isn't perpendicular to the square, yet its
            // y part is positive, so an upward front satisfies it.
            EXPECT_GT(glm::dot(engine::triangle_front_normal(p0, p1, p2), k.normal), 0.0f) << k.name;
        }
        for (size_t v = 0; v < 4; ++v) {
            // The vertices store the caller's normal as given, not one worked out from the
            // corners; the slanted case would show the difference.
            EXPECT_EQ(s.normals[v], k.normal) << k.name;
            // Each corner keeps its own colour, whatever order it was emitted in.
            for (size_t i = 0; i < 4; ++i) {
                // Vertices may be emitted in another order than the corners were listed, so they
                // are matched by position. Exact equality works because corners are copied without
                // arithmetic.
                if (s.positions[v] == k.corners[i]) {
                    EXPECT_EQ(s.colors[v], glm::vec4(colors[i].r, colors[i].g, colors[i].b, colors[i].a))
                        << k.name;
                }
            }
            covered.insert({s.positions[v].x, s.positions[v].y, s.positions[v].z});
        }
        // The set drops duplicates, so a size of 4 means that no corner was emitted twice in place
        // of another.
        EXPECT_EQ(covered.size(), 4u) << k.name;
    }
    // Without colours every corner stays white.
    MeshBuilder plain;
    ProbeView::_quad(plain, {a, b, c, d}, {0, 1, 0});
    for (const glm::vec4& col : plain.to_surface().colors) EXPECT_EQ(col, glm::vec4(1.0f));
}

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shader programs and other assets are loaded by the tests, so resources have to be up
        // first. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
        engine::ShaderProgram::clear_cache();
    }
    void TearDown() override {
        // Cached programs are dropped before the resources shut down, and again at the start of
        // each test, so no test sees a program loaded by an earlier one.
        engine::ShaderProgram::clear_cache();
        engine::resources::shutdown();
    }
    engine::ManualClock clock;

private:
    // Must stay declared after `clock`: members are destroyed in reverse order, so the scope ends
    // while the clock it was given still exists.
    engine::ScopedService<engine::Clock> _clock_scope{clock};
};

TEST_F(MapViewTest, BuildKeepsMapAndPaletteAndBuildsOnce) {
    game::DungeonMap map = dungeon_test::map_from_art({"###", "#.#", "###"});
    auto palette =
        std::make_shared<const game::Palette>(game::Palette{{game::PaletteKey::AMBIENT_ENERGY, 0.5}});
    ProbeView view;
    EXPECT_EQ(view.name(), "View");
    EXPECT_FALSE(view.built());
    // The default axis is already a unit vector, so a view whose axis nobody sets can still use it
    // as a direction.
    EXPECT_NEAR(glm::length(view.view_axis), 1.0f, 1e-6f);
    view.build(map, palette);
    EXPECT_TRUE(view.built());
    // The view keeps the address of the caller's map and takes no copy, so the map must outlive
    // the view.
    EXPECT_EQ(view.map(), &map);
    EXPECT_EQ(view.theme(), palette);
    EXPECT_EQ(view.builds, 1);
    // A missing palette reads as the empty one, never null.
    ProbeView other;
    other.build(map, nullptr);
    EXPECT_EQ(other.theme(), game::empty_palette());
    // The view classes build through the real base (this palette lacks the stone keys: the
    // stone view logs each once and goes on).
    engine::LogCapture quiet;
    game::DungeonView dungeon;
    dungeon.build(map, palette);
    EXPECT_TRUE(dungeon.built());
}

TEST_F(MapViewTest, CutawayParametersAndTheFocusFeed) {
    ProbeView view;
    view.view_axis = glm::normalize(glm::vec3(10, 12, 10));
    // No radius is passed, so this one shows the default of 3.6 in the table below.
    auto wall = view._cutaway(ShaderMaterial::create("dungeon/portal"));
    auto tree =
        view._cutaway(view._shader_material("dungeon/portal", {{"tint", Color{0.2f, 0.3f, 0.4f}}}), 4.5f);
    // view_axis is copied at registration.
    view.view_axis = glm::vec3(0, 1, 0);
    auto late = view._cutaway(ShaderMaterial::create("dungeon/portal"), 4.0f);

    struct Case {
        engine::ShaderMaterialPtr m;
        float radius;
        glm::vec3 axis;
    };
    const glm::vec3 offset_axis = glm::normalize(glm::vec3(10, 12, 10));
    // The first two materials keep the old axis although view_axis has changed since; only the
    // late one has (0, 1, 0). Code that sets view_axis must therefore do so before it registers
    // materials.
    for (const Case& k :
         std::vector<Case>{{wall, 3.6f, offset_axis}, {tree, 4.5f, offset_axis}, {late, 4.0f, {0, 1, 0}}}) {
        ASSERT_TRUE(k.m->get_shader_parameter("cutaway").has_value());
        EXPECT_EQ(std::get<bool>(*k.m->get_shader_parameter("cutaway")), true);
        EXPECT_FLOAT_EQ(std::get<float>(*k.m->get_shader_parameter("cut_radius")), k.radius);
        expect_near3(vec3_param(*k.m, "view_axis"), k.axis, "view_axis");
    }
    // Registering adds the cutaway parameters and leaves those set earlier in place.
    EXPECT_EQ(std::get<Color>(*tree->get_shader_parameter("tint")), (Color{0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(view.cutaway_materials().size(), 3u);

    // Without a focus nothing writes "focus", but the view's own step still runs.
    view.step(0.016);
    EXPECT_EQ(view.ticks, 1);
    EXPECT_FALSE(wall->get_shader_parameter("focus").has_value());

    // The focus node's world position raised by one unit, every frame.
    engine::Node3D holder("Holder");
    // The parent is offset so that local and world positions differ: (1, 0, 0) + (2, 0.5, -3) is
    // (3, 0.5, -3), and one unit up gives (3, 1.5, -3). Feeding the local position would give x =
    // 2.
    holder.set_position({1, 0, 0});
    auto* player = holder.emplace_child<engine::Node3D>("Player");
    player->set_position({2, 0.5f, -3});
    view.focus = player;
    view.step(0.016);
    for (const auto& m : view.cutaway_materials())
        expect_near3(vec3_param(*m, "focus"), {3, 1.5f, -3}, "focus");
    // Moved between two steps without setting `focus` again, which shows that the position is read
    // anew in each step: now (5, 0, 4), raised to (5, 1, 4).
    player->set_position({4, 0, 4});
    view.step(0.016);
    expect_near3(vec3_param(*late, "focus"), {5, 1, 4}, "focus moved");
    EXPECT_EQ(view.ticks, 3);
}

TEST_F(MapViewTest, PortalPartsFaceTheCamera) {
    ProbeView view;
    view.view_axis = glm::normalize(glm::vec3(10, 12, 10));
    // Called without build() before it: a portal needs neither map nor palette.
    engine::Node3D* portal = view.build_portal({4.8f, 0, 7.2f});
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->name(), "Portal");
    EXPECT_EQ(portal->parent(), &view);
    EXPECT_EQ(portal->position(), glm::vec3(4.8f, 0, 7.2f));
    EXPECT_EQ(portal->scale(), glm::vec3(1.0f));
    // Its front (+z) turned toward the camera's side on the ground.
    const glm::vec3 front = portal->transform().xform_vector({0, 0, 1});
    // On the ground the axis (10, 12, 10) points along (10, 10), which is (0.7071, 0.7071) at unit
    // length. The height of 12 plays no part, since the portal stands upright and only turns about
    // y.
    EXPECT_NEAR(front.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(front.z, std::sqrt(0.5f), 1e-5f);

    // The cast gives null both for a missing child and for one of another type, so the ASSERT
    // below covers both.
    auto* funnel = dynamic_cast<engine::MeshInstance3D*>(portal->find_child("Funnel"));
    ASSERT_NE(funnel, nullptr);
    EXPECT_EQ(funnel->mesh(), game::portal::funnel_mesh());
    EXPECT_EQ(funnel->position(), glm::vec3(0, 2.4f, 0));
    // With a mouth radius of 1, scaled by 2.2 and centred 2.4 up, the rim's lowest point is 0.2
    // above the ground. The depth becomes 1.35 x 1.25, about 1.69.
    EXPECT_TRUE(engine::approx_equal(funnel->scale(), {2.2f, 2.2f, 1.25f}));
    EXPECT_FALSE(funnel->cast_shadow());
    auto mat = std::dynamic_pointer_cast<ShaderMaterial>(funnel->material_override());
    ASSERT_NE(mat, nullptr);
    ASSERT_TRUE(mat->program()->loaded()) << mat->program()->error();
    EXPECT_EQ(mat->program()->path(), "dungeon/portal");
    // No parameter is set on the material, so the shader runs on its own defaults.
    EXPECT_TRUE(mat->params().values().empty());
    // The funnel's inside is its back side: the program must draw both.
    EXPECT_EQ(mat->render_state().cull, engine::CullMode::NONE);

    auto* light = dynamic_cast<engine::OmniLight3D*>(portal->find_child("Light"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->color(), MapView::PORTAL_LIGHT);
    // The full energy, before any step has run; the pulse in
    // AllPortalLightsPulseInStepWithTheClock only dips below it.
    EXPECT_FLOAT_EQ(light->energy(), 3.2f);
    EXPECT_FLOAT_EQ(light->range(), 11.0f);
    EXPECT_FLOAT_EQ(light->attenuation(), 1.3f);
    // Set 1.2 in front of the funnel's centre, on the side the portal faces.
    EXPECT_EQ(light->position(), glm::vec3(0, 2.4f, 1.2f));

    auto* label = dynamic_cast<engine::Label3D*>(portal->find_child("Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Portal");
    EXPECT_EQ(label->modulate(), (Color{0.75f, 0.84f, 1.0f}));
    EXPECT_EQ(label->outline_modulate(), (Color{0, 0, 0, 0.9f}));
    EXPECT_EQ(label->font_size(), 56);
    EXPECT_EQ(label->outline_size(), 14);
    EXPECT_FLOAT_EQ(label->pixel_size(), 0.012f);
    EXPECT_EQ(label->billboard(), engine::BillboardMode::ENABLED);
    EXPECT_EQ(label->position(), glm::vec3(0, 5.0f, 0));
}

TEST_F(MapViewTest, PortalGrowsWithOvershootAndSettles) {
    // The growth advances with the tree's frames, so this view sits in a real tree; calling step()
    // on a lone view is not what drives it here.
    engine::SceneTree tree;
    auto* view = tree.root()->emplace_child<ProbeView>();
    engine::Node3D* portal = view->build_portal({0, 0, 0}, true);
    EXPECT_FLOAT_EQ(portal->scale().x, 0.01f);
    float largest = 0.0f;
    // 60 frames of 0.02 make 1.2 seconds, long enough for the scale to pass its peak and come to
    // rest.
    for (int i = 0; i < 60; ++i) {
        tree.process_frame(0.02);
        // Sampled after every frame, because the overshoot is gone again by the end.
        largest = std::max(largest, portal->scale().x);
    }
    EXPECT_GT(largest, 1.02f) << "the back-out ease swings past full size";
    EXPECT_FLOAT_EQ(portal->scale().x, 1.0f);
    EXPECT_FLOAT_EQ(portal->scale().z, 1.0f);
}

TEST_F(MapViewTest, AllPortalLightsPulseInStepWithTheClock) {
    ProbeView view;
    view.build_portal({0, 0, 0});
    // The second portal is still growing; it pulses in the same way, since growth affects the
    // node's scale and not the light's energy.
    view.build_portal({9.6f, 0, 2.4f}, true);
    ASSERT_EQ(view.portal_lights().size(), 2u);
    const double half_pi = std::numbers::pi / 2.0;
    struct Case {
        uint64_t msec;
        float energy;
    };
    // The energy follows 3.2 x (0.85 + 0.15 x sin(1.7 t)), t in seconds. The sine is 0 at the
    // start, giving 2.72; it is 1 at about 924 ms, giving 3.2, and -1 at about 2772 ms, giving 3.2
    // x 0.7 = 2.24.
    const std::vector<Case> cases = {
        {0, 3.2f * 0.85f},
        {static_cast<uint64_t>(std::llround(half_pi / 1.7 * 1000.0)), 3.2f},         // the crest
        {static_cast<uint64_t>(std::llround(3.0 * half_pi / 1.7 * 1000.0)), 2.24f},  // the trough
        {1000, 3.2f * static_cast<float>(0.85 + 0.15 * std::sin(1.7))},
    };
    for (const Case& k : cases) {
        // The clock alone sets the phase. The step is 0.016 each time, so a pulse that summed up
        // deltas would miss these values, and lights built at different times would drift apart.
        clock.set_msec(k.msec);
        view.step(0.016);
        for (engine::OmniLight3D* l : view.portal_lights())
            EXPECT_NEAR(l->energy(), k.energy, 1e-4f) << k.msec;
    }
    // A portal freed by its owner drops out of the pulse.
    view.free_child(view.find_child("Portal"));
    // One light is gone by the time this step runs, so the pulse mustn't reach it through an old
    // pointer.
    view.step(0.016);
    EXPECT_EQ(view.portal_lights().size(), 1u);
}

TEST_F(MapViewTest, MeshUtilities) {
    ProbeView view;
    // _tool: one builder per key, made on first use.
    std::map<std::pair<int, int>, MeshBuilder> tools;
    // std::map doesn't move its entries when others are added, so this reference stays good after
    // the key {-1, 0} is inserted below.
    MeshBuilder& first = ProbeView::_tool(tools, std::pair{0, 0});
    EXPECT_EQ(&ProbeView::_tool(tools, std::pair{0, 0}), &first);
    EXPECT_NE(&ProbeView::_tool(tools, std::pair{-1, 0}), &first);
    EXPECT_EQ(first.primitive(), engine::PrimitiveType::TRIANGLES);
    ProbeView::_quad(first, {glm::vec3{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 0});

    auto ground = engine::StandardMaterial::create(Color{0.4f, 0.5f, 0.3f});
    engine::MeshInstance3D* chunk = view._commit(first, ground, "Ground_0_0");
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->parent(), &view);
    EXPECT_EQ(chunk->name(), "Ground_0_0");
    EXPECT_EQ(chunk->material_override(), ground);
    // One quad is two triangles, so the six indices show that the builder's content reached the
    // mesh.
    EXPECT_EQ(chunk->mesh()->surface(0).indices.size(), 6u);
    EXPECT_TRUE(chunk->cast_shadow());

    engine::Node3D* anchor = view.emplace_child<engine::Node3D>("Anchor");
    engine::MeshPtr box = ProbeView::_box({1, 2, 3});
    // The arguments are full side lengths, not half extents.
    EXPECT_TRUE(engine::approx_equal(box->aabb().size, {1, 2, 3}));
    // Hangs the part under the given node and not under the view. The last argument is the turn
    // about y, and a null material leaves the override empty.
    engine::MeshInstance3D* part = ProbeView::_part(anchor, box, nullptr, {1, 0, 2}, 0.5f);
    EXPECT_EQ(part->parent(), anchor);
    EXPECT_EQ(part->position(), glm::vec3(1, 0, 2));
    EXPECT_FLOAT_EQ(part->rotation().y, 0.5f);
    EXPECT_EQ(part->material_override(), nullptr);

    // A cone: top radius 0 at +height/2, 1.0 at the bottom.
    engine::MeshPtr cone = ProbeView::_cylinder(0.0f, 1.0f, 2.0f);
    // The cylinder is centred on its origin: a height of 2 spans y from -1 to 1, so whoever stands
    // one on the ground has to raise it by half its height.
    EXPECT_TRUE(engine::approx_equal(cone->aabb().position, {-1, -1, -1}, 1e-4f));
    EXPECT_TRUE(engine::approx_equal(cone->aabb().size, {2, 2, 2}, 1e-4f));

    // Instances: nothing for an empty list; otherwise one node, in order, shadows on request.
    const size_t before = view.child_count();
    EXPECT_EQ(view._multimesh(box, ground, {}), nullptr);
    EXPECT_EQ(view.child_count(), before);
    const std::vector<engine::Transform3D> at = {engine::Transform3D::from_translation({1, 0, 0}),
                                                 engine::Transform3D::from_translation({0, 0, 5})};
    for (bool shadows : {false, true}) {
        engine::MultiMeshInstance3D* mm = view._multimesh(box, ground, at, shadows);
        ASSERT_NE(mm, nullptr);
        EXPECT_EQ(mm->parent(), &view);
        EXPECT_EQ(mm->cast_shadow(), shadows);
        EXPECT_EQ(mm->material_override(), ground);
        ASSERT_EQ(mm->multimesh()->instance_count(), 2u);
        // Index 1 has to be the second transform, so instances can be matched to the list they
        // came from.
        EXPECT_EQ(mm->multimesh()->instance_transform(1).origin, glm::vec3(0, 0, 5));
        EXPECT_EQ(mm->multimesh()->mesh(), box);
    }
}

}  // namespace
