// Screen-space ambient occlusion from the opaque depth buffer: for each pixel, points of a
// small hemisphere around its view-space position (radius in world units) are compared with
// the depth there; the share that lies behind nearer surfaces darkens the pixel. Output: the
// light that remains (1 open .. 0 enclosed) in red.
#stage vertex
#include "shaders/engine/fullscreen.glsl"

#stage fragment
precision highp float;

uniform highp sampler2D depth;
uniform mat4 projection;
uniform mat4 inverse_projection;
uniform vec2 depth_texel;  // 1 / the depth buffer's size
uniform float radius;
uniform float intensity;

in vec2 v_uv;
out vec4 frag_color;

// The view-space point of the depth texel under uv, rebuilt at that texel's centre (the depth
// is read unfiltered, so the position has to match the texel it came from).
vec3 view_position(vec2 uv) {
    uv = (floor(uv / depth_texel) + 0.5) * depth_texel;
    float z = texture(depth, uv).r;
    vec4 clip = vec4(uv * 2.0 - 1.0, z * 2.0 - 1.0, 1.0);
    vec4 v = inverse_projection * clip;
    return v.xyz / v.w;
}

float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    float z = texture(depth, v_uv).r;
    if (z >= 1.0) {
        frag_color = vec4(1.0);
        return;
    }
    vec3 p = view_position(v_uv);
    // The surface normal from the neighbours (the smaller step on each axis, to stay on one
    // surface at edges).
    vec3 px1 = view_position(v_uv + vec2(depth_texel.x, 0.0)) - p;
    vec3 px0 = p - view_position(v_uv - vec2(depth_texel.x, 0.0));
    vec3 py1 = view_position(v_uv + vec2(0.0, depth_texel.y)) - p;
    vec3 py0 = p - view_position(v_uv - vec2(0.0, depth_texel.y));
    vec3 dx = abs(px1.z) < abs(px0.z) ? px1 : px0;
    vec3 dy = abs(py1.z) < abs(py0.z) ? py1 : py0;
    vec3 n = normalize(cross(dx, dy));
    if (dot(n, p) > 0.0) n = -n;

    // A random turn per pixel; the blur pass smooths the noise away.
    float angle = hash(gl_FragCoord.xy) * 6.2831853;
    vec3 helper = abs(n.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 t = normalize(cross(helper, n));
    vec3 b = cross(n, t);
    float ca = cos(angle), sa = sin(angle);
    vec3 t2 = t * ca + b * sa;
    vec3 b2 = b * ca - t * sa;

    const int SAMPLES = 12;
    float occlusion = 0.0;
    for (int i = 0; i < SAMPLES; ++i) {
        float fi = float(i);
        // Points spread over the hemisphere, nearer ones more often.
        float r = (fi + 0.5) / float(SAMPLES);
        float phi = fi * 2.39996323;
        float h = sqrt(1.0 - r);
        vec3 dir = t2 * (cos(phi) * sqrt(r)) + b2 * (sin(phi) * sqrt(r)) + n * h;
        float scale = mix(0.2, 1.0, r * r);
        vec3 s = p + dir * radius * scale;
        vec4 c = projection * vec4(s, 1.0);
        vec2 uv = c.xy / c.w * 0.5 + 0.5;
        if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) continue;
        float scene_z = view_position(uv).z;
        float range = smoothstep(0.0, 1.0, radius / max(abs(p.z - scene_z), 1e-4));
        occlusion += (scene_z >= s.z + 0.02 * radius ? 1.0 : 0.0) * range;
    }
    float ao = 1.0 - occlusion / float(SAMPLES);
    ao = pow(clamp(ao, 0.0, 1.0), max(intensity, 0.0));
    frag_color = vec4(ao, ao, ao, 1.0);
}
