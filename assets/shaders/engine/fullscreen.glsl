// The vertex stage of the full-screen passes: one triangle over the viewport, drawn with three
// vertices and no vertex buffer; v_uv runs 0..1 over the screen.
#ifndef ENGINE_FULLSCREEN_GLSL
#define ENGINE_FULLSCREEN_GLSL

out vec2 v_uv;

void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}

#endif
