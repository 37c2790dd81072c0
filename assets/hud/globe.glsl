// A round glass globe of liquid for the HUD: two-coloured liquid up to `fill`, dark glass above
// it, a bright meniscus, a rim shading toward `rim`, and `pulse` (0..1.15) brightening the
// liquid. Outside the circle nothing is drawn.
#render cull_none blend_alpha depth_write_off
uniform vec3 liquid_top;
uniform vec3 liquid_bottom;
uniform vec3 glass;
uniform vec3 rim;
uniform float fill;
uniform float pulse;
uniform float time;
#include "shaders/engine/canvas_vertex.glsl"
#stage fragment
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
void main() {
    vec2 p = v_uv * 2.0 - 1.0;  // -1..1, y down
    float r = length(p);
    float edge = 1.0 - smoothstep(0.97, 1.0, r);
    if (edge <= 0.0) discard;
    float level = clamp(fill, 0.0, 1.0);
    // Height from the bottom, 0..1, with a slow wave on the surface.
    float h = (1.0 - v_uv.y);
    float wave = 0.012 * sin(p.x * 7.0 + time * 2.3) * step(0.001, level) * step(level, 0.999);
    float surface = level + wave;
    vec3 liquid = mix(liquid_bottom, liquid_top, clamp(h / max(surface, 0.05), 0.0, 1.0));
    liquid *= 1.0 + 0.45 * clamp(pulse, 0.0, 1.15);
    float in_liquid = 1.0 - smoothstep(surface - 0.006, surface + 0.006, h);
    vec3 color = mix(glass, liquid, in_liquid);
    // Meniscus: a thin bright line on the surface.
    float meniscus = (1.0 - smoothstep(0.0, 0.018, abs(h - surface))) * step(0.001, level) * step(level, 0.999);
    color = mix(color, liquid_top * 1.35 + 0.1, meniscus * 0.7);
    // Spherical shading: darker toward the rim, tinted by the rim colour.
    float shade = smoothstep(0.55, 1.0, r);
    color = mix(color, rim * 0.6, shade * 0.55);
    // A soft highlight on the upper left of the glass.
    float hl = 1.0 - smoothstep(0.0, 0.32, length(p - vec2(-0.38, -0.45)));
    color += vec3(0.28) * hl;
    frag_color = vec4(color, edge) * v_color;
}
