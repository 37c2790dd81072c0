// Materials on the CPU: what the shaders receive (colours converted once, nothing else), the
// pass each material draws in, the vertex packing that keeps vertex colours as they are, and
// the drawing order of a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/camera3d.h"
#include "engine/render/color_space.h"
#include "engine/render/gl_mesh.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/multimesh.h"
#include "engine/render/primitives.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"

namespace {

using engine::BlendMode;
using engine::Color;
using engine::CullMode;
using engine::MaterialPass;
using engine::ParamValue;
using engine::StandardMaterial;

TEST(ColorSpace, TransferCurveAndItsInverse) {
    // 0.04045 is where the curve's straight part meets its power part, the place where two
    // branches could disagree, so both directions are checked there; 0 and 1 map to themselves.
    struct Case {
        float display, linear;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.21404f}, {0.04045f, 0.0031308f}, {0.735357f, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(engine::srgb_to_linear(c.display), c.linear, 1e-4f) << c.display;
        EXPECT_NEAR(engine::linear_to_srgb(c.linear), c.display, 1e-4f) << c.linear;
    }
    // Alpha is coverage: never converted. Energy scales the converted colour.
    const Color c = engine::to_linear(Color{0.5f, 1.0f, 0.0f, 0.5f});
    EXPECT_NEAR(c.r, 0.21404f, 1e-4f);
    EXPECT_EQ(c.a, 0.5f);
    const glm::vec3 e = engine::linear_rgb(Color{0.5f, 0.5f, 0.5f}, 3.0f);
    EXPECT_NEAR(e.x, 3.0f * 0.21404f, 1e-3f);
    EXPECT_EQ(engine::srgb_to_linear(NAN), 0.0f);
}

TEST(StandardMaterialUniforms, OnlyColoursAreConvertedAndNumbersAreClamped) {
    StandardMaterial m;
    // 0.5 is used throughout because a stray conversion would show: it would arrive as 0.214. A
    // blue of 1.0 is unchanged by the curve, so it can be compared exactly.
    m.albedo_color = Color{0.5f, 0.25f, 1.0f, 0.5f};
    m.emission = Color{0.5f, 0.0f, 0.0f};
    m.emission_energy = 2.0f;
    m.metallic = 0.5f;
    m.roughness = 0.5f;
    m.specular = 0.5f;
    m.rim = 0.5f;
    m.rim_tint = 0.5f;
    m.uv_scale = {0.5f, 4.0f};
    m.triplanar_sharpness = 0.5f;
    const engine::StandardMaterialUniforms u = m.uniforms();
    EXPECT_NEAR(u.albedo.r, engine::srgb_to_linear(0.5f), 1e-6f);
    EXPECT_NEAR(u.albedo.g, engine::srgb_to_linear(0.25f), 1e-6f);
    EXPECT_EQ(u.albedo.b, 1.0f);
    EXPECT_EQ(u.albedo.a, 0.5f) << "alpha is not a colour";
    // Energy multiplies after the conversion: 2 * 0.214 = 0.428. Scaling first would give 1.0,
    // which converts to 1.0.
    EXPECT_NEAR(u.emission.r, 2.0f * engine::srgb_to_linear(0.5f), 1e-6f);
    // The 0.5s that are not colours arrive as 0.5.
    for (float v :
         {u.metallic, u.roughness, u.specular, u.rim, u.rim_tint, u.uv_scale.x, u.triplanar_sharpness}) {
        EXPECT_EQ(v, 0.5f);
    }
    EXPECT_EQ(u.uv_scale.y, 4.0f);

    StandardMaterial bad;
    bad.metallic = 3.0f;
    bad.roughness = -1.0f;
    bad.specular = NAN;
    bad.emission_energy = -5.0f;
    bad.emission = Color{1, 1, 1};
    const engine::StandardMaterialUniforms b = bad.uniforms();
    // Metallic and roughness are held to 0..1. NaN has no nearer end to clamp to and becomes 0.5,
    // and the negative energy counts as 0, so the white emission goes black.
    EXPECT_EQ(b.metallic, 1.0f);
    EXPECT_EQ(b.roughness, 0.0f);
    EXPECT_EQ(b.specular, 0.5f);
    EXPECT_EQ(b.emission, glm::vec3(0.0f));
}

TEST(ShaderMaterialParams, ColourParametersReachTheShaderLinearOthersAsSet) {
    engine::ShaderMaterial m;
    m.set_shader_parameter("tint", Color{0.5f, 0.5f, 0.5f, 0.25f});
    m.set_shader_parameter("axis", engine::ParamVec3{0.5f, 0.5f, 0.5f});
    // The same four-number shape as a colour but a different type: the stored type decides whether
    // a value is converted, not its numbers.
    m.set_shader_parameter("weights", engine::ParamVec4{0.5f, 0.5f, 0.5f, 0.5f});
    m.set_shader_parameter("radius", 0.5);
    m.set_shader_parameter("cutaway", true);
    // Read back as given.
    EXPECT_EQ(m.get_shader_parameter("tint"), ParamValue(Color{0.5f, 0.5f, 0.5f, 0.25f}));
    EXPECT_EQ(m.get_shader_parameter("radius"), ParamValue(0.5f));
    EXPECT_FALSE(m.get_shader_parameter("missing").has_value());
    // Uploaded: the colour converted (alpha kept), vectors and numbers untouched.
    const engine::ShaderParams& gpu = m.gpu_params();
    const Color tint = std::get<Color>(*gpu.get("tint"));
    EXPECT_NEAR(tint.r, engine::srgb_to_linear(0.5f), 1e-6f);
    EXPECT_EQ(tint.a, 0.25f);
    EXPECT_EQ(*gpu.get("axis"), ParamValue(engine::ParamVec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(*gpu.get("weights"), ParamValue(engine::ParamVec4{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(*gpu.get("radius"), ParamValue(0.5f));
    EXPECT_EQ(*gpu.get("cutaway"), ParamValue(true));
    // Setting a colour again converts the new value, not the converted one.
    m.set_shader_parameter("tint", Color{1, 1, 1, 1});
    // gpu_params() is asked again after each change: the converted set has to follow both a new
    // value and an erased one.
    EXPECT_EQ(std::get<Color>(*m.gpu_params().get("tint")).r, 1.0f);
    m.erase_shader_parameter("tint");
    EXPECT_EQ(m.gpu_params().get("tint"), nullptr);

    // A duplicate is a separate material with the same parameters.
    auto copy = m.duplicate();
    EXPECT_NE(copy->id(), m.id());
    auto* shader_copy = dynamic_cast<engine::ShaderMaterial*>(copy.get());
    ASSERT_NE(shader_copy, nullptr);
    shader_copy->set_shader_parameter("radius", 2.0);
    EXPECT_EQ(m.get_shader_parameter("radius"), ParamValue(0.5f));
}

TEST(MaterialRenderState, FlagsChooseThePassCullingAndDepthWrites) {
    // Additive wins when both flags are set, as the last case shows. Culling follows its own flag
    // whatever the pass, and just the opaque pass writes depth and casts shadows.
    struct Case {
        bool transparent, additive, cull_disabled;
        MaterialPass pass;
        BlendMode blend;
        CullMode cull;
        bool depth_write;
    } cases[] = {
        {false, false, false, MaterialPass::OPAQUE, BlendMode::NONE, CullMode::BACK, true},
        {true, false, false, MaterialPass::TRANSPARENT, BlendMode::ALPHA, CullMode::BACK, false},
        {false, true, true, MaterialPass::ADDITIVE, BlendMode::ADDITIVE, CullMode::NONE, false},
        {true, true, false, MaterialPass::ADDITIVE, BlendMode::ADDITIVE, CullMode::BACK, false},
    };
    for (const Case& c : cases) {
        StandardMaterial m;
        m.transparent = c.transparent;
        m.additive = c.additive;
        m.cull_disabled = c.cull_disabled;
        const engine::RenderState s = m.render_state();
        EXPECT_EQ(m.pass(), c.pass);
        EXPECT_EQ(s.blend, c.blend);
        EXPECT_EQ(s.cull, c.cull);
        EXPECT_EQ(s.depth_write, c.depth_write);
        EXPECT_EQ(m.casts_shadow(), c.pass == MaterialPass::OPAQUE);
    }
    StandardMaterial billboard;
    billboard.billboard = engine::BillboardMode::FIXED_Y;
    EXPECT_FALSE(billboard.casts_shadow()) << "the shadow pass does not turn billboards";

    // A shader material takes its program's declared state unless one is set on it.
    auto program = engine::ShaderProgram::from_text(
        "test/additive",
        "#render blend_add cull_none\n#stage vertex\nvoid main() {}\n#stage fragment\nvoid main() {}\n");
    // The program's text declares blend_add, so the material starts out additive. A default
    // RenderState set on the material takes the place of that declaration and moves it to the
    // opaque pass.
    engine::ShaderMaterial sm(program);
    EXPECT_EQ(sm.pass(), MaterialPass::ADDITIVE);
    sm.set_render_state(engine::RenderState{});
    EXPECT_EQ(sm.pass(), MaterialPass::OPAQUE);
}

TEST(ModelMaterials, FileColoursSurviveTheOneConversion) {
    engine::ModelMaterialInfo info;
    info.base_color = Color{0.2f, 0.5f, 0.8f, 0.6f};  // linear, as files give them
    info.metallic = 0.3f;
    info.roughness = 0.7f;
    info.emissive = {2.0f, 1.0f, 0.0f};
    info.alpha_mode = engine::ModelMaterialInfo::AlphaMode::BLEND;
    info.double_sided = true;
    auto m = engine::standard_material_from_model(info);
    // uniforms() converts from display to linear, so the loader must first have stored the file's
    // linear values as display colours. A file value of 0.5 is held as about 0.735 and comes back
    // as 0.5; stored as it came, it would be darkened to 0.214. Emission above 1 must survive the
    // trip too.
    const engine::StandardMaterialUniforms u = m->uniforms();
    EXPECT_NEAR(u.albedo.r, 0.2f, 1e-5f);
    EXPECT_NEAR(u.albedo.g, 0.5f, 1e-5f);
    EXPECT_NEAR(u.albedo.b, 0.8f, 1e-5f);
    EXPECT_NEAR(u.albedo.a, 0.6f, 1e-6f);
    EXPECT_NEAR(u.emission.r, 2.0f, 1e-4f);
    EXPECT_NEAR(u.emission.g, 1.0f, 1e-4f);
    EXPECT_EQ(m->pass(), MaterialPass::TRANSPARENT);
    EXPECT_TRUE(m->cull_disabled);
    EXPECT_EQ(u.metallic, 0.3f);
    info.alpha_mode = engine::ModelMaterialInfo::AlphaMode::MASK;
    info.alpha_cutoff = 0.4f;
    auto masked = engine::standard_material_from_model(info);
    // Masking is not blending: despite the base alpha of 0.6 the material stays opaque, and the
    // cutoff travels as alpha_scissor.
    EXPECT_EQ(masked->pass(), MaterialPass::OPAQUE);
    EXPECT_EQ(masked->uniforms().alpha_scissor, 0.4f);
}

TEST(MeshPacking, VertexColoursAndWeightsGoAsStoredAndSurfacesShareOneIndexBuffer) {
    auto mesh = engine::Mesh::create();
    engine::MeshSurface a;
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    a.colors = {{0.5f, 0.25f, 2.0f, 0.1f}, {0, 0, 0, 0}, {1, 1, 1, 1}};  // weights, not colours
    a.indices = {0, 2, 1};
    ASSERT_TRUE(mesh->add_surface(a));
    engine::MeshSurface b;  // unindexed, no normals or colours
    b.positions = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {7, 7, 7}};
    b.primitive = engine::PrimitiveType::LINES;
    b.bone_indices = {{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {63, 0, 0, 0}};
    b.bone_weights = {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    ASSERT_TRUE(mesh->add_surface(b));

    engine::gl3d::PackedMesh p;
    engine::gl3d::pack_mesh(*mesh, p);
    using engine::gl3d::VERTEX_FLOATS;
    // Three vertices from a and four from b. Within a vertex the checks below read the normal at
    // float 3, the colour at 6, the bone indices at 14 and their weights at 18; a change to the
    // layout has to move these offsets.
    ASSERT_EQ(p.vertices.size(), 7 * VERTEX_FLOATS);
    const float* v0 = &p.vertices[0];
    EXPECT_EQ(std::vector<float>(v0 + 6, v0 + 10), (std::vector<float>{0.5f, 0.25f, 2.0f, 0.1f}));
    EXPECT_EQ(std::vector<float>(v0 + 3, v0 + 6), (std::vector<float>{0, 1, 0}))
        << "missing normals point up";
    const float* v3 = &p.vertices[3 * VERTEX_FLOATS];
    EXPECT_EQ(std::vector<float>(v3 + 6, v3 + 10), (std::vector<float>{1, 1, 1, 1}))
        << "missing colours are white";
    EXPECT_EQ(std::vector<float>(v3 + 14, v3 + 22), (std::vector<float>{1, 2, 3, 4, 0.5f, 0.5f, 0, 0}));
    // Surface b's indices are generated and offset past surface a's vertices.
    EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 2, 1, 3, 4, 5, 6}));
    ASSERT_EQ(p.surfaces.size(), 2u);
    EXPECT_EQ(p.surfaces[1].first_index, 3u);
    EXPECT_EQ(p.surfaces[1].index_count, 4u);
    EXPECT_EQ(p.surfaces[1].primitive, engine::PrimitiveType::LINES);

    // A surface broken after adding draws nothing; the others keep their ranges.
    mesh->edit_surface(0).indices = {0, 1, 9};
    engine::gl3d::pack_mesh(*mesh, p);
    EXPECT_EQ(p.surfaces[0].index_count, 0u);
    EXPECT_EQ(p.surfaces[1].first_index, 0u);
    // b's indices now start at 0, so a's vertices are left out along with its indices. p is
    // reused, which shows that packing replaces old contents.
    EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST(InstancePacking, TransformColumnsThenColourWhiteWhenColoursAreOff) {
    auto mm = engine::MultiMesh::create(engine::primitives::box({1, 1, 1}), false);
    mm->set_instance_count(2);
    mm->set_instance_transform(1, engine::Transform3D(glm::mat3(2.0f), {1, 2, 3}));
    mm->set_instance_color(1, glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));
    std::vector<float> out;
    engine::gl3d::pack_instances(*mm, out);
    ASSERT_EQ(out.size(), 2 * engine::gl3d::INSTANCE_FLOATS);
    const float* i1 = &out[engine::gl3d::INSTANCE_FLOATS];
    EXPECT_EQ(std::vector<float>(i1, i1 + 20),
              (std::vector<float>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1, 1, 1, 1, 1}));
    mm->set_use_colors(true);
    // Set again once colours are on, so the check does not rest on what became of the value given
    // while they were off. With 20 floats per instance, the colour of the second starts at 20 + 16
    // = 36.
    mm->set_instance_color(1, glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));
    engine::gl3d::pack_instances(*mm, out);
    EXPECT_EQ(std::vector<float>(out.begin() + 36, out.end()), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}))
        << "instance colours are not converted either";

