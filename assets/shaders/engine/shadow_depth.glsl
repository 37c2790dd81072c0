// The sun's shadow map: depth only, through the same vertex path as the scene (instances and
// skins included). view_matrix and projection_matrix are the light's.
#stage vertex
#include "shaders/engine/scene_vertex.glsl"

void main() {
    vec3 world_position, world_normal;
    scene_transform(world_position, world_normal);
    gl_Position = scene_clip_position(world_position);
}

#stage fragment
precision highp float;
out vec4 frag_color;

void main() { frag_color = vec4(1.0); }
