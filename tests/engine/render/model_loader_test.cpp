/*
 * Builds small GLB files in memory, loads them and checks the node tree, skeleton, clips, textures
 * and materials that come out. Most tests pass bytes straight to the loader; to provoke one fault,
 * they edit a fresh tinygltf model, write it back to GLB and load that. A refused file shows as a
 * null result plus a warning, so a log capture is opened before the load and searched after it.
 * The cache tests go through packaged files instead, and need the resource root set up and the
 * model cache emptied around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/render/aabb.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/model.h"
#include "engine/render/standard_material.h"
#include "support/model_test_glb.h"
#include "support/temp_dir.h"

namespace {

using engine::Model;
using engine::ModelInstance;

bool near_identity(const glm::mat4& m, float eps = 1e-5f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(m[c][r] - (c == r ? 1.0f : 0.0f)) > eps) return false;
    return true;
}

// The one warning line that starts with `prefix`, or "" when there is none.
std::string warning_starting(const engine::LogCapture& capture, const std::string& prefix) {
    // rfind with position 0 can match only at the start of the text, so this is a prefix test. The
    // first matching line wins.
    for (const auto& line : capture.lines())
        if (line.level == engine::LogLevel::WARNING && line.text.rfind(prefix, 0) == 0) return line.text;
    return "";
}

// Lists direct children only, in tree order, so the comparisons below pin the order of siblings as
// well as their names.
std::vector<std::string> child_names(const engine::Node* n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n->child_count(); ++i) out.push_back(n->child(i)->name());
    return out;
}

TEST(ModelLoad, BuildsTheNodeTreeWithMeshesSkeletonAndPlayer) {
    auto data = Model::load_bytes(model_test::character_glb(), "character.glb");
    ASSERT_NE(data, nullptr);
    auto model = Model::instantiate(data, "character");
    ASSERT_NE(model, nullptr);

    EXPECT_EQ(child_names(model.get()), (std::vector<std::string>{"Armature", "Lantern", "AnimationPlayer"}));
    // The joints hang from the Armature, so the skeleton does; the skinned body and the sword's
    // attachment (named after its bone) sit under the skeleton.
    EXPECT_EQ(child_names(model->find_node("Armature")), (std::vector<std::string>{"Skeleton"}));
    EXPECT_EQ(child_names(model->find_node("Armature/Skeleton")),
              (std::vector<std::string>{"Spine", "Body"}));
    // The cast gives null both for a missing node and for one of another type, so one check covers
    // path and class.
    EXPECT_NE(dynamic_cast<engine::SkinnedMeshInstance3D*>(model->find_node("Armature/Skeleton/Body")),
              nullptr);
    EXPECT_NE(dynamic_cast<engine::MeshInstance3D*>(model->find_node("Armature/Skeleton/Spine/Sword")),
              nullptr);
    EXPECT_EQ(model->skeleton(), model->find_node("Armature/Skeleton"));
    EXPECT_EQ(model->animation_player(), model->find_descendant("AnimationPlayer"));
    auto* lantern = dynamic_cast<engine::Node3D*>(model->find_node("Lantern"));
    ASSERT_NE(lantern, nullptr);
    EXPECT_TRUE(engine::approx_equal(lantern->position(), {2, 0, 0}));

    // Surfaces carry their material's name; the file's material facts stay reachable.
    auto* body = dynamic_cast<engine::MeshInstance3D*>(model->find_node("Armature/Skeleton/Body"));
    ASSERT_EQ(body->surface_count(), 2u);
    EXPECT_EQ(body->surface_name(0), "Skin");
    EXPECT_EQ(body->surface_name(1), "Shirt");
    EXPECT_EQ(model->surface_material_name(*body, 0), "Skin");
    EXPECT_EQ(model->surface_material_name(*body, 1), "Shirt");
    const engine::ModelMaterialInfo* skin = model->surface_material_info(*body, 0);
    ASSERT_NE(skin, nullptr);
    EXPECT_FLOAT_EQ(skin->base_color.r, 0.8f);
    EXPECT_FLOAT_EQ(skin->base_color.g, 0.6f);
    // The body has two surfaces, so index 5 is out of range and must give null rather than some
    // other material's facts.
    EXPECT_EQ(model->surface_material_info(*body, 5), nullptr);
    EXPECT_EQ(model->mesh_instances().size(), 2u);

    const engine::MeshSurface& quad = body->mesh()->surface(0);
    EXPECT_EQ(quad.vertex_count(), 4u);
    EXPECT_EQ(quad.indices.size(), 6u);
    ASSERT_TRUE(quad.has_skin());
    // Vertex 2 follows bone 1 alone: its first slot names that bone with the full weight of 1.
    EXPECT_EQ(quad.bone_indices[2].x, 1u);
    EXPECT_FLOAT_EQ(quad.bone_weights[2].x, 1.0f);
    // The file's counter-clockwise faces turn into the engine's clockwise ones: the front
    // normal of every triangle still points along the +z vertex normals.
    for (size_t i = 0; i + 2 < quad.indices.size(); i += 3) {
        const glm::vec3 n = engine::triangle_front_normal(quad.positions[quad.indices[i]],
                                                          quad.positions[quad.indices[i + 1]],
                                                          quad.positions[quad.indices[i + 2]]);
        EXPECT_GT(n.z, 0.0f);
    }
    // Normals missing from the file are made, facing the same way as the faces.
    const engine::MeshSurface& tri = body->mesh()->surface(1);
    // This surface is a single triangle, so three normals means one for each corner.
    ASSERT_EQ(tri.normals.size(), 3u);
    EXPECT_TRUE(engine::approx_equal(tri.normals[0], {0, 0, 1}));
}

TEST(ModelLoad, SkeletonHasBonesRestPositionsAndIdentityJointMatricesAtRest) {
    auto model = Model::instantiate(Model::load_bytes(model_test::character_glb(), "character.glb"));
    ASSERT_NE(model, nullptr);
    engine::Skeleton* skel = model->skeleton();
    ASSERT_NE(skel, nullptr);
    ASSERT_EQ(skel->bone_count(), 2u);
    EXPECT_EQ(skel->bone_index("Hips"), 0);
    EXPECT_EQ(skel->bone_index("Spine"), 1);
    EXPECT_EQ(skel->bone_parent(1), 0);
    // The sword is a node hanging from a bone and not a joint of the skin, so looking it up as a
    // bone gives -1.
    EXPECT_EQ(skel->bone_index("Sword"), -1);

    struct Case {
        const char* bone;
        std::optional<glm::vec3> rest;
    };
    // Rest positions are relative to the parent bone: Spine is 0.5 above Hips, not at its model
    // height of 1.5. An unknown name gives an empty optional, which a caller can tell apart from a
    // bone resting at the origin.
    for (const Case& c : {Case{"Hips", glm::vec3(0, 1, 0)}, Case{"Spine", glm::vec3(0, 0.5f, 0)},
                          Case{"Nope", std::nullopt}}) {
        SCOPED_TRACE(c.bone);
        const auto got = skel->bone_rest_position(c.bone);
        ASSERT_EQ(got.has_value(), c.rest.has_value());
        if (got) {
            EXPECT_TRUE(engine::approx_equal(*got, *c.rest));
        }
    }

    // Column 3 of a matrix holds its translation. The parent's 1 and the bone's own 0.5 add up to
    // 1.5.
    EXPECT_TRUE(engine::approx_equal(glm::vec3(skel->bone_global_pose(1)[3]), {0, 1.5f, 0}));
    // A joint matrix is the bone's global pose times its inverse bind matrix. At rest the two
    // cancel out, so a skinned vertex stays where the file put it. Skin 7 does not exist and gives
    // an empty list.
    const auto& joints = skel->joint_matrices(0);
    ASSERT_EQ(joints.size(), 2u);
    for (const glm::mat4& m : joints) EXPECT_TRUE(near_identity(m));
    EXPECT_TRUE(skel->joint_matrices(7).empty());

    // A posed bone moves its joint matrix and what hangs from it; rest-pose bounds stay put.
    auto* body = dynamic_cast<engine::SkinnedMeshInstance3D*>(model->find_node("Armature/Skeleton/Body"));
    ASSERT_NE(body, nullptr);
    const auto rest_box = body->local_aabb();
    ASSERT_TRUE(rest_box.has_value());
    EXPECT_TRUE(engine::approx_equal(rest_box->position, {-0.5f, 1.0f, 0.0f}));
    EXPECT_TRUE(engine::approx_equal(rest_box->end(), {0.5f, 1.5f, 0.1f}));
    // Hips rises from 1 to 2, which takes Spine from 1.5 to 2.5. Spine's joint matrix holds just
    // the difference from rest, a move of 1.
    skel->set_bone_pose_position(0, {0, 2, 0});
    // Carries the new pose over to the nodes that hang from bones, so it has to come before the
    // sword's position is read. The sword ends at 2.75, which is 0.25 above the posed Spine.
    skel->update_attachments();
    EXPECT_TRUE(engine::approx_equal(glm::vec3(skel->joint_matrices(0)[1][3]), {0, 1, 0}));
    auto* sword = dynamic_cast<engine::Node3D*>(model->find_node("Armature/Skeleton/Spine/Sword"));
    EXPECT_TRUE(engine::approx_equal(sword->global_position(), {0, 2.75f, 0}));
    EXPECT_EQ(body->local_aabb(), rest_box);
}

TEST(ModelLoad, TracksAimAtBonesAndNodesAndCubicKeysKeepTheirValues) {
    auto data = Model::load_bytes(model_test::character_glb(), "character.glb");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->clips.size(), 3u);
    auto idle = data->find_clip("Idle");
    auto attack = data->find_clip("Attack");
    auto wave = data->find_clip("Wave");
    ASSERT_TRUE(idle && attack && wave);
    EXPECT_EQ(idle->loop_mode, engine::LoopMode::LOOP);
    EXPECT_EQ(attack->loop_mode, engine::LoopMode::NONE);
    EXPECT_FLOAT_EQ(idle->length, 2.0f);
    EXPECT_FLOAT_EQ(attack->length, 0.5f);

    ASSERT_EQ(idle->tracks.size(), 2u);
    // A bone track's target is the path of the skeleton node, a colon and the bone's name. A track
    // for a plain node, such as the Lantern's below, has the path alone.
    EXPECT_EQ(idle->tracks[0].target, "Armature/Skeleton:Hips");
    EXPECT_EQ(idle->tracks[1].interpolation, engine::TrackInterpolation::STEP);
    ASSERT_EQ(attack->tracks.size(), 2u);
    EXPECT_EQ(attack->tracks[0].target, "Lantern");
    EXPECT_FALSE(attack->tracks[0].is_bone());

    ASSERT_EQ(wave->tracks.size(), 1u);
    // In glTF a cubic key holds three values: in-tangent, value and out-tangent. The track is
    // expected to keep the middle one and blend linearly; a tangent taken for a value would throw
    // off the sample below.
    EXPECT_EQ(wave->tracks[0].interpolation, engine::TrackInterpolation::LINEAR);
    EXPECT_TRUE(engine::approx_equal(wave->tracks[0].sample_vec3(0.5f), {0, 1.5f, 0}));
}

// Cutting the file anywhere, or scribbling over it, must give null (or a model), never a crash.
TEST(ModelLoad, TruncatedAndScribbledFilesNeverCrash) {
    const std::string glb = model_test::character_glb();
    engine::LogCapture capture;
    // A GLB starts with a 12-byte header, followed by an 8-byte header for the first chunk. The
    // small cuts therefore leave nothing, the magic alone, the file header alone, a chunk header
    // one byte short, and a chunk header with no content. The later ones end inside the data, down
    // to a single missing byte.
    for (size_t cut : {size_t{0}, size_t{4}, size_t{12}, size_t{19}, size_t{20}, glb.size() / 3,
                       glb.size() / 2, glb.size() - 9, glb.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(Model::load_bytes(glb.substr(0, cut), "cut.glb"), nullptr);
    }
    EXPECT_NE(warning_starting(capture, "model \"cut.glb\" could not be loaded: "), "");

    // A fixed seed makes each run damage the same bytes, so a failing round can be repeated. The
    // unsigned arithmetic wraps around, which is well defined.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 300; ++round) {
        std::string bad = glb;
        const int flips = 1 + static_cast<int>(next() % 4);
        // Since C++17 the right side of an assignment is evaluated first, so the byte's new value
        // is drawn before its position. Swapping the two draws would change every damaged file.
        for (int k = 0; k < flips; ++k) bad[next() % bad.size()] = static_cast<char>(next() & 0xff);
        auto data = Model::load_bytes(bad, "scribbled.glb");
        // Damage may land in harmless places such as vertex data, so both outcomes are accepted. A
        // file that does load must also instantiate and play each of its clips, which takes any
        // damaged keys through sampling too.
        if (data) {
            auto inst = Model::instantiate(data);
            ASSERT_NE(inst, nullptr);
            if (auto* p = inst->animation_player())
                for (const std::string& name : p->clip_names()) {
                    p->play(name);
                    p->advance(0.3);
                }
        }
    }
}

// Files that frame and parse but point outside their data: each must be refused.
TEST(ModelLoad, RefusesFilesThatPointOutsideTheirData) {
    using Edit = std::function<void(tinygltf::Model&)>;
    struct Case {
        const char* name;
        Edit edit;
        const char* reason;  // a part of the log line that names the fault
    };
    const std::vector<Case> cases = {
        {"accessor count past its view", [](tinygltf::Model& m) { m.accessors[0].count = 1000; },
         "accessor 0 runs past its buffer view"},
        {"accessor offset past its view", [](tinygltf::Model& m) { m.accessors[0].byteOffset = 4096; },
         "accessor 0 runs past its buffer view"},
        {"view past its buffer", [](tinygltf::Model& m) { m.bufferViews[0].byteLength = 1 << 20; },
         "buffer view 0 runs past its buffer"},
        {"view names a missing buffer", [](tinygltf::Model& m) { m.bufferViews[0].buffer = 3; },
         "names a missing buffer"},
        {"stride below the element", [](tinygltf::Model& m) { m.bufferViews[0].byteStride = 4; },
         "stride below the element"},
        {"index past the vertices",
         [](tinygltf::Model& m) {
             // The quad's indices are the sixth accessor; raise one to 9.
             const auto& a = m.accessors[5];
             const auto& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
             // Overwrites the low byte of the first index. The quad has four vertices, so 3 is the
             // highest index allowed and 9 falls outside.
             m.buffers[0].data[v.byteOffset] = 9;
         },
         "an index is past the vertices"},
        {"primitive names a missing accessor",
         [](tinygltf::Model& m) { m.meshes[0].primitives[0].attributes["NORMAL"] = 999; },
         "accessor 999 does not exist"},
        {"joint slot beyond the skin",
         [](tinygltf::Model& m) {
             const auto& a = m.accessors[3];  // the quad's JOINTS_0
             const auto& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
             // Changes the first joint slot of the first vertex to 7, while the skin has only
             // joints 0 and 1.
             m.buffers[0].data[v.byteOffset] = 7;
         },
         "a vertex names a joint its skin lacks"},
        {"skin names a missing joint", [](tinygltf::Model& m) { m.skins[0].joints[1] = 77; },
         "skin 0 names a missing joint 77"},
        {"too few inverse bind matrices",
         [](tinygltf::Model& m) { m.accessors[m.skins[0].inverseBindMatrices].count = 1; },
         "inverse bind matrices do not match"},
        {"child index out of range", [](tinygltf::Model& m) { m.nodes[0].children.push_back(42); },
         "node 0 has a missing child 42"},
        {"node with two parents", [](tinygltf::Model& m) { m.nodes[4].children.push_back(2); },
         "node 2 has more than one parent"},
        {"cycle", [](tinygltf::Model& m) { m.nodes[2].children.push_back(0); }, "cycle"},
        {"hierarchy too deep",
         [](tinygltf::Model& m) {
             for (int i = 0; i < 1100; ++i) {
                 // The child's index is the current node count, which is the slot that the next
                 // line fills. Each round thus hangs one new node below the previous last one,
                 // making a chain of 1100 links with no cycle and no second parent, so that depth
                 // is what gets refused.
                 m.nodes[m.nodes.size() - 1].children.push_back(static_cast<int>(m.nodes.size()));
                 m.nodes.emplace_back().name = "Link";
             }
         },
         "too deep"},
        {"channel names a missing sampler",
         [](tinygltf::Model& m) { m.animations[0].channels[0].sampler = 9; }, "missing sampler"},
        {"channel names a missing node",
         [](tinygltf::Model& m) { m.animations[0].channels[0].target_node = 99; }, "missing target node"},
        {"key counts differ",
         [](tinygltf::Model& m) {
             const int out = m.animations[0].samplers[0].output;
             // Only the accessor of the values is cut to 2; the one for the key times keeps its
             // count, so the two no longer match.
             m.accessors[static_cast<size_t>(out)].count = 2;
         },
         "key times and values differ in count"},
        {"rotation keys are vec3",
         [](tinygltf::Model& m) { m.animations[0].channels[1].target_path = "translation"; },
         "key values have the wrong type"},
        {"sparse accessor",
         [](tinygltf::Model& m) {
             // The whole sparse block is filled in, with indices and values both in view 0, so the
             // refusal is about sparse storage and not about a missing field.
             m.accessors[0].sparse.isSparse = true;
             m.accessors[0].sparse.count = 1;
             m.accessors[0].sparse.indices.bufferView = 0;
             m.accessors[0].sparse.indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
             m.accessors[0].sparse.values.bufferView = 0;
         },
         "sparse accessors are not supported"},
    };
    // The unedited file loads, so every refusal below is the edit's.
    ASSERT_NE(Model::load_bytes(model_test::character_glb(), "fine.glb"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh model, so edits do not add up, and the capture below is
        // new as well, so a line found in it belongs to this case.
        tinygltf::Model m = model_test::character_model();
        c.edit(m);
        engine::LogCapture capture;
        EXPECT_EQ(Model::load_bytes(model_test::write_glb(m), "edited.glb"), nullptr);
        // A null result alone could come from a different check than the one meant. Looking for
        // the reason in the log line ties the refusal to the edit.
        const std::string line = warning_starting(capture, "model \"edited.glb\" could not be loaded: ");
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
}

// A base colour texture is optional: one that decodes arrives as a texture of its size, one
// that does not costs only the texture.
TEST(ModelLoad, BaseColourTexturesDecodeOrAreLeftOut) {
    test_support::TempDir tmp{"model-tex"};
    ASSERT_FALSE(tmp.path().empty());
    engine::Image pixels(3, 2, engine::Color(1, 0, 0, 1));
    ASSERT_TRUE(pixels.save_png(tmp.path() + "/t.png"));
    // The string serves as a plain byte container here; the PNG goes into the GLB's buffer exactly
    // as it was saved.
    const std::optional<std::string> png = engine::files::read_text(tmp.path() + "/t.png");
    ASSERT_TRUE(png.has_value());

    struct Case {
        const char* name;
        std::string bytes;
        bool texture;
    };
    for (const Case& c : {Case{"png", *png, true}, Case{"garbage", std::string(64, 'x'), false}}) {
        SCOPED_TRACE(c.name);
        tinygltf::Model m = model_test::character_model();
        // The image is appended to the buffer that already holds the geometry. Growing it at the
        // end leaves the offsets of the existing views valid, and the padding starts the image on
        // a multiple of 4.
        auto& buf = m.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        // Read after the padding and before the insert, so it is the offset of the image's first
        // byte. After the insert it would point past the image.
        view.byteOffset = buf.size();
        view.byteLength = c.bytes.size();
        buf.insert(buf.end(), c.bytes.begin(), c.bytes.end());
        m.bufferViews.push_back(view);
        tinygltf::Image image;
        image.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
        image.mimeType = "image/png";
        m.images.push_back(image);
        tinygltf::Texture texture;
        texture.source = 0;
        m.textures.push_back(texture);
        // The material reaches its pixels through a chain of indices: texture 0, its source image
        // 0, then the buffer view that was just added.
        m.materials[0].pbrMetallicRoughness.baseColorTexture.index = 0;

        engine::LogCapture capture;
        auto data = Model::load_bytes(model_test::write_glb(m), "textured.glb");
        ASSERT_NE(data, nullptr);
        const auto& tex = data->materials[0].base_color_texture;
        ASSERT_EQ(tex != nullptr, c.texture);
        if (tex) {
            EXPECT_EQ(tex->width(), 3);
            EXPECT_EQ(tex->height(), 2);
            // Column 2 of row 1 is the last pixel of a 3 by 2 image, so the decoded data has to
            // reach its end.
            EXPECT_EQ(tex->image().get_pixel(2, 1), engine::Color(1, 0, 0, 1));
        } else {
            EXPECT_TRUE(capture.contains(
                engine::LogLevel::WARNING,
                "model \"textured.glb\": the texture of material \"Skin\" could not be read"));
        }
    }
}

// All the images of one model share one budget: past it, an image costs its texture, not the
// model, and the images before it keep theirs.
TEST(ModelLoad, ImagesShareTheModelsDecodingBudget) {
    test_support::TempDir tmp{"model-tex"};
    ASSERT_FALSE(tmp.path().empty());
    ASSERT_TRUE(engine::Image(64, 64, engine::Color(0, 1, 0, 1)).save_png(tmp.path() + "/t.png"));
    const std::string png = engine::files::read_text(tmp.path() + "/t.png").value_or("");
    ASSERT_FALSE(png.empty());
    // The budget counts decoded pixels at four bytes each, not the size of the PNG: 64 * 64 * 4 is
    // 16384 bytes, the 16 KiB named in the warning.
    constexpr size_t DECODED = 64 * 64 * 4;

    // Skin's texture is image 0, Shirt's image 1, in that order in the file.
    tinygltf::Model m = model_test::character_model();
    ASSERT_GE(m.materials.size(), 2u);
    auto& buf = m.buffers[0].data;
    for (int i = 0; i < 2; ++i) {
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buf.size();
        view.byteLength = png.size();
        buf.insert(buf.end(), png.begin(), png.end());
        m.bufferViews.push_back(view);
        tinygltf::Image image;
        image.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
        image.mimeType = "image/png";
        m.images.push_back(image);
        tinygltf::Texture texture;
        texture.source = i;
        m.textures.push_back(texture);
        // Material, texture and image share the same number here, so the flags in the cases below
        // can be read per material.
        m.materials[static_cast<size_t>(i)].pbrMetallicRoughness.baseColorTexture.index = i;
    }
    const std::string glb = model_test::write_glb(m);

    struct Case {
        const char* name;
        size_t budget;
        bool first, second;
    };
    // With 32768 bytes both images fit. With 32767 the first takes 16384 and leaves 16383, one
    // byte too few for the second. With 16383 not even the first fits.
    const Case cases[] = {
        {"room for both", 2 * DECODED, true, true},
        {"room for one", 2 * DECODED - 1, true, false},
        {"room for none", DECODED - 1, false, false},
        {"the default budget", engine::MAX_MODEL_IMAGE_BYTES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture capture;
        // Calls the parser directly because it takes the budget as an argument.
        auto data = engine::parse_glb(glb, "budget.glb", c.budget);
        ASSERT_NE(data, nullptr) << "an image over the budget costs its texture, not the model";
        EXPECT_EQ(data->materials[0].base_color_texture != nullptr, c.first);
        EXPECT_EQ(data->materials[1].base_color_texture != nullptr, c.second);
        const std::string line =
            warning_starting(capture, "model \"budget.glb\": an image of 64x64 would take 16 KiB");
        // The warning must be absent exactly when both images got their texture; a single one left
        // out is enough to require it.
        EXPECT_EQ(line.empty(), c.first && c.second) << line;
    }
}

// Gives each test its own resource root with one good and one broken model. The cache is shared by
// the whole process and the tests reuse the same paths, so it is emptied before and after each
// one. Without that, a model loaded by an earlier test could be handed out again, and the material
// factory test would find its file already parsed.
class ModelCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_tmp.path().empty());
        ASSERT_TRUE(
            engine::files::write_text_atomic(_tmp.path() + "/models/hero.glb", model_test::character_glb()));
        // The text begins with the four magic letters of a GLB, so a look at those alone would
        // accept it; the refusal has to come from what follows.
        ASSERT_TRUE(engine::files::write_text_atomic(_tmp.path() + "/models/broken.glb", "glTF-not-really"));
        ASSERT_TRUE(engine::resources::init(_tmp.path()));
        Model::clear_cache();
    }
    void TearDown() override {
        Model::clear_cache();
        engine::resources::shutdown();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the directory object
    // outlives the resource service that points at it.
    test_support::TempDir _tmp{"model"};
};

TEST_F(ModelCacheTest, InstancesShareTheFileButNotTheirState) {
    auto a = Model::instantiate("models/hero.glb");
    auto b = Model::instantiate("models/hero");  // the extension is optional
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name(), "hero");
    EXPECT_TRUE(Model::is_cached("models/hero.glb"));
    // Compares pointers: loading again must hand back the very data the instance holds, not an
    // equal copy.
    EXPECT_EQ(Model::load("models/hero.glb"), a->data());

    auto* body_a = dynamic_cast<engine::MeshInstance3D*>(a->find_node("Armature/Skeleton/Body"));
    auto* body_b = dynamic_cast<engine::MeshInstance3D*>(b->find_node("Armature/Skeleton/Body"));
    ASSERT_TRUE(body_a && body_b);
    EXPECT_EQ(body_a->mesh(), body_b->mesh());
    EXPECT_EQ(a->animation_player()->clip("Idle"), Model::load("models/hero.glb")->find_clip("Idle"));

    // Poses and players are each instance's own.
    a->animation_player()->play("Attack");
    // Halfway through the 0.5 second Attack clip, bone 0 of this instance is turned. The other
    // instance's bone still leaves the x axis where it was, which shows that the pose is not part
    // of the shared data.
    a->animation_player()->advance(0.25);
    EXPECT_EQ(b->animation_player()->current_clip(), "");
    EXPECT_TRUE(engine::approx_equal(b->skeleton()->bone_pose_rotation(0) * glm::vec3(1, 0, 0), {1, 0, 0}));
    EXPECT_FALSE(engine::approx_equal(a->skeleton()->bone_pose_rotation(0) * glm::vec3(1, 0, 0), {1, 0, 0}));
}

TEST_F(ModelCacheTest, MissingAndBrokenFilesGiveNullWithALogLine) {
    engine::LogCapture capture;
    EXPECT_EQ(Model::instantiate("models/none.glb"), nullptr);
    EXPECT_TRUE(capture.contains(engine::LogLevel::WARNING, "model: no packaged file \"models/none.glb\""));
    EXPECT_EQ(Model::instantiate("models/broken.glb"), nullptr);
    EXPECT_NE(warning_starting(capture, "model \"models/broken.glb\" could not be loaded: "), "");
    // A file that failed to parse leaves no entry in the cache.
    EXPECT_FALSE(Model::is_cached("models/broken.glb"));
}

TEST_F(ModelCacheTest, AnInstalledMaterialFactoryGivesEverySurfaceItsSharedMaterial) {
    std::vector<std::string> made;
    // Logs the name of each material it is asked for, so the list shows both how often it was
    // called and in what order.
    engine::ModelMaterialFactory factory = [&](const engine::ModelMaterialInfo& info) {
        made.push_back(info.name);
        return engine::StandardMaterial::create(info.base_color);
    };
    // Declared outside the inner block so the instances outlive the installed factory. The checks
    // after the block show that the materials stay available once the factory is no longer
    // installed.
    std::unique_ptr<engine::ModelInstance> a, b;
    {
        engine::ScopedService<engine::ModelMaterialFactory> installed(factory);
        a = Model::instantiate("models/hero.glb");
        b = Model::instantiate("models/hero.glb");
    }
    ASSERT_TRUE(a && b);
    EXPECT_EQ(made, (std::vector<std::string>{"Skin", "Shirt"}));  // once per file
    // Looks at the second instance on purpose: the factory was not called again for it, so its
    // materials must come from the shared data, as the last check confirms by comparing with the
    // first instance's.
    auto* body = dynamic_cast<engine::MeshInstance3D*>(b->find_node("Armature/Skeleton/Body"));
    ASSERT_NE(body->surface_material(0), nullptr);
    EXPECT_NE(body->surface_material(0), body->surface_material(1));
    EXPECT_EQ(body->surface_material(1), a->data()->made_materials[1]);
}

}  // namespace
