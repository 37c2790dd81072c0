#pragma once
// A stateless factory of primitive meshes for the play scene, its actors, loot and effects,
// and the height of a model. Every call returns a new mesh.
#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/render/mesh.h"

namespace game::Meshes {

// Height of a model that has no meshes at all.
inline constexpr float DEFAULT_HEIGHT = 1.8f;
// The least height a model with meshes is given.
inline constexpr float MIN_HEIGHT = 0.5f;

// Full size along x, y and z, centred.
engine::MeshPtr box(const glm::vec3& size);
// Along y, centred; a radius of 0 makes a cone. 16 segments around, one ring along.
engine::MeshPtr cylinder(float top, float bottom, float height);
// Horizontal radius and total height (an ellipsoid when height != 2 radius), centred.
engine::MeshPtr sphere(float radius, float height, int radial_segments = 64, int rings = 32);
// Around the vertical axis in the ground plane, between the radii inner and outer.
engine::MeshPtr torus(float inner, float outer, int rings = 6, int ring_segments = 28);

// The top of the merged bounds, in root's own space, of every mesh node in root's tree (root
// included) that has a mesh, but at least MIN_HEIGHT; DEFAULT_HEIGHT when there is none.
float height_of(const engine::Node* root);

}  // namespace game::Meshes
