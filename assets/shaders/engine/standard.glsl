// The engine's lit material (StandardMaterial): albedo colour and texture (or world triplanar
// projection), vertex colours, metallic / roughness / specular, emission, rim, unshaded,
// billboards; blending and culling are render state set by the renderer.
#stage vertex
#include "shaders/engine/scene_vertex.glsl"

uniform int billboard_mode;  // 0 off, 1 facing the camera, 2 about the vertical

out vec3 v_world_position;
out vec3 v_normal;
out vec4 v_color;
out vec4 v_instance_color;
out vec2 v_uv;

void main() {
    vec3 world_position, world_normal;
    if (billboard_mode != 0) {
        scene_billboard_transform(billboard_mode, world_position, world_normal);
    } else {
        scene_transform(world_position, world_normal);
    }
    v_world_position = world_position;
    v_normal = world_normal;
    v_color = a_color;
    v_instance_color = a_instance_color;
    v_uv = a_uv;
    gl_Position = scene_clip_position(world_position);
}

#stage fragment
precision highp float;
#include "shaders/engine/scene_lighting.glsl"

uniform vec4 albedo;    // linear rgb, alpha
uniform vec3 emission;  // linear, energy applied
uniform float metallic;
uniform float roughness;
uniform float specular;
uniform float rim;
uniform float rim_tint;
uniform vec2 uv_scale;
uniform sampler2D albedo_texture;  // sRGB bytes
uniform bool use_texture;
uniform bool unshaded;
uniform bool vertex_color_albedo;
uniform bool triplanar;
uniform float triplanar_sharpness;
uniform float alpha_scissor;   // 0: off; otherwise fragments below it are dropped
uniform float instance_alpha;  // 1 - the node's transparency
uniform bool additive;         // fog fades the surface out instead of tinting it

in vec3 v_world_position;
in vec3 v_normal;
in vec4 v_color;
in vec4 v_instance_color;
in vec2 v_uv;

out vec4 frag_color;

vec4 sample_albedo(vec2 uv) {
    vec4 t = texture(albedo_texture, uv);
    return vec4(srgb_to_linear(t.rgb), t.a);
}

vec4 triplanar_albedo(vec3 p, vec3 n) {
    vec3 w = pow(abs(n), vec3(triplanar_sharpness));
    w /= max(w.x + w.y + w.z, 1e-5);
    vec3 q = p * vec3(uv_scale, uv_scale.x);
    return sample_albedo(q.zy) * w.x + sample_albedo(q.xz) * w.y + sample_albedo(q.xy) * w.z;
}

void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec4 base = albedo;
    if (use_texture) base *= triplanar ? triplanar_albedo(v_world_position, n) : sample_albedo(v_uv * uv_scale);
    if (vertex_color_albedo) base *= v_color;
    base *= v_instance_color;
    base.a *= instance_alpha;
    if (alpha_scissor > 0.0 && base.a < alpha_scissor) discard;

    vec3 color;
    if (unshaded) {
        color = base.rgb + emission;
    } else {
        color = scene_shade_rim(base.rgb, n, v_world_position, metallic, roughness, specular, rim, rim_tint) +
                emission;
    }
    color = additive ? scene_fog_additive(color, v_world_position) : scene_fog(color, v_world_position);
    frag_color = vec4(color, base.a);
}
