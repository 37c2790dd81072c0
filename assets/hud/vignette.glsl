// Darkens the screen's edges at `intensity` (0..1): toward a very deep red, so the play scene's
// hurt and low-life pulse read as blood, while the pause overlay and map loading read as a plain
// dark frame. At 0 it draws nothing; the centre always stays clear.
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
    float d = length(p * vec2(0.87, 1.0));
    float k = clamp(intensity, 0.0, 1.0);
    float a = clamp(smoothstep(0.4, 1.4, d) * k * 1.1, 0.0, 1.0);
    frag_color = vec4(vec3(0.16, 0.0, 0.01) * (1.0 - a * 0.5), a * 0.9) * v_color;
}
