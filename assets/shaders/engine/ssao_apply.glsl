// Darkens the scene by the blurred occlusion: the renderer draws this with multiplying
// blending over the opaque picture, before the transparent surfaces.
#stage vertex
#include "shaders/engine/fullscreen.glsl"

#stage fragment
precision highp float;

uniform sampler2D occlusion;

in vec2 v_uv;
out vec4 frag_color;

void main() {
    float ao = texture(occlusion, v_uv).r;
    frag_color = vec4(ao, ao, ao, 1.0);
}
