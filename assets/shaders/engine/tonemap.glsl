// The last pass: glow blended in, exposure and tone mapping, then the sRGB encoding for the
// (non-sRGB) target. Alpha passes through, so a transparent background stays transparent.
#stage vertex
#include "shaders/engine/fullscreen.glsl"

#stage fragment
precision highp float;
#include "shaders/engine/color.glsl"

uniform sampler2D scene;
uniform sampler2D glow_half;
uniform sampler2D glow_quarter;
uniform bool glow_enabled;
uniform float glow_intensity;
uniform int glow_blend;     // 0 additive, 1 screen
uniform int tonemap_mode;   // 0 linear, 1 filmic
uniform float exposure;
uniform float white;

in vec2 v_uv;
out vec4 frag_color;

// Matches engine::tonemap (environment.cpp).
vec3 curve(vec3 x) {
    const float A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

vec3 tonemap(vec3 c) {
    c = max(c, vec3(0.0)) * exposure;
    if (tonemap_mode == 0) return min(c, vec3(1.0));
    const float BIAS = 2.0;
    vec3 w = curve(vec3(BIAS * white));
    return clamp(curve(BIAS * min(c, vec3(white))) / w, 0.0, 1.0);
}

void main() {
    vec4 s = texture(scene, v_uv);
    vec3 glow = vec3(0.0);
    if (glow_enabled) glow = (texture(glow_half, v_uv).rgb + texture(glow_quarter, v_uv).rgb) * glow_intensity;
    vec3 color;
    if (glow_enabled && glow_blend == 0) {
        color = tonemap(s.rgb + glow / max(exposure, 1e-4));
    } else {
        color = tonemap(s.rgb);
        if (glow_enabled) {
            vec3 g = clamp(glow, 0.0, 1.0);
            color = 1.0 - (1.0 - color) * (1.0 - g);
        }
    }
    frag_color = vec4(linear_to_srgb(color), s.a);
}
