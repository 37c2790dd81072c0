#pragma once
// Small stand-ins for the enemies' model files, written as binary glTF with the test builder:
//
// skeleton_glb(): Armature > "mixamorig:Hips" (a joint resting at (0.1, 1.0, 0.2)) > Spine,
//   and Body, a quad skinned to both with the lit material "Bone". Its clips are the skeleton
//   body's: the walking idle and the run move the hips forward on the ground while they rise
//   and fall; the attack (1.2 s, not looping) turns the spine. With `bone` false the hips are
//   a plain node (no skin, no skeleton), as in a model that lacks the bone.
// humanoid_glb(): Body, one triangle per material "Skin", "Shirt", "Pants", "Belt", "Hair",
//   "Face" and "Eyes"; clips "Idle", "Walk" and "Punch" move the node "Root".
#include <string>
#include <vector>

#include "support/model_test_glb.h"

namespace enemy_test {

inline constexpr float HIPS_REST_X = 0.1f;
inline constexpr float HIPS_REST_Z = 0.2f;

inline std::string skeleton_glb(bool bone = true) {
    model_test::GlbBuilder b;
    const int armature = b.add_node("Armature");
    const int hips = b.add_node("mixamorig:Hips", {HIPS_REST_X, 1.0, HIPS_REST_Z});
    const int spine = b.add_node("Spine", {0, 0.5, 0});
    const int body = b.add_node("Body");
    b.model.nodes[armature].children = {hips, body};
    b.model.nodes[hips].children = {spine};

    tinygltf::Material bone_mat;
    bone_mat.name = "Bone";
    b.model.materials = {bone_mat};
    tinygltf::Primitive quad;
    quad.attributes["POSITION"] = b.add_floats(
        {-0.4f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.4f, 1.7f, 0.0f, -0.4f, 1.7f, 0.0f}, TINYGLTF_TYPE_VEC3, true);
    quad.attributes["NORMAL"] = b.add_floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC3);
    if (bone) {
        quad.attributes["JOINTS_0"] =
            b.add_u8({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
        quad.attributes["WEIGHTS_0"] =
            b.add_floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4);
    }
    quad.indices = b.add_u16({0, 1, 2, 0, 2, 3}, TINYGLTF_TYPE_SCALAR);
    quad.material = 0;
    quad.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh mesh;
    mesh.name = "BodyMesh";
    mesh.primitives = {quad};
    b.model.meshes = {mesh};
    b.model.nodes[body].mesh = 0;
    if (bone) {
        b.model.nodes[body].skin = 0;
        tinygltf::Skin skin;
        skin.joints = {hips, spine};
        skin.inverseBindMatrices =
            b.add_floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -HIPS_REST_X, -1.0f, -HIPS_REST_Z, 1,
                          1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -HIPS_REST_X, -1.5f, -HIPS_REST_Z, 1},
                         TINYGLTF_TYPE_MAT4);
        b.model.skins = {skin};
    }

    tinygltf::Value::Object loop;
    loop["loop"] = tinygltf::Value(true);
    tinygltf::Animation idle;
    idle.name = "Walking_Scan_with_Sudden_Look_Back";
    idle.extras = tinygltf::Value(loop);
    b.add_channel(idle, hips, "translation", "LINEAR", {0, 1, 2},
                  {HIPS_REST_X, 1.0f, HIPS_REST_Z, 1.1f, 1.15f, 1.7f, 2.1f, 1.0f, 3.2f});
    tinygltf::Animation run;
    run.name = "Running";
    run.extras = tinygltf::Value(loop);
    b.add_channel(run, hips, "translation", "LINEAR", {0, 0.4f, 0.8f},
                  {HIPS_REST_X, 1.0f, HIPS_REST_Z, 0.9f, 1.1f, HIPS_REST_Z, 1.7f, 1.0f, HIPS_REST_Z});
    tinygltf::Animation attack;
    attack.name = "Double_Combo_Attack";
    const float h = model_test::half_sqrt2();
    b.add_channel(attack, spine, "rotation", "LINEAR", {0, 1.2f}, {0, 0, 0, 1, 0, h, 0, h});
    b.model.animations = {idle, run, attack};

    tinygltf::Scene scene;
    scene.nodes = {armature};
    b.model.scenes = {scene};
    b.model.defaultScene = 0;
    return b.write();
}

inline const std::vector<std::string>& humanoid_materials() {
    static const std::vector<std::string> names = {"Skin", "Shirt", "Pants", "Belt", "Hair", "Face", "Eyes"};
    return names;
}

inline std::string humanoid_glb() {
    model_test::GlbBuilder b;
    const int root = b.add_node("Root");
    const int body = b.add_node("Body");
    b.model.nodes[root].children = {body};
    tinygltf::Mesh mesh;
    mesh.name = "HumanoidMesh";
    float y = 0.0f;
    for (const std::string& name : humanoid_materials()) {
        tinygltf::Material m;
        m.name = name;
        b.model.materials.push_back(m);
        tinygltf::Primitive tri;
        tri.attributes["POSITION"] =
            b.add_floats({0, y, 0, 0.3f, y, 0, 0, y + 0.25f, 0}, TINYGLTF_TYPE_VEC3, true);
        tri.material = static_cast<int>(b.model.materials.size()) - 1;
        tri.mode = TINYGLTF_MODE_TRIANGLES;
        mesh.primitives.push_back(tri);
        y += 0.25f;
    }
    b.model.meshes = {mesh};
    b.model.nodes[body].mesh = 0;
    tinygltf::Value::Object loop;
    loop["loop"] = tinygltf::Value(true);
    for (const char* clip : {"Idle", "Walk", "Punch"}) {
        tinygltf::Animation a;
        a.name = clip;
        if (std::string(clip) != "Punch") a.extras = tinygltf::Value(loop);
        b.add_channel(a, root, "translation", "LINEAR", {0, 1}, {0, 0, 0, 0, 0.1f, 0});
        b.model.animations.push_back(a);
    }
    tinygltf::Scene scene;
    scene.nodes = {root};
    b.model.scenes = {scene};
    b.model.defaultScene = 0;
    return b.write();
}

}  // namespace enemy_test
