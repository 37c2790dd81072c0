// Mesh instances and multimeshes: material precedence, drawing switches, per-instance data.
#include "engine/render/mesh_instance.h"

#include <gtest/gtest.h>

#include "engine/render/multimesh.h"
#include "engine/render/primitives.h"
#include "tests/engine/render/mesh_checks.h"

namespace engine {
namespace {

// Materials are the renderer's type; these tests only need distinct non-null handles.
MaterialPtr fake_material(int& tag) {
    // The shared pointer owns the int but is typed as a Material, through the aliasing
    // constructor. The address is unique while a handle lives, which is enough for equality
    // checks. It must not be dereferenced as a Material, because only an int lies behind it.
    auto owner = std::make_shared<int>(tag);
    return MaterialPtr(owner, reinterpret_cast<Material*>(owner.get()));
}

TEST(MeshInstance3D, MaterialPrecedenceAndSwitches) {
    int tags[3] = {1, 2, 3};
    const MaterialPtr own = fake_material(tags[0]), per_surface = fake_material(tags[1]),
                      all = fake_material(tags[2]);
    auto mesh = primitives::box({1, 1, 1});
    mesh->set_surface_material(0, own);
    mesh->set_surface_name(0, "Body");

    // Precedence is checked from the bottom up: the mesh's own material, then the override of one
    // surface, then the override of the whole instance. surface_material(0) still gives the mesh's
    // own afterwards, since it looks past both overrides.
    MeshInstance3D inst("inst", mesh);
    EXPECT_EQ(inst.surface_name(0), "Body");
    EXPECT_EQ(inst.active_material(0), own);
    inst.set_surface_override_material(0, per_surface);
    EXPECT_EQ(inst.active_material(0), per_surface);
    inst.set_material_override(all);
    EXPECT_EQ(inst.active_material(0), all);
    EXPECT_EQ(inst.surface_material(0), own);
    EXPECT_EQ(inst.surface_override_material(7), nullptr);
    EXPECT_EQ(inst.surface_name(7), "");

    inst.set_transparency(1.7f);
    EXPECT_EQ(inst.transparency(), 1.0f);
    inst.set_transparency(NAN);
    EXPECT_EQ(inst.transparency(), 0.0f);
    // Layers are zero-based bits. With layer 3 on and layer 0 off the mask is exactly 8, so no
    // other layer starts switched on. Layer 40 does not fit a 32-bit mask and must read as off.
    inst.set_layer(3, true);
    inst.set_layer(0, false);
    EXPECT_EQ(inst.layers(), 1u << 3);
    EXPECT_FALSE(inst.in_layer(40));
    EXPECT_TRUE(inst.cast_shadow());
    EXPECT_FALSE(MultiMeshInstance3D().cast_shadow());

    inst.set_mesh(nullptr);
    EXPECT_FALSE(inst.local_aabb());
}

TEST(MultiMesh, InstancesTransformsNormalsAndBounds) {
    auto mm = MultiMesh::create(primitives::box({2, 2, 2}), true);
    glm::mat3 shear(1.0f);
    // glm stores columns, so this sends the y axis to (1, 1, 0) and leaves x alone. The plain
    // matrix would tilt the normal (0, 1, 0) to (1, 1, 0), whose dot product with the tangent is
    // 1; the inverse transpose keeps it at (0, 1, 0), giving 0.
    shear[1] = {1.0f, 1.0f, 0.0f};
    const Transform3D cases[] = {Transform3D::from_translation({10, 0, 0}),
                                 Transform3D::from_components({0, 5, 0}, {0, 0.5f, 0}, {1, 3, 1}),
                                 Transform3D(shear, {0, 0, -10}), Transform3D::from_scale({0, 1, 1})};
    mm->set_instance_count(4);
    for (size_t i = 0; i < 4; ++i) mm->set_instance_transform(i, cases[i]);
    mm->set_instance_color(1, glm::vec4(1, 0, 0, 0.5f));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mm->instance_transform(i), cases[i]);
        // The normal matrix keeps normals perpendicular to transformed surfaces.
        const glm::vec3 n(0, 1, 0), tangent(1, 0, 0);
        if (cases[i].is_invertible()) {
            EXPECT_NEAR(glm::dot(mm->instance_normal_matrix(i) * n, cases[i].xform_vector(tangent)), 0.0f,
                        1e-5f);
        } else {
            // The last case scales x by 0 and has no inverse, so the normal matrix falls back to
            // identity.
            EXPECT_EQ(mm->instance_normal_matrix(i), glm::mat3(1.0f));
        }
    }
    EXPECT_EQ(mm->instance_color(0), glm::vec4(1.0f));
    EXPECT_EQ(mm->instance_color(1), glm::vec4(1, 0, 0, 0.5f));

    std::optional<AABB> box = mm->aabb();
    ASSERT_TRUE(box);
    std::optional<AABB> want;
    for (const Transform3D& t : cases) merge_into(want, mm->mesh()->aabb().transformed(t));
    EXPECT_EQ(*box, *want);

    // Out of range: ignored, reads give identity and white.
    const uint64_t rev = mm->revision();
    mm->set_instance_transform(9, Transform3D::from_translation({1000, 0, 0}));
    EXPECT_EQ(mm->revision(), rev);
    EXPECT_EQ(mm->instance_transform(9), Transform3D());
    EXPECT_EQ(mm->instance_color(9), glm::vec4(1.0f));

    // The bounds follow edits of the instances and of the mesh.
    mm->set_instance_transform(0, Transform3D::from_translation({50, 0, 0}));
    EXPECT_EQ(mm->aabb()->end().x, 51.0f);
    // The edit goes to the mesh and not through the multimesh, whose bounds must still pick it up.
    // Instance 0 moves only along x, so the z of 40 arrives unchanged, while the sheared instance,
    // set back by 10, reaches only 30.
    mm->mesh()->edit_surface(0).positions[0] = {0, 0, 40};
    EXPECT_EQ(mm->aabb()->end().z, 40.0f);
    MultiMeshInstance3D node("studs", mm);
    EXPECT_EQ(node.local_aabb(), mm->aabb());

    mm->set_instance_count(0);
    EXPECT_FALSE(mm->aabb());
    EXPECT_GT(mm->revision(), rev);
}

TEST(MultiMesh, RewritingEveryFrameDoesNotReallocateOnceGrown) {
    MultiMesh mm(primitives::quad({1, 1}));
    mm.set_instance_count(64);
    // Taken once the storage has grown to 64 instances, so a different pointer later means a
    // reallocation.
    const Transform3D* storage = mm.transforms().data();
    uint64_t last = mm.revision();
    for (size_t frame = 0; frame < 20; ++frame) {
        // Gives 0, 37, 9, 46, 18 and so on: the count both shrinks and grows between frames but
        // stays within 0 to 64, the size already reached.
        const size_t n = (frame * 37) % 65;
        mm.set_instance_count(n);
        for (size_t i = 0; i < n; ++i)
            mm.set_instance_transform(i, Transform3D::from_translation({float(i), 0, 0}));
        EXPECT_EQ(mm.transforms().data(), storage) << frame;
        if (n > 0) {
            EXPECT_GT(mm.revision(), last);
        }
        last = mm.revision();
        // Regrown instances start clean, not with last frame's leftovers.
        if (n > 0) {
            EXPECT_EQ(mm.instance_color(n - 1), glm::vec4(1.0f));
        }
    }
}

}  // namespace
}  // namespace engine
