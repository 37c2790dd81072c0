#pragma once
// WebP decoding for the image loader (the ground textures are WebP files).
#include <optional>
#include <string_view>

#include "engine/gfx/image.h"

namespace engine {

// True when the bytes carry a WebP file's signature.
bool is_webp(std::string_view bytes);
// RGBA pixels of a WebP file; nullopt when it does not decode or is larger than max_side on a side.
std::optional<Image> decode_webp(std::string_view bytes, int max_side);

}  // namespace engine
