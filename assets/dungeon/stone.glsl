// The stone views' masonry, in three modes:
//   0 (walls, the default)  brick courses in running bond on the upright faces, mortar in the
//                           joints, the wall tops in top_color, grime rising from the foot;
//   1 (columns, statues)    dressed drums stacked up the shaft with fine joints, fluted faint
//                           shading around it;
//   2 (rubble)              rough, unjointed stone for blocks, curbs, rocks and boulders.
// Walls and columns are cut away near the player by the shared cut-away (cutaway.glsl); the
// rubble's material leaves it off. Both sides of every face are drawn: where the cut opens a
// wall, its far faces show from inside as dark stone instead of a hole into the background.
//
// Parameters: brick_light, brick_dark (the range of the stones' colours), mortar, top_color,
// grime (colours) and mode (0, 1 or 2), with the cut-away's cutaway, view_axis, cut_radius and
// focus.
#render cull_none
#stage vertex
#include "shaders/engine/scene_vertex.glsl"

out vec3 v_world_position;
out vec3 v_normal;
out vec3 v_origin;

void main() {
    vec3 world_position, world_normal;
    scene_transform(world_position, world_normal);
    v_world_position = world_position;
    v_normal = world_normal;
    // Where the part stands: columns shade around their own axis.
    v_origin = (scene_model() * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    gl_Position = scene_clip_position(world_position);
}

#stage fragment
precision highp float;
#include "shaders/engine/scene_lighting.glsl"
#include "shaders/cutaway.glsl"

uniform vec3 brick_light;
uniform vec3 brick_dark;
uniform vec3 mortar;
uniform vec3 top_color;
uniform vec3 grime;
uniform int mode;

in vec3 v_world_position;
in vec3 v_normal;
in vec3 v_origin;

out vec4 frag_color;

const float BRICK_LENGTH = 0.6;
const float BRICK_HEIGHT = 0.3;
const float DRUM_HEIGHT = 0.575;

#include "shaders/value_noise.glsl"

float stone_fbm(vec2 p) {
    return value_fbm(p, 2.07, vec2(13.7, 3.1));
}

// A direction along the surface for its pattern. Upright faces run along the horizontal; a
// face with no horizontal direction (a top) falls back to world x instead of a zero vector.
vec3 stone_tangent(vec3 n) {
    vec3 t = cross(vec3(0.0, 1.0, 0.0), n);
    float l = length(t);
    return l > 1e-4 ? t / l : vec3(1.0, 0.0, 0.0);
}

// The surface's coordinates: along the face and up it (tops: x and z).
vec2 stone_uv(vec3 p, vec3 n) {
    if (abs(n.y) > 0.7) return p.xz;
    return vec2(dot(p, stone_tangent(n)), p.y);
}

// Bricks in running bond: the colour, and how deep the point sits in a joint (1 in it).
vec3 bricks(vec2 uv, out float joint) {
    float course = floor(uv.y / BRICK_HEIGHT);
    float u = uv.x / BRICK_LENGTH + 0.5 * mod(course, 2.0);
    vec2 cell = vec2(floor(u), course);
    vec2 local = vec2(fract(u) * BRICK_LENGTH, fract(uv.y / BRICK_HEIGHT) * BRICK_HEIGHT);
    float e = min(min(local.x, BRICK_LENGTH - local.x), min(local.y, BRICK_HEIGHT - local.y));
    float aa = max(fwidth(e), 1e-4);
    joint = 1.0 - smoothstep(0.018 - aa, 0.018 + aa, e);
    float h = value_hash(cell + vec2(7.0, 1.0));
    vec3 c = mix(brick_dark, brick_light, 0.1 + 0.8 * h);
    // Worn faces, darker toward the edges.
    c *= 0.8 + 0.3 * stone_fbm(uv * 3.1 + h * 17.0);
    c *= mix(0.8, 1.0, smoothstep(0.018, 0.07, e));
    return c;
}

void main() {
    cutaway_apply(v_world_position);

    vec3 n = normalize(v_normal);
    vec3 p = v_world_position;
    if (!gl_FrontFacing) {
        // Inside a block, seen through the cut: unlit, dark, a faint grain so it reads as stone.
        float g = stone_fbm(p.xz * 1.7 + p.y * 0.9);
        vec3 inside = mix(mortar, brick_dark, 0.35) * (0.55 + 0.3 * g);
        frag_color = vec4(scene_fog(inside * (ambient_light + vec3(0.04)), p), 1.0);
        return;
    }
    vec2 uv = stone_uv(p, n);
    float grain = stone_fbm(uv * 1.3 + vec2(2.0, 9.0));
    vec3 albedo;
    float roughness = 0.9;

    if (mode == 1) {
        // Drums up the shaft, a faint fluting around it.
        vec2 around = p.xz - v_origin.xz;
        float angle = length(around) > 1e-4 ? atan(around.y, around.x) : 0.0;
        float drum = floor(p.y / DRUM_HEIGHT);
        float local = fract(p.y / DRUM_HEIGHT) * DRUM_HEIGHT;
        float e = min(local, DRUM_HEIGHT - local);
        float aa = max(fwidth(e), 1e-4);
        float joint = abs(n.y) > 0.7 ? 0.0 : 1.0 - smoothstep(0.012 - aa, 0.012 + aa, e);
        float h = value_hash(vec2(drum, 3.0) + v_origin.xz);
        albedo = mix(brick_dark, brick_light, 0.35 + 0.5 * h);
        albedo *= 0.85 + 0.25 * grain;
        albedo *= 0.92 + 0.08 * cos(angle * 16.0);
        albedo = mix(albedo, mortar, joint * 0.8);
        albedo = mix(albedo, grime, clamp(0.5 - p.y * 0.35, 0.0, 0.45) * smoothstep(0.35, 0.7, grain));
        roughness = 0.8;
    } else if (mode == 2) {
        // Rough stone: mottled, pitted, dirt in the hollows.
        float pits = stone_fbm(uv * 5.3 + n.xz * 3.0);
        albedo = mix(brick_dark, brick_light, clamp(grain * 1.2 - 0.05, 0.0, 1.0));
        albedo *= 0.78 + 0.3 * pits;
        albedo = mix(albedo, grime, smoothstep(0.55, 0.3, pits) * 0.5);
        if (n.y > 0.7) albedo = mix(albedo, top_color, 0.25);
        roughness = 0.95;
    } else if (n.y > 0.7) {
        // The wall's top: coping slabs half a cell square, each its own shade.
        vec2 slab = floor(p.xz / 1.2);
        vec2 local = fract(p.xz / 1.2) * 1.2;
        float e = min(min(local.x, 1.2 - local.x), min(local.y, 1.2 - local.y));
        float aa = max(fwidth(e), 1e-4);
        float joint = 1.0 - smoothstep(0.02 - aa, 0.02 + aa, e);
        albedo = top_color * (0.85 + 0.3 * grain) * (0.88 + 0.24 * value_hash(slab + vec2(4.0, 8.0)));
        albedo = mix(albedo, mortar, joint * 0.6);
        roughness = 0.95;
    } else {
        float joint;
        albedo = bricks(uv, joint);
        albedo = mix(albedo, mortar, joint);
        // Grime rising from the foot, and in streaks down the face.
        float streaks = stone_fbm(vec2(uv.x * 3.0, uv.y * 0.35) + vec2(31.0, 0.0));
        float foot = 1.0 - smoothstep(0.0, 1.1, p.y);
        albedo = mix(albedo, grime, clamp(foot * 0.7 + smoothstep(0.6, 0.85, streaks) * 0.35, 0.0, 0.8));
    }

    vec3 color = scene_shade(albedo, n, p, 0.0, roughness, 0.3);
    frag_color = vec4(scene_fog(color, p), 1.0);
}
