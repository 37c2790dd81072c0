// The exit portal's funnel: a glowing swirl seen down the throat from the mouth. The funnel's
// uv runs around the mouth (u, 0..1) and down toward the throat (v, 0 at the rim, 1 at the
// narrow end). Its triangles face away from the mouth, so both sides are drawn and the inside
// is what the camera sees. Emissive only: lights and fog leave it alone, so it reads as a
// hole of light in any map's palette.
#render cull_none blend_none depth_write_on
#stage vertex
#include "shaders/engine/scene_vertex.glsl"

out vec2 v_uv;
out vec3 v_world_position;

void main() {
    vec3 world_position, world_normal;
    scene_transform(world_position, world_normal);
    v_uv = a_uv;
    v_world_position = world_position;
    gl_Position = scene_clip_position(world_position);
}

#stage fragment
precision highp float;

uniform float time;

in vec2 v_uv;
in vec3 v_world_position;

out vec4 frag_color;

const float PORTAL_TAU = 6.2831853;

// Soft arms wound around the axis: `arms` of them, tighter toward the throat, turning with time.
float swirl_arms(vec2 uv, float arms, float twist, float speed) {
    float phase = uv.x * arms + twist * pow(uv.y, 0.7) - time * speed;
    return 0.5 + 0.5 * cos(PORTAL_TAU * phase);
}

void main() {
    float v = clamp(v_uv.y, 0.0, 1.0);
    float a = swirl_arms(v_uv, 3.0, 2.6, 0.35);
    float b = swirl_arms(v_uv, 5.0, -1.7, 0.22);
    float arms = pow(a, 3.0) * 0.75 + pow(b, 4.0) * 0.35;

    // Deep blue at the rim, paler toward the throat, a near-white core at the very end.
    vec3 rim = vec3(0.05, 0.08, 0.35);
    vec3 mid = vec3(0.22, 0.36, 1.10);
    vec3 core = vec3(0.62, 0.78, 1.5);
    vec3 base = mix(rim, mid, smoothstep(0.0, 0.55, v));
    base = mix(base, core, smoothstep(0.55, 1.0, v));
    vec3 streak = vec3(0.45, 0.62, 1.3) * arms * (0.35 + 0.5 * v);

    // A bright lip around the mouth frames the hole.
    float lip = smoothstep(0.08, 0.0, v);
    vec3 color = base + streak + vec3(0.5, 0.65, 1.4) * lip;

    // The outside (seen only from the side or behind) stays a dim shell.
    if (gl_FrontFacing) color *= 0.25;
    frag_color = vec4(color, 1.0);
}
