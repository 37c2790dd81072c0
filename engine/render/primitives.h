#pragma once
// Procedural primitive meshes, centred on their origin unless said otherwise, y up. Every
// triangle is clockwise seen from outside (see mesh.h), normals are unit length and point
// outward, and segment counts below their minimum are raised to it.
#include <glm/glm.hpp>

#include "engine/render/mesh.h"

namespace engine::primitives {

// Full size along x, y, z; 24 vertices (flat faces), 36 indices. uv (0..1) per face.
MeshPtr box(const glm::vec3& size);

// Along y, top radius at +height/2, bottom at -height/2; radial_segments >= 3, rings >= 1 (edge
// rings along the height). A zero radius closes that end to a point (no cap there), so top 0
// makes a cone. Side uv: u around (0..1 from +x toward -z), v from 0 at the top to 1 at the
// bottom; caps map x/z to uv.
MeshPtr cylinder(float top_radius, float bottom_radius, float height, int radial_segments = 16, int rings = 1,
                 bool cap_top = true, bool cap_bottom = true);
MeshPtr cone(float radius, float height, int radial_segments = 16, int rings = 1, bool cap_bottom = true);

// A sphere of horizontal `radius` and total `height` (an ellipsoid when height != 2 radius);
// radial_segments >= 3 around y, rings >= 2 from pole to pole. u around, v from 0 at the top.
MeshPtr sphere(float radius, float height, int radial_segments = 64, int rings = 32);
// The upper half of that shape standing on its flat side at y = 0 and rising to y = height,
// with `rings` >= 1 from the pole down to the rim and, with `cap`, a disc closing the base.
MeshPtr hemisphere(float radius, float height, int radial_segments = 64, int rings = 16, bool cap = true);

// Around y in the x/z plane between `inner` and `outer` radii from the axis; `rings` >= 3
// slices around the axis, each cross-section a polygon of `ring_segments` >= 3 edges.
MeshPtr torus(float inner_radius, float outer_radius, int rings = 6, int ring_segments = 28);

// In the local x/y plane facing +z, size along x and y; uv (0, 0) at the top left.
MeshPtr quad(const glm::vec2& size);
// In the x/z plane facing +y, size along x and z, with extra cuts along each; uv (0, 0) at
// -x, -z.
MeshPtr plane(const glm::vec2& size, int subdivide_width = 0, int subdivide_depth = 0);

// A triangular prism: base at -y/2 spanning x, ridge at +y/2 lying `left_to_right` (0..1) of
// the way from -x to +x, extruded along z. 18 vertices, 24 indices.
MeshPtr prism(const glm::vec3& size, float left_to_right = 0.5f);

}  // namespace engine::primitives
