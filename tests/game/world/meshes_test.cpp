// The primitive factory's shapes and the height of models.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/render/mesh_instance.h"
#include "engine/render/node3d.h"
#include "game/world/meshes.h"

namespace {

namespace Meshes = game::Meshes;

// Sizes are read from each mesh's bounding box. Radii count twice and heights once: a cylinder of
// radius 0.5 is 1.0 wide, and the cone's width of 1.6 comes from the larger of its two radii, 0.8.
TEST(Meshes, PrimitivesHaveTheirSizesAndAreNew) {
    struct Case {
        const char* name;
        engine::MeshPtr mesh;
        glm::vec3 size;
    };
    const std::vector<Case> cases = {
        {"box", Meshes::box({0.11f, 0.11f, 0.6f}), {0.11f, 0.11f, 0.6f}},
        {"cylinder", Meshes::cylinder(0.5f, 0.5f, 2.0f), {1.0f, 2.0f, 1.0f}},
        {"cone", Meshes::cylinder(0.0f, 0.8f, 1.5f), {1.6f, 1.5f, 1.6f}},
        {"sphere", Meshes::sphere(0.14f, 0.28f), {0.28f, 0.28f, 0.28f}},
        {"ellipsoid", Meshes::sphere(0.24f, 0.42f, 12, 6), {0.48f, 0.42f, 0.48f}},
        // Six slices around the axis: a hexagon, corner to corner along x.
        {"torus", Meshes::torus(0.82f, 1.0f), {2.0f, 0.18f, 1.7320508f}},
    };
    for (const Case& k : cases) {
        ASSERT_NE(k.mesh, nullptr) << k.name;
        const engine::AABB box = k.mesh->aabb();
        EXPECT_TRUE(engine::approx_equal(box.size, k.size, 2e-3f))
            << k.name << ": " << box.size.x << " " << box.size.y << " " << box.size.z;
        // Shapes are centred on their origin, so whoever places one on the ground has to lift it
        // by half its height.
        EXPECT_TRUE(engine::approx_equal(box.center(), glm::vec3(0.0f), 2e-3f)) << k.name;
    }
    // Equal sizes still give separate meshes; nothing is cached.
    EXPECT_NE(Meshes::box({1, 1, 1}), Meshes::box({1, 1, 1}));
}

// Height means the highest point of all meshes above the root's own origin, not the distance from
// bottom to top. Without a mesh it is 1.8, and a real result is never below 0.5.
TEST(Meshes, HeightOfAModel) {
    using Build = std::function<void(engine::Node3D&)>;
    auto add_box = [](engine::Node& parent, glm::vec3 size, glm::vec3 at) {
        auto* m = parent.emplace_child<engine::MeshInstance3D>("Mesh", Meshes::box(size));
        m->set_position(at);
        return m;
    };
    struct Case {
        const char* name;
        Build build;
        float height;
    };
    const std::vector<Case> cases = {
        {"no meshes", [](engine::Node3D& r) { r.emplace_child<engine::Node3D>("Empty"); }, 1.8f},
        {"a mesh node without a mesh",
         [](engine::Node3D& r) { r.emplace_child<engine::MeshInstance3D>("M"); }, 1.8f},
        {"low model raised to the least height",
         [&](engine::Node3D& r) {
             add_box(r, {1, 0.3f, 1}, {0, 0.15f, 0});
         },
         0.5f},
        {"standing box",
         [&](engine::Node3D& r) {
             add_box(r, {1, 1.6f, 1}, {0, 0.8f, 0});
         },
         1.6f},
        {"merged parts",
         [&](engine::Node3D& r) {
             add_box(r, {1, 1, 1}, {0, 0.5f, 0});
             add_box(r, {0.4f, 0.4f, 0.4f}, {0, 2.0f, 0});  // top at 2.2
         },
         2.2f},
        {"nested and scaled, through a plain node",
         [&](engine::Node3D& r) {
             // A node without a 3D transform sits between root and model, so the search must pass
             // through it and still apply the transforms below.
             auto* plain = r.emplace_child<engine::Node>("Plain");
             auto* model = plain->emplace_child<engine::Node3D>("Model");
             model->set_position({0, 1, 0});
             model->set_scale(2.0f);
             add_box(*model, {1, 1, 1}, {0, 0, 0});  // spans 0 .. 2 in the root's space
         },
         2.0f},
        {"hidden parts still count",
         [&](engine::Node3D& r) {
             add_box(r, {1, 3, 1}, {0, 1.5f, 0})->hide();
         },
         3.0f},
        {"sunk below the ground",
         [&](engine::Node3D& r) {
             // The box reaches from -0.3 to 0.7; only the part above the origin counts, giving 0.7
             // and not 1.
             add_box(r, {1, 1, 1}, {0, 0.2f, 0});
         },
         0.7f},
    };
    for (const Case& k : cases) {
        // Placement and scale above the model are chosen to show up if they leak in: the standing
        // box of 1.6 would become 6.4 from the root's scale alone.
        engine::Node3D outer("Outer");
        outer.set_position({0, 10, 0});
        auto* root = outer.emplace_child<engine::Node3D>("Root");
        root->set_position({5, 3, 0});  // the root's own placement does not count
        root->set_scale(4.0f);
        k.build(*root);
        EXPECT_NEAR(Meshes::height_of(root), k.height, 1e-4f) << k.name;
    }
    EXPECT_FLOAT_EQ(Meshes::height_of(nullptr), 1.8f);
}

}  // namespace
