// The vertex stage of programs that draw on canvas rectangles (shader materials of the 2D
// canvas): the canvas's vertex inputs, passed on as v_uv (0..1 over the rectangle) and v_color
// (the item's colour and modulate). Include it in place of the vertex stage:
//
//     #include "shaders/engine/canvas_vertex.glsl"
//     #stage fragment
//     in vec2 v_uv;
//     in vec4 v_color;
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