    // Joints: the first three rows of each matrix, at most 64.
    glm::mat4 j(1.0f);
    // In glm j[3] is the translation column. Joints are packed by rows, so 7, 8 and 9 end up last
    // in their rows, unlike the instance transforms above, which go by columns. The constant
    // bottom row is dropped, leaving 12 floats instead of 16, and 70 matrices are cut to 64.
    j[3] = glm::vec4(7, 8, 9, 1);
    std::vector<float> joints;
    engine::gl3d::pack_joints(std::vector<glm::mat4>(70, j), joints);
    ASSERT_EQ(joints.size(), 64u * 12u);
    EXPECT_EQ(std::vector<float>(joints.begin(), joints.begin() + 12),
              (std::vector<float>{1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9}));
}

// The order of a frame, built headless from a small tree in front of a camera looking down -z.
class DrawOrder : public ::testing::Test {
protected:
    DrawOrder() {
        camera = root.emplace_child<engine::Camera3D>("Camera");
        camera->make_current();
        world.root = &root;
    }
    engine::MeshInstance3D* add(const char* name, float z, engine::MaterialPtr m, float x = 0.0f) {
        auto* n = root.emplace_child<engine::MeshInstance3D>(name, box, std::move(m));
        n->set_position({x, 0, z});
        return n;
    }
    // Rebuilds list and returns the node names in drawing order. Tests that look into list
    // afterwards depend on this call having run first. An overlay is an item of its own under the
    // same node, so the suffix tells the two apart.
    std::vector<std::string> order() {
        engine::build_draw_list(world, 1.0f, &fallback, list);
        std::vector<std::string> names;
        for (const auto& item : list.items) {
            const auto& r = list.renderables[item.renderable];
            names.push_back(r.node->name() + (item.overlay ? "+overlay" : ""));
        }
        return names;
    }
    static std::shared_ptr<StandardMaterial> blended(bool additive, int priority = 0) {
        auto m = StandardMaterial::create();
        m->transparent = !additive;
        m->additive = additive;
        m->render_priority = priority;
        return m;
    }

