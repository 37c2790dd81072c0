// Glow, first step: the part of the picture brighter than the threshold (after exposure),
// plus the bloom share of everything, taken down to half resolution with a 4-tap average.
#stage vertex
#include "shaders/engine/fullscreen.glsl"

#stage fragment
precision highp float;

uniform sampler2D source;
uniform vec2 source_texel;  // 1 / the source's size
uniform float exposure;
uniform float threshold;
uniform float bloom;

in vec2 v_uv;
out vec4 frag_color;

void main() {
    vec2 o = source_texel * 0.5;
    vec3 c = (texture(source, v_uv + vec2(-o.x, -o.y)).rgb + texture(source, v_uv + vec2(o.x, -o.y)).rgb +
              texture(source, v_uv + vec2(-o.x, o.y)).rgb + texture(source, v_uv + vec2(o.x, o.y)).rgb) * 0.25;
    c = max(c, vec3(0.0)) * exposure;
    vec3 bright = max(c - vec3(threshold), vec3(0.0)) + c * bloom;
    frag_color = vec4(bright, 1.0);
}
