// A soft dark vignette over the whole screen. "intensity" (0..1) is how dark the corners get;
// the centre stays clear.
#render cull_none blend_alpha depth_write_off
#stage vertex
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 projection;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = projection * vec4(a_position, 0.0, 1.0);
}

#stage fragment
precision highp float;

uniform float intensity;

in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;

void main() {
    vec2 c = (v_uv - vec2(0.5)) * 2.0;
    float d = length(c * vec2(0.9, 1.0));
    float shade = smoothstep(0.35, 1.45, d);
    frag_color = vec4(0.0, 0.0, 0.0, clamp(shade * intensity * 1.25, 0.0, 1.0)) * v_color;
}
