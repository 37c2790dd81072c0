// The beaches' sea: a flat sheet coloured from shallow to deep by the vertex colour's red (the
// depth under it), see-through in the shallows, with slow moving ripples, a sky sheen toward
// the horizon and bands of foam that roll in and break along the shallow edge.
//
// Parameters: shallow, deep, foam (colours).
#render blend_alpha depth_write_off
#stage vertex
#include "shaders/engine/scene_vertex.glsl"

out vec3 v_world_position;
out float v_depth;

void main() {
    vec3 world_position, world_normal;
    scene_transform(world_position, world_normal);
    v_world_position = world_position;
    v_depth = a_color.r;
    gl_Position = scene_clip_position(world_position);
}

#stage fragment
precision highp float;
#include "shaders/engine/scene_lighting.glsl"

uniform vec3 shallow;
uniform vec3 deep;
uniform vec3 foam;
uniform float time;

in vec3 v_world_position;
in float v_depth;

out vec4 frag_color;

#include "shaders/value_noise.glsl"

void main() {
    vec2 xz = v_world_position.xz;
    float depth = clamp(v_depth, 0.0, 1.0);

    // Ripples: two drifting layers of noise tilt the normal a little.
    vec2 drift = vec2(time * 0.23, time * 0.17);
    float a = value_noise(xz * 0.9 + drift);
    float b = value_noise(xz * 1.7 - drift * 1.3);
    vec2 tilt = (vec2(a, b) - 0.5) * 0.12;
    vec3 n = normalize(vec3(tilt.x, 1.0, tilt.y));

    vec3 albedo = mix(shallow, deep, smoothstep(0.0, 0.85, depth));
    float alpha = mix(0.55, 0.94, smoothstep(0.0, 0.6, depth));

    // Surf: foam bands rolling toward the shore over the shallows, broken up by noise, and a
    // steady froth line at the very edge.
    float breakup = value_noise(xz * 1.3 + vec2(time * 0.1, 0.0));
    float wave = sin(depth * 26.0 - time * 1.6 + breakup * 2.5) * 0.5 + 0.5;
    float shallows = 1.0 - smoothstep(0.05, 0.3, depth);
    float bands = smoothstep(0.72, 0.92, wave) * shallows * smoothstep(0.35, 0.6, breakup + 0.2);
    float edge = 1.0 - smoothstep(0.0, 0.07 + 0.05 * breakup, depth);
    float froth = clamp(max(bands, edge), 0.0, 1.0);
    albedo = mix(albedo, foam, froth);
    alpha = mix(alpha, 0.96, froth);

    // Rough enough that the sun leaves a broad sheen rather than blinding glints.
    vec3 color = scene_shade(albedo, n, v_world_position, 0.0, mix(0.5, 0.85, froth), mix(0.22, 0.2, froth));
    frag_color = vec4(scene_fog(color, v_world_position), alpha);
}
