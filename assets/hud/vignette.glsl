// Darkens the screen's edges toward a deep red at `intensity` (0..1); at 0 it draws nothing.
#render cull_none blend_alpha depth_write_off
uniform float intensity;
#include "shaders/engine/canvas_vertex.glsl"
#stage fragment
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
void main() {
    vec2 p = v_uv * 2.0 - 1.0;
    float d = length(p * vec2(0.85, 1.0));
    float k = clamp(intensity, 0.0, 1.0);
    float a = smoothstep(0.45, 1.35, d) * k;
    frag_color = vec4(vec3(0.28, 0.0, 0.01) * (1.0 - a * 0.5), a * 0.9) * v_color;
}
