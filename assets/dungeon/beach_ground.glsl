// The beaches' ground: dry sand mottled between sand_light and sand_dark with fine grain and
// wind ripples, darkening into sand_wet toward the waterline (the vertex colour's red is the
// wetness), a glossy film right at the water's edge, rock on the steep faces of the cliffs
// (banded between rock_dark and rock_light by height) and grass over the cliff top above
// top_height. The sea bed under the water fades toward the wet sand's darker shade.
//
// Parameters: sand_light, sand_dark, sand_wet, rock_light, rock_dark, grass (colours),
// top_height (where the cliff top's grass begins), with the cut-away's cutaway, view_axis,
// cut_radius and focus.
#stage vertex
#include "shaders/engine/scene_vertex.glsl"

out vec3 v_world_position;
out vec3 v_normal;
out float v_wet;

void main() {
    vec3 world_position, world_normal;
    scene_transform(world_position, world_normal);
    v_world_position = world_position;
    v_normal = world_normal;
    v_wet = a_color.r;
    gl_Position = scene_clip_position(world_position);
}

#stage fragment
precision highp float;
#include "shaders/engine/scene_lighting.glsl"
#include "shaders/cutaway.glsl"

uniform vec3 sand_light;
uniform vec3 sand_dark;
uniform vec3 sand_wet;
uniform vec3 rock_light;
uniform vec3 rock_dark;
uniform vec3 grass;
uniform float top_height;

in vec3 v_world_position;
in vec3 v_normal;
in float v_wet;

out vec4 frag_color;

#include "shaders/value_noise.glsl"

float ground_fbm(vec2 p) {
    return value_fbm(p, 2.07, vec2(13.7, 5.3));
}

void main() {
    cutaway_apply(v_world_position);
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec2 xz = v_world_position.xz;
    float y = v_world_position.y;

    // Dry sand: broad patches, wind ripples and grain.
    float patches = ground_fbm(xz * 0.18);
    float ripple = sin(dot(xz, vec2(0.83, 0.56)) * 5.0 + value_noise(xz * 0.7) * 4.0) * 0.5 + 0.5;
    float grain = value_noise(xz * 19.0);
    vec3 sand = mix(sand_dark, sand_light, smoothstep(0.3, 0.7, patches));
    sand *= 0.94 + 0.06 * ripple + 0.08 * (grain - 0.5);

    // Wet sand toward the water, with a soft, noisy edge; a glossy film at the very edge.
    float wet = clamp(v_wet + (ground_fbm(xz * 0.5 + 7.0) - 0.5) * 0.35, 0.0, 1.0);
    float wet_amount = smoothstep(0.15, 0.6, wet);
    vec3 albedo = mix(sand, sand_wet * (0.92 + 0.1 * grain), wet_amount);
    float roughness = mix(0.95, 0.35, smoothstep(0.55, 0.95, wet));
    float specular = mix(0.3, 0.7, smoothstep(0.55, 0.95, wet));
    // The sea bed darkens with depth.
    albedo *= mix(1.0, 0.55, clamp(-y * 0.35, 0.0, 1.0));

    // Rock where the ground is steep, banded by height.
    float slope = 1.0 - n.y;
    float rock_noise = ground_fbm(vec2(xz.x + xz.y, y * 1.3) * 0.6);
    float rock_amount = smoothstep(0.22, 0.4, slope + (rock_noise - 0.5) * 0.2) * smoothstep(-1.5, 0.4, y);
    // Up on the cliff nothing is sand: what the grass leaves bare is rock.
    rock_amount = max(rock_amount, smoothstep(1.2, 2.6, y + (rock_noise - 0.5) * 1.2));
    float bands = sin(y * 2.7 + rock_noise * 5.0) * 0.5 + 0.5;
    vec3 rock = mix(rock_dark, rock_light, 0.25 + 0.6 * bands * rock_noise + 0.15 * grain);
    albedo = mix(albedo, rock, rock_amount);
    roughness = mix(roughness, 0.9, rock_amount);
    specular = mix(specular, 0.3, rock_amount);

    // Grass on the cliff top where it is level enough.
    float tufts = ground_fbm(xz * 0.45 + 3.0);
    float grass_amount = smoothstep(top_height - 0.5, top_height + 0.8, y + (tufts - 0.5) * 1.5) *
                         smoothstep(0.2, 0.07, slope + (tufts - 0.5) * 0.1);
    vec3 turf = grass * (0.75 + 0.45 * tufts + 0.1 * (grain - 0.5));
    albedo = mix(albedo, turf, grass_amount);
    roughness = mix(roughness, 0.95, grass_amount);

    vec3 color = scene_shade(albedo, n, v_world_position, 0.0, roughness, specular);
    frag_color = vec4(scene_fog(color, v_world_position), 1.0);
}
