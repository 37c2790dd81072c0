#pragma once
// The GL side of a Texture (main thread, context current).
#include "engine/render/texture.h"

namespace engine::gl {

// Makes `unit` active and binds the texture there, uploading it first when it has no GL object
// in the live context or its pixels or filter changed since the last upload (RGBA8, nearest or
// linear filtering, clamped or repeated, no mipmaps). The image's top row is uploaded first,
// so texture coordinate v = 0 is the top of the image. An empty image uploads as one
// transparent pixel. False, binding nothing, without a context.
bool bind_texture(Texture& texture, int unit);
// Binds no texture to `unit`.
void unbind_texture(int unit);

}  // namespace engine::gl
