// A separable 9-tap Gaussian blur along `direction` (a texel step); also halves the size when
// drawn into a smaller target.
#stage vertex
#include "shaders/engine/fullscreen.glsl"

#stage fragment
precision highp float;

uniform sampler2D source;
uniform vec2 direction;

in vec2 v_uv;
out vec4 frag_color;

void main() {
    // Linear-filtered taps between texels: 9 weights in 5 reads.
    const float w0 = 0.2270270270;
    const float w1 = 0.3162162162, o1 = 1.3846153846;
    const float w2 = 0.0702702703, o2 = 3.2307692308;
    vec4 c = texture(source, v_uv) * w0;
    c += texture(source, v_uv + direction * o1) * w1;
    c += texture(source, v_uv - direction * o1) * w1;
    c += texture(source, v_uv + direction * o2) * w2;
    c += texture(source, v_uv - direction * o2) * w2;
    frag_color = c;
}
