// Text labels in the 3D world (Label3D): glyph quads already placed in world space on the CPU,
// tinted by their colour and the atlas coverage, drawn over the finished picture.
#render cull_none blend_alpha depth_write_off
#stage vertex
layout(location = 0) in vec3 a_position;  // world space
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;     // display colour, as given

uniform mat4 view_projection;

out vec2 v_uv;
out vec4 v_color;

void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = view_projection * vec4(a_position, 1.0);
}

#stage fragment
precision mediump float;

uniform sampler2D atlas;  // white, coverage in alpha

in vec2 v_uv;
in vec4 v_color;

out vec4 frag_color;

void main() {
    frag_color = texture(atlas, v_uv) * v_color;
}
