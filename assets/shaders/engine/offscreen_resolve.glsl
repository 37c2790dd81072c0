// An offscreen view's picture (OffscreenView3D): `factor` x `factor` samples per pixel folded
// into one, weighted by their coverage so that edges over the transparent background keep
// their colour (straight alpha out), and the rows turned so the result's first row is the
// picture's top, as textures keep their images.
#render cull_none blend_none depth_write_off
#stage vertex

void main() {
    // One triangle over the whole target, from the vertex number alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}

#stage fragment
precision highp float;
precision highp int;

uniform sampler2D source;  // the samples, bottom row first as GL draws them
uniform int factor;

out vec4 frag_color;

void main() {
    ivec2 size = textureSize(source, 0);
    int rows = size.y / factor;
    ivec2 target = ivec2(gl_FragCoord.xy);
    ivec2 base = ivec2(target.x, rows - 1 - target.y) * factor;
    vec3 colour = vec3(0.0);
    float coverage = 0.0;
    for (int y = 0; y < factor; ++y) {
        for (int x = 0; x < factor; ++x) {
            vec4 s = texelFetch(source, base + ivec2(x, y), 0);
            colour += s.rgb * s.a;
            coverage += s.a;
        }
    }
    float n = float(factor * factor);
    frag_color = coverage > 0.0 ? vec4(colour / coverage, coverage / n) : vec4(0.0);
}
