// A flame on a quad: a tongue of fire that licks and sways, white-hot at its heart and reddening
// toward its edges, added onto what lies behind it. The quad turns about the vertical to face
// the camera wherever it stands (straight above the flame it keeps its own facing), so a flame
// reads from every side; its size is the part's scale. Each flame flickers on its own, seeded
// by where it stands.
//
// Parameters (a value of 0 takes the default):
//   inner   the colour of the core (a warm white)
//   outer   the colour of the edges (an orange red)
//   energy  the brightness (1)
#render cull_none blend_add depth_write_off
#stage vertex
#include "shaders/engine/scene_vertex.glsl"

out vec2 v_uv;
out vec3 v_world_position;
out float v_seed;

void main() {
    mat4 m = scene_model();
    vec3 origin = m[3].xyz;
    vec2 size = vec2(length(m[0].xyz), length(m[1].xyz));
    vec3 to_camera = camera_position - origin;
    to_camera.y = 0.0;
    float l = length(to_camera);
    // From straight above there is no direction to turn to: keep the part's own.
    vec3 back = l > 1e-4 ? to_camera / l : normalize(m[2].xyz + vec3(0.0, 0.0, 1e-6));
    vec3 right = normalize(cross(vec3(0.0, 1.0, 0.0), back) + vec3(1e-6, 0.0, 0.0));
    vec3 world_position = origin + right * a_position.x * size.x + vec3(0.0, 1.0, 0.0) * a_position.y * size.y;
    v_world_position = world_position;
    v_uv = vec2(a_position.x + 0.5, a_position.y + 0.5);
    v_seed = fract(sin(dot(origin.xz, vec2(12.9898, 78.233))) * 43758.5453);
    gl_Position = scene_clip_position(world_position);
}

#stage fragment
precision highp float;
#include "shaders/engine/scene_lighting.glsl"

uniform float time;
uniform vec3 inner;
uniform vec3 outer;
uniform float energy;

in vec2 v_uv;
in vec3 v_world_position;
in float v_seed;

out vec4 frag_color;

float flame_hash(vec2 p) {
    p = fract(p * vec2(0.1031, 0.1030));
    p += dot(p, p.yx + 33.33);
    return fract((p.x + p.y) * p.x);
}

float flame_noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(flame_hash(i), flame_hash(i + vec2(1.0, 0.0)), u.x),
               mix(flame_hash(i + vec2(0.0, 1.0)), flame_hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

void main() {
    vec3 core_color = dot(inner, inner) > 0.0 ? inner : vec3(1.0, 0.86, 0.55);
    vec3 edge_color = dot(outer, outer) > 0.0 ? outer : vec3(1.0, 0.3, 0.05);
    float gain = energy > 0.0 ? energy : 1.0;

    float t = time * 1.0 + v_seed * 40.0;
    float y = clamp(v_uv.y, 0.0, 1.0);
    // Rising turbulence bends the tongue and frays its edge.
    float sway = (flame_noise(vec2(y * 2.0 - t * 1.7, v_seed * 9.0)) - 0.5) * 0.35 * y;
    float fray = flame_noise(vec2(v_uv.x * 6.0, y * 4.0 - t * 4.0)) - 0.5;
    float x = (v_uv.x - 0.5 - sway) * 2.0;
    // The width of the tongue along its height: round at the foot, drawn to a tip.
    float width = 0.95 * pow(max(1.0 - y, 0.0), 0.75) * smoothstep(0.0, 0.25, y + 0.06);
    width *= 0.85 + 0.3 * flame_noise(vec2(t * 2.3, v_seed * 5.0));
    float d = abs(x) / max(width, 1e-3) + fray * 0.45 * y;
    float body = 1.0 - smoothstep(0.55, 1.0, d);
    float core = (1.0 - smoothstep(0.0, 0.6, d)) * (1.0 - smoothstep(0.15, 0.7, y));
    if (body <= 0.0) discard;

    vec3 color = mix(edge_color, core_color, clamp(core * 1.4, 0.0, 1.0));
    // Bright enough at the heart to bloom.
    float intensity = body * (0.9 + 1.8 * core) * gain;
    color *= intensity;
    frag_color = vec4(scene_fog_additive(color, v_world_position), 1.0);
}
