#pragma once
// The GL side of a Texture (main thread, context current).
#include "engine/gfx/texture.h"

namespace engine::gl {

// Makes `unit` active and binds the texture there, uploading it first when it has no GL object
// in the live context or its pixels or filter changed since the last upload (RGBA8, nearest or
// linear filtering, clamped or repeated, no mipmaps). The image's top row is uploaded first,
// so texture coordinate v = 0 is the top of the image. An empty image uploads as one
// transparent pixel. False, binding nothing, without a context.
bool bind_texture(Texture& texture, int unit);
// Binds no texture to `unit`.
void unbind_texture(int unit);
// Gives an existing GL texture name storage for a render target of this size: one level, no
// mipmaps, clamped edges, the given min/mag filter; leaves nothing bound. Types are GL's
// (GLint internal format, GLenum format and type, GLint filter).
void allocate_target_storage(unsigned int name, int internal_format, unsigned int format, unsigned int type,
                             int width, int height, int filter);

}  // namespace engine::gl