    // world holds a pointer to root, so root is declared first and is therefore destroyed after
    // it.
    engine::Node3D root{"Root"};
    engine::Camera3D* camera = nullptr;
    engine::World3D world;
    engine::SceneDrawList list;
    StandardMaterial fallback;
    engine::MeshPtr box = engine::primitives::box({1, 1, 1});
};

TEST_F(DrawOrder, OpaqueNearFirstThenTransparentFarFirstThenAdditive) {
    auto opaque = StandardMaterial::create();
    // Nodes are added out of order so that the result cannot come from insertion. Opaque boxes go
    // near first so the depth test can reject hidden pixels; blended ones go far first because
    // each mixes with what is already drawn behind it.
    add("add_near", -3, blended(true));
    add("glass_near", -4, blended(false));
    add("wall_far", -20, opaque);
    add("add_far", -12, blended(true));
    add("wall_near", -5, opaque);
    add("glass_far", -15, blended(false));
    add("glass_top", -2, blended(false, 1));  // a higher priority draws over the rest
    add("behind_camera", 10, opaque);
    EXPECT_EQ(order(), (std::vector<std::string>{"wall_near", "wall_far", "glass_far", "glass_near",
                                                 "glass_top", "add_far", "add_near"}));
    // Eight were added; the one at z = 10 is behind the camera and is not counted.
    EXPECT_EQ(list.objects_visible, 7u);
}

