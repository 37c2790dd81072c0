// Lights, shadow and fog of the 3D scene, for the fragment stage of programs that draw scene
// meshes. Include it after "precision highp float;":
//
//     #stage fragment
//     precision highp float;
//     #include "shaders/engine/scene_lighting.glsl"
//     ...  frag_color = vec4(scene_fog(scene_shade(albedo, n, p, 0.0, 0.8, 0.5), p), 1.0);
//
// Colours here are linear light (the renderer converted them, energies applied). The renderer
// sets what a program declares: the point lights chosen for this draw (16 at most), the
// directional lights, the sun's shadow map, ambient light and fog.
#ifndef ENGINE_SCENE_LIGHTING_GLSL
#define ENGINE_SCENE_LIGHTING_GLSL
#include "shaders/engine/color.glsl"

#define SCENE_MAX_LIGHTS 16
#define SCENE_MAX_DIRECTIONAL 4

uniform vec3 camera_position;
uniform vec3 ambient_light;  // colour times energy

uniform int light_count;
uniform vec4 light_position_range[SCENE_MAX_LIGHTS];       // xyz world position, w range
uniform vec4 light_color_attenuation[SCENE_MAX_LIGHTS];    // rgb radiance, w attenuation exponent

uniform int directional_count;
uniform vec3 directional_direction[SCENE_MAX_DIRECTIONAL];  // the way the light travels
uniform vec3 directional_color[SCENE_MAX_DIRECTIONAL];

uniform int shadow_light;  // which directional light the shadow map belongs to, -1 for none
uniform highp sampler2DShadow shadow_map;
uniform mat4 shadow_matrix;  // world to shadow texture coordinates and depth (0..1)
uniform vec2 shadow_texel;   // 1 / the shadow map's size

uniform bool fog_enabled;
uniform vec3 fog_color;   // colour times energy
uniform vec4 fog_params;  // density, height, height falloff, height density

const float SCENE_PI = 3.14159265;

// 1 lit .. 0 in shadow: 3 x 3 filtered taps (each one a 2 x 2 comparison) around the point,
// pushed a little along the normal against acne. Outside the map: lit.
float scene_shadow(vec3 world_position, vec3 normal) {
    vec4 s = shadow_matrix * vec4(world_position + normal * 0.04, 1.0);
    vec3 c = s.xyz / s.w;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            lit += texture(shadow_map, vec3(c.xy + vec2(float(x), float(y)) * shadow_texel, c.z - 0.0015));
        }
    }
    return lit / 9.0;
}

// One light's share: a diffuse term, a GGX specular lobe and the rim edge. Light energy 1 on a
// white surface facing it gives 1.
vec3 scene_light_term(vec3 radiance, vec3 l, vec3 n, vec3 v, vec3 diffuse_color, vec3 f0, float roughness,
                      float rim, float rim_tint, vec3 albedo) {
    float nl = dot(n, l);
    float nv = max(dot(n, v), 1e-4);
    vec3 result = vec3(0.0);
    if (nl > 0.0) {
        vec3 h = normalize(l + v);
        float nh = max(dot(n, h), 0.0);
        float vh = max(dot(v, h), 0.0);
        float a = max(roughness * roughness, 0.002);
        float a2 = a * a;
        float d = nh * nh * (a2 - 1.0) + 1.0;
        float D = a2 / (SCENE_PI * d * d);
        float vis = 0.5 / (nl * sqrt(nv * nv * (1.0 - a2) + a2) + nv * sqrt(nl * nl * (1.0 - a2) + a2));
        vec3 F = f0 + (1.0 - f0) * pow(1.0 - vh, 5.0);
        result = (diffuse_color * (1.0 - F) + D * vis * F * SCENE_PI) * nl;
    }
    if (rim > 0.0) {
        float edge = pow(1.0 - nv, 4.0) * clamp(nl * 0.5 + 0.5, 0.0, 1.0);
        result += rim * edge * mix(vec3(1.0), albedo, rim_tint);
    }
    return result * radiance;
}

vec3 scene_shade_rim(vec3 albedo, vec3 n, vec3 world_position, float metallic, float roughness, float specular,
                     float rim, float rim_tint) {
    vec3 v = normalize(camera_position - world_position);
    vec3 f0 = mix(vec3(0.08 * specular), albedo, metallic);
    vec3 diffuse_color = albedo * (1.0 - metallic);
    vec3 total = ambient_light * (diffuse_color + f0 * 0.5);
    for (int i = 0; i < SCENE_MAX_DIRECTIONAL; ++i) {
        if (i >= directional_count) break;
        vec3 radiance = directional_color[i];
        if (i == shadow_light) radiance *= scene_shadow(world_position, n);
        total += scene_light_term(radiance, -directional_direction[i], n, v, diffuse_color, f0, roughness, rim,
                                  rim_tint, albedo);
    }
    for (int i = 0; i < SCENE_MAX_LIGHTS; ++i) {
        if (i >= light_count) break;
        vec3 to_light = light_position_range[i].xyz - world_position;
        float d = length(to_light);
        float range = light_position_range[i].w;
        if (d >= range) continue;
        float falloff = pow(1.0 - d / range, light_color_attenuation[i].w);
        vec3 l = d > 1e-5 ? to_light / d : n;
        total += scene_light_term(light_color_attenuation[i].rgb * falloff, l, n, v, diffuse_color, f0, roughness,
                                  rim, rim_tint, albedo);
    }
    return total;
}

vec3 scene_shade(vec3 albedo, vec3 n, vec3 world_position, float metallic, float roughness, float specular) {
    return scene_shade_rim(albedo, n, world_position, metallic, roughness, specular, 0.0, 0.0);
}

// The fog amount of a world point, 0..1 (see Environment in environment.h).
float scene_fog_amount(vec3 world_position) {
    if (!fog_enabled) return 0.0;
    vec3 ray = world_position - camera_position;
    float distance = length(ray);
    float optical = 0.0;
    float density = fog_params.x;
    float height = fog_params.y;
    float falloff = max(fog_params.z, 0.0);
    if (density > 0.0) {
        float base = density * exp(min(-falloff * (camera_position.y - height), 80.0));
        float kd = falloff * ray.y;
        float along = abs(kd) < 1e-4 ? 1.0 - 0.5 * kd : (1.0 - exp(-kd)) / kd;
        optical += base * distance * along;
    }
    if (fog_params.w > 0.0) optical += fog_params.w * max(height - world_position.y, 0.0);
    return clamp(1.0 - exp(-optical), 0.0, 1.0);
}

vec3 scene_fog(vec3 color, vec3 world_position) {
    return mix(color, fog_color, scene_fog_amount(world_position));
}

// For additive surfaces: fog hides them instead of tinting them.
vec3 scene_fog_additive(vec3 color, vec3 world_position) {
    return color * (1.0 - scene_fog_amount(world_position));
}

#endif
