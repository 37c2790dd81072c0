// Vertex inputs and engine uniforms of programs that draw scene meshes. Include it at the top
// of the vertex stage:
//
//     #stage vertex
//     #include "shaders/engine/scene_vertex.glsl"
//     void main() {
//         vec3 world_position, world_normal;
//         scene_transform(world_position, world_normal);
//         gl_Position = scene_clip_position(world_position);
//     }
//
// The renderer sets every uniform below that a program declares (an unused one is dropped by
// the compiler and simply not set). Positions are drawn through the instance transform, which
// is the identity (and the instance colour white) for draws that are not instanced, so one
// program serves both.
#ifndef ENGINE_SCENE_VERTEX_GLSL
#define ENGINE_SCENE_VERTEX_GLSL

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;        // vertex colour, as stored (never converted)
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec2 a_uv2;
layout(location = 5) in vec4 a_bone_indices;  // joint slots of the skin
layout(location = 6) in vec4 a_bone_weights;
layout(location = 7) in mat4 a_instance_transform;  // locations 7 to 10
layout(location = 11) in vec4 a_instance_color;

uniform mat4 model_matrix;       // the node's global transform
uniform mat4 view_matrix;        // world to camera
uniform mat4 projection_matrix;  // camera to clip space
uniform mat3 normal_matrix;      // inverse transpose of model_matrix's basis
uniform vec3 camera_position;    // world space
uniform float time;              // seconds of the renderer's clock

// Skinning: per joint slot the first three rows of (pose x inverse bind), 64 at most.
uniform bool skinned;
uniform mat3x4 bones[64];

mat4 scene_model() { return model_matrix * a_instance_transform; }

// Inverse transpose of a basis up to a positive factor (the cofactor matrix, signed by the
// determinant): no division, so a flattened instance gives a zero normal, never NaN.
mat3 scene_normal_basis(mat3 m) {
    mat3 c = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    return dot(m[0], c[0]) < 0.0 ? -c : c;
}

vec3 scene_safe_normalize(vec3 v) {
    float l = length(v);
    return l > 1e-12 ? v / l : vec3(0.0, 1.0, 0.0);
}

mat3x4 scene_bone(float slot) { return bones[int(clamp(slot, 0.0, 63.0))]; }

// The vertex in mesh space after skinning (unchanged without a skin).
void scene_skin(inout vec3 position, inout vec3 normal) {
    if (!skinned) return;
    float total = a_bone_weights.x + a_bone_weights.y + a_bone_weights.z + a_bone_weights.w;
    if (total <= 0.0) return;
    vec4 p = vec4(position, 1.0);
    vec4 n = vec4(normal, 0.0);
    vec3 sp = vec3(0.0);
    vec3 sn = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        float w = a_bone_weights[k];
        if (w <= 0.0) continue;
        mat3x4 b = scene_bone(a_bone_indices[k]);
        sp += (p * b) * w;
        sn += (n * b) * w;
    }
    position = sp / total;
    normal = sn;
}

// World position and unit world normal of this vertex.
void scene_transform(out vec3 world_position, out vec3 world_normal) {
    vec3 p = a_position;
    vec3 n = a_normal;
    scene_skin(p, n);
    mat4 m = scene_model();
    world_position = (m * vec4(p, 1.0)).xyz;
    world_normal = scene_safe_normalize(scene_normal_basis(mat3(m)) * n);
}

// Billboards: the mesh's own x, y and z axes (with the node's scale) replaced by the camera's
// (mode 1), or turned about the vertical only, to face the camera (mode 2).
void scene_billboard_transform(int mode, out vec3 world_position, out vec3 world_normal) {
    mat4 m = scene_model();
    vec3 origin = m[3].xyz;
    vec3 scale = vec3(length(m[0].xyz), length(m[1].xyz), length(m[2].xyz));
    vec3 right, up, back;
    if (mode == 2) {
        up = vec3(0.0, 1.0, 0.0);
        vec3 to_camera = camera_position - origin;
        to_camera.y = 0.0;
        back = length(to_camera) > 1e-6 ? normalize(to_camera) : vec3(0.0, 0.0, 1.0);
        right = cross(up, back);
    } else {
        // The rows of the view matrix are the camera's axes in world space.
        right = vec3(view_matrix[0][0], view_matrix[1][0], view_matrix[2][0]);
        up = vec3(view_matrix[0][1], view_matrix[1][1], view_matrix[2][1]);
        back = vec3(view_matrix[0][2], view_matrix[1][2], view_matrix[2][2]);
    }
    vec3 p = a_position * scale;
    world_position = origin + right * p.x + up * p.y + back * p.z;
    world_normal = scene_safe_normalize(right * a_normal.x + up * a_normal.y + back * a_normal.z);
}

vec4 scene_clip_position(vec3 world_position) {
    return projection_matrix * (view_matrix * vec4(world_position, 1.0));
}

#endif
