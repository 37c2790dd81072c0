// The mushroom mesh: a stalk standing from the ground to 0.16 and a domed cap sitting on it,
// each its own surface with its own material, the cap glowing when asked.
#include "game/dungeon/mushroom_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "engine/render/mesh.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/standard_material.h"

namespace {

using engine::Color;
using engine::StandardMaterial;

// The distinct heights and the distinct directions around the axis of a surface's vertices
// (rounded, points on the axis left out of the directions), and its bounds.
struct Shape {
    std::set<long> heights;
    std::set<long> angles;
    engine::AABB box;
};

Shape shape_of(const engine::MeshSurface& s) {
    Shape out;
    for (const glm::vec3& p : s.positions) {
        out.heights.insert(std::lround(p.y * 1e4));
        if (std::hypot(p.x, p.z) > 1e-5f) {
            long a = std::lround(std::atan2(p.z, p.x) * 1e3);
            if (a == std::lround(-M_PI * 1e3)) a = std::lround(M_PI * 1e3);  // one seam
            out.angles.insert(a);
        }
    }
    out.box = *s.compute_aabb();
    return out;
}

const StandardMaterial* standard(const engine::MeshSurface& s) {
    return dynamic_cast<const StandardMaterial*>(s.material.get());
}

TEST(MushroomMesh, AStalkFromTheGroundAndACapOnIt) {
    const engine::MeshPtr mesh = game::mushroom_mesh(Color{0.8f, 0.75f, 0.6f}, Color{0.3f, 0.9f, 0.7f}, true);
    ASSERT_EQ(mesh->surface_count(), 2u);
    const engine::MeshSurface& stalk = mesh->surface(game::mushroom::STALK);
    const engine::MeshSurface& cap = mesh->surface(game::mushroom::CAP);
    EXPECT_EQ(stalk.name, "stalk");
    EXPECT_EQ(cap.name, "cap");
    ASSERT_TRUE(stalk.is_consistent());
    ASSERT_TRUE(cap.is_consistent());

    const Shape s = shape_of(stalk);
    EXPECT_NEAR(s.box.position.y, 0.0f, 1e-6f);
    EXPECT_NEAR(s.box.end().y, 0.16f, 1e-6f);
    EXPECT_NEAR(s.box.end().x, 0.035f, 1e-6f) << "the foot is the wide end";
    EXPECT_EQ(s.heights, (std::set<long>{0, 1600})) << "one ring from top to foot";
    EXPECT_EQ(s.angles.size(), 6u) << "six sides";
    // The top rim is the narrow one.
    for (const glm::vec3& p : stalk.positions) {
        if (std::abs(p.y - 0.16f) < 1e-6f) {
            EXPECT_LE(std::hypot(p.x, p.z), 0.025f + 1e-6f);
        }
    }

    const Shape c = shape_of(cap);
    EXPECT_NEAR(c.box.position.y, 0.15f, 1e-6f) << "flat side down at 0.15";
    EXPECT_NEAR(c.box.end().y, 0.24f, 1e-6f) << "0.09 high";
    EXPECT_NEAR(c.box.end().x, 0.09f, 1e-6f);
    EXPECT_NEAR(c.box.position.z, -0.09f, 1e-5f);
    EXPECT_EQ(c.heights.size(), 4u) << "the pole and three rings down to the rim";
    EXPECT_EQ(c.angles.size(), 8u) << "eight segments";
    // The cap overlaps the stalk's top, so no gap shows between them.
    EXPECT_LT(c.box.position.y, s.box.end().y);
    // Both surfaces face outward: every normal of the dome's side points away from its axis or up.
    for (size_t i = 0; i < cap.positions.size(); ++i) {
        const glm::vec3 p = cap.positions[i] - glm::vec3(0.0f, 0.15f, 0.0f);
        if (p.y > 1e-5f) {
            EXPECT_GT(glm::dot(cap.normals[i], p), 0.0f) << i;
        }
    }
}

TEST(MushroomMesh, EachSurfaceHasItsOwnMaterialAndAGlowingCapShinesInItsColour) {
    struct Case {
        const char* name;
        Color cap;
        bool glows;
    } cases[] = {
        {"glowing", Color{0.35f, 0.95f, 0.8f}, true},
        {"plain", Color{0.7f, 0.2f, 0.15f}, false},
    };
    const Color stalk_color{0.85f, 0.8f, 0.7f};
    for (const Case& c : cases) {
        const engine::MeshPtr mesh = game::mushroom_mesh(stalk_color, c.cap, c.glows);
        const StandardMaterial* stalk = standard(mesh->surface(game::mushroom::STALK));
        const StandardMaterial* cap = standard(mesh->surface(game::mushroom::CAP));
        ASSERT_NE(stalk, nullptr) << c.name;
        ASSERT_NE(cap, nullptr) << c.name;
        EXPECT_NE(stalk, cap) << c.name;
        EXPECT_EQ(stalk->albedo_color, stalk_color) << c.name;
        EXPECT_FLOAT_EQ(stalk->roughness, 0.8f) << c.name;
        EXPECT_EQ(stalk->uniforms().emission, glm::vec3(0.0f)) << c.name << ": the stalk never glows";
        EXPECT_EQ(cap->albedo_color, c.cap) << c.name;
        EXPECT_FLOAT_EQ(cap->roughness, 0.6f) << c.name;
        if (c.glows) {
            EXPECT_EQ(cap->emission, c.cap) << c.name;
            EXPECT_FLOAT_EQ(cap->emission_energy, 2.5f) << c.name;
        } else {
            EXPECT_EQ(cap->uniforms().emission, glm::vec3(0.0f)) << c.name;
        }
        // An instance of it draws each surface with that surface's material.
        engine::MeshInstance3D node("Mushroom", mesh);
        EXPECT_EQ(node.active_material(game::mushroom::STALK).get(), stalk) << c.name;
        EXPECT_EQ(node.active_material(game::mushroom::CAP).get(), cap) << c.name;
    }
    // Two meshes share no material, so a view may tint one without touching the other.
    const engine::MeshPtr a = game::mushroom_mesh(stalk_color, Color{}, false);
    const engine::MeshPtr b = game::mushroom_mesh(stalk_color, Color{}, false);
    EXPECT_NE(a->surface(0).material, b->surface(0).material);
}

}  // namespace
