// The front-end screens' backdrop: deep iron-blue dusk rising from a warm ember glow at the
// bottom, slow drifting haze and a dark rim. No parameters: it reads only the canvas's clock.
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

uniform float time;

in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x),
               u.y);
}

float haze(vec2 p) {
    float sum = 0.0;
    float amp = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += amp * noise(p);
        p = p * 2.03 + vec2(1.7, 9.2);
        amp *= 0.5;
    }
    return sum;
}

void main() {
    vec2 uv = v_uv;
    float t = time * 0.02;
    vec3 top = vec3(0.025, 0.03, 0.045);
    vec3 mid = vec3(0.055, 0.05, 0.06);
    vec3 ember = vec3(0.24, 0.11, 0.04);
    // uv.y runs down the screen: the glow sits along the bottom edge.
    vec3 colour = mix(top, mid, smoothstep(0.0, 0.7, uv.y));
    float glow = smoothstep(0.45, 1.05, uv.y) * (0.75 + 0.25 * haze(vec2(uv.x * 3.0 + t, uv.y * 2.0 - t)));
    colour = mix(colour, ember, glow * 0.8);
    float mist = haze(vec2(uv.x * 4.0 - t * 1.5, uv.y * 3.0 + t));
    colour += vec3(0.035, 0.03, 0.028) * smoothstep(0.45, 0.9, mist);
    // A dark rim pulls the eye to the centre column.
    vec2 c = uv - vec2(0.5, 0.46);
    float rim = smoothstep(0.35, 0.95, length(c * vec2(1.15, 1.45)));
    colour *= 1.0 - 0.65 * rim;
    frag_color = vec4(colour, 1.0) * v_color;
}
