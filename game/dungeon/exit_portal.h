#pragma once
// The portal's funnel: a trumpet-shaped tube whose open mouth (radius 1 at z = 0) faces +z and
// narrows behind it to a small open throat at z = -DEPTH. Its normals point toward the axis
// and a little out of the mouth, and its triangles are wound against them, so the portal's
// program, drawing both sides, shows the inside as seen from the mouth. u runs around the mouth,
// v from 0 at the rim to 1 at the throat.
#include "engine/render/mesh.h"

namespace game::portal {

inline constexpr int SEGMENTS = 48;
inline constexpr int RINGS = 18;
inline constexpr float DEPTH = 1.35f;
inline constexpr float RIM_RADIUS = 1.0f;
inline constexpr float THROAT_RADIUS = 0.06f;
// Triangles whose doubled area squared falls below this are slivers and are left out.
inline constexpr float MIN_AREA_SQ = 0.000001f;

// Builds a new funnel mesh (pure geometry).
engine::MeshPtr build_funnel();
// The one funnel of the process, built on first use and shared by every portal.
const engine::MeshPtr& funnel_mesh();

}  // namespace game::portal
