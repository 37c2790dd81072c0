#pragma once
// The one place where display colours become linear light.
//
// The game gives every colour as it should look on screen (sRGB-encoded). Lighting, blending
// and tone mapping work in linear light, so the 3D renderer converts material, light and
// environment colours with `to_linear` exactly once, when it uploads them. Vertex colours and
// per-instance colours are data the shaders read as they are (they may carry weights or
// depths) and are never converted; albedo textures are decoded from sRGB in the shader.
#include <glm/glm.hpp>

#include "engine/math/color.h"

namespace engine {

// The exact sRGB transfer curve and its inverse, per channel (values outside 0..1 are
// extended symmetrically so HDR inputs stay monotonic).
float srgb_to_linear(float encoded);
float linear_to_srgb(float linear);

// Red, green and blue converted; alpha is coverage and stays as it is.
Color to_linear(const Color& display);
Color to_srgb(const Color& linear);

// The converted red, green and blue scaled by `energy` (lights, emission, ambient, fog).
glm::vec3 linear_rgb(const Color& display, float energy = 1.0f);

}  // namespace engine