TEST_F(DrawOrder, OverlaysFollowTheirMeshAndFadedNodesBlend) {
    auto opaque = StandardMaterial::create();
    // An overlay is drawn in its own material's pass: a's additive one goes to the very end, b's
    // opaque one directly after b.
    add("a", -5, opaque)->set_material_overlay(blended(true));
    add("b", -5, opaque, 1.0f)->set_material_overlay(opaque);
    // Node transparency overrides the pass of an opaque material: at 0.5 the node is blended, at
    // 1.0 it is left out altogether.
    add("faded", -8, opaque)->set_transparency(0.5f);
    add("gone", -6, opaque)->set_transparency(1.0f);
    add("null_material", -9, nullptr);
    EXPECT_EQ(order(),
              (std::vector<std::string>{"a", "b", "b+overlay", "null_material", "faded", "a+overlay"}));
    // The null material drew with the fallback, the faded one in the blended pass.
    EXPECT_EQ(list.items[3].material, &fallback);
    EXPECT_EQ(list.items[4].pass, MaterialPass::TRANSPARENT);
    EXPECT_FLOAT_EQ(list.renderables[list.items[4].renderable].alpha, 0.5f);
}

TEST_F(DrawOrder, HiddenSubtreesLayersAndShadowSwitchesAreHonoured) {
    auto opaque = StandardMaterial::create();
    auto* group = root.emplace_child<engine::Node3D>("Group");
    group->emplace_child<engine::MeshInstance3D>("inside_hidden", box, opaque)->set_position({0, 0, -5});
    group->hide();
    add("other_layer", -5, opaque)->set_layers(2);
    add("no_shadow", -6, opaque)->set_cast_shadow(false);
    add("caster", -7, opaque);
    // Layers are bit masks: 2 & 1 is 0, so other_layer drops out, while nodes left on their
    // default layers still pass.
    world.cull_mask = 1;
    EXPECT_EQ(order(), (std::vector<std::string>{"no_shadow", "caster"}));
    // no_shadow is drawn yet absent here: drawing and casting are decided separately. Entries
    // index renderables, and the ASSERT guards the [0] below.
    ASSERT_EQ(list.shadow_casters.size(), 1u);
    EXPECT_EQ(list.renderables[list.shadow_casters[0]].node->name(), "caster");
    // Without a camera nothing is drawn.
    camera->clear_current();
    root.remove_child(camera);
    // list still holds two items from the order() call, so an empty result also shows that a build
    // clears what the last one left.
    engine::build_draw_list(world, 1.0f, &fallback, list);
    EXPECT_TRUE(list.items.empty());
}

}  // namespace
