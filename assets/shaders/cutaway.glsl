// The cut-away: keeps the player visible behind walls, cliffs and trees by leaving undrawn the
// part of a surface that stands between the player and the camera. Include it in the
// fragment stage and call cutaway_apply with the fragment's world position:
//
//     #include "shaders/cutaway.glsl"
//     ...  cutaway_apply(v_world_position);
//
// Parameters (set on the material):
//   cutaway     on / off
//   view_axis   unit vector from the focus toward the camera
//   cut_radius  radius, in world units, of the cut around that axis
//   focus       world point to keep in sight (the player's position raised by 1 unit)
//
// Shape. The cut is a round tube along view_axis, starting at the focus and open toward the
// camera. A fragment is cut when it lies on the camera's side of the focus (its offset from the
// focus points along view_axis), within cut_radius of the axis, and higher than
// CUTAWAY_FLOOR below the focus: the ground the player stands on (1 unit under the focus)
// stays, while everything rising from it in front of the player opens up. The outer
// CUTAWAY_EDGE of the radius thins out in a fixed screen-space dither, so the rim of the hole
// reads as soft instead of a hard circle.
#ifndef CUTAWAY_GLSL
#define CUTAWAY_GLSL

uniform bool cutaway;
uniform vec3 view_axis;
uniform float cut_radius;
uniform vec3 focus;

const float CUTAWAY_FLOOR = 0.6;  // the cut keeps what lies lower than this below the focus
const float CUTAWAY_EDGE = 0.2;   // share of the radius over which the hole's rim dithers

// 0 outside the cut, 1 fully inside, between them across the rim.
float cutaway_amount(vec3 world_position) {
    if (!cutaway || cut_radius <= 0.0) return 0.0;
    vec3 axis = normalize(view_axis);
    vec3 d = world_position - focus;
    float along = dot(d, axis);
    if (along <= 0.0 || world_position.y < focus.y - CUTAWAY_FLOOR) return 0.0;
    float off_axis = length(d - axis * along);
    if (off_axis >= cut_radius) return 0.0;
    float edge = cut_radius * CUTAWAY_EDGE;
    return clamp((cut_radius - off_axis) / max(edge, 1e-4), 0.0, 1.0);
}

// A 4 x 4 ordered dither threshold of the pixel (0..1).
float cutaway_dither() {
    ivec2 p = ivec2(gl_FragCoord.xy) & 3;
    int i = p.x + p.y * 4;
    const float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0,
                                  5.0);
    return (m[i] + 0.5) / 16.0;
}

bool cutaway_hides(vec3 world_position) {
    float a = cutaway_amount(world_position);
    return a > 0.0 && a > cutaway_dither();
}

void cutaway_apply(vec3 world_position) {
    if (cutaway_hides(world_position)) discard;
}

#endif
