// The stone views' paving: flagstones laid in courses (each course shifted by half a stone),
// every stone its own shade between stone_light and stone_dark with a worn, speckled face,
// grout in the joints, grime gathering along the joints and in patches, and the floor's baked
// shade (the vertex colour's red) darkening it toward walls and columns. Where `puddles` is
// above 0, shallow water settles in the lowest patches: darker and glossy.
//
// Parameters (a value of 0 takes the default):
//   stone_light, stone_dark  the range of the stones' colours
//   grout                    the joints' colour
//   grime                    the dirt's colour
//   stone_size               the side of a stone in world units (1.2: four to a cell)
//   grout_width              the joints' width as a share of a stone's side (0.05)
//   puddles                  0..1, how much of the floor stands under water (none)
#stage vertex
#include "shaders/engine/scene_vertex.glsl"

out vec3 v_world_position;
out vec3 v_normal;
out float v_shade;

void main() {
    vec3 world_position, world_normal;
    scene_transform(world_position, world_normal);
    v_world_position = world_position;
    v_normal = world_normal;
    v_shade = a_color.r;
    gl_Position = scene_clip_position(world_position);
}

#stage fragment
precision highp float;
#include "shaders/engine/scene_lighting.glsl"

uniform vec3 stone_light;
uniform vec3 stone_dark;
uniform vec3 grout;
uniform vec3 grime;
uniform float stone_size;
uniform float grout_width;
uniform float puddles;

in vec3 v_world_position;
in vec3 v_normal;
in float v_shade;

out vec4 frag_color;

#include "shaders/value_noise.glsl"

float floor_fbm(vec2 p) {
    return value_fbm(p, 2.03, vec2(17.1, 9.7));
}

void main() {
    float size = stone_size > 0.0 ? stone_size : 1.2;
    float joint = (grout_width > 0.0 ? grout_width : 0.05) * 0.5;
    vec2 p = v_world_position.xz / size;

    // The stone under the point: courses along x, every other one shifted by half a stone.
    float course = floor(p.y);
    vec2 q = vec2(p.x + 0.5 * mod(course, 2.0), p.y);
    vec2 stone = floor(q);
    vec2 local = fract(q);
    float h = value_hash(stone + vec2(3.7, 11.3));
    float h2 = value_hash(stone + vec2(19.1, 5.2));

    // Distance to the stone's edge, in stone units; the joint blends over about a pixel.
    vec2 edge2 = min(local, 1.0 - local);
    float edge = min(edge2.x, edge2.y);
    float aa = max(fwidth(edge), 1e-4);
    float in_joint = 1.0 - smoothstep(joint - aa, joint + aa, edge);

    vec3 light = stone_light;
    vec3 dark = stone_dark;
    vec3 base = mix(dark, light, 0.15 + 0.7 * h);
    // A worn face: broad mottling and fine speckle, a little darker toward the edges.
    float mottle = floor_fbm(v_world_position.xz * 1.7 + h2 * 31.0);
    float speckle = value_noise(v_world_position.xz * 23.0);
    base *= 0.82 + 0.3 * mottle + 0.08 * (speckle - 0.5);
    base *= mix(0.78, 1.0, smoothstep(joint, joint + 0.12, edge));

    // Grime: along the joints and in broad patches.
    float patches = smoothstep(0.45, 0.8, floor_fbm(v_world_position.xz * 0.35 + vec2(5.0, 2.0)));
    float grime_amount = clamp(patches * 0.55 + (1.0 - smoothstep(joint, joint + 0.1, edge)) * 0.35, 0.0, 0.8);
    vec3 albedo = mix(base, grime, grime_amount);
    albedo = mix(albedo, grout, in_joint);

    float roughness = 0.86 + 0.1 * in_joint;
    float specular = 0.35;
    // Water in the lowest patches.
    if (puddles > 0.0) {
        float low = floor_fbm(v_world_position.xz * 0.22 + vec2(41.0, 7.0));
        float wet = smoothstep(1.0 - puddles * 0.7, 1.0 - puddles * 0.7 + 0.05, 1.0 - low);
        albedo = mix(albedo, albedo * 0.45, wet);
        roughness = mix(roughness, 0.08, wet);
        specular = mix(specular, 0.9, wet);
    }

    // The baked shade: darker toward walls and columns.
    albedo *= clamp(v_shade, 0.0, 1.0);

    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 color = scene_shade(albedo, n, v_world_position, 0.0, roughness, specular);
    frag_color = vec4(scene_fog(color, v_world_position), 1.0);
}
