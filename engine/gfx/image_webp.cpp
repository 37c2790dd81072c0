/*
 * Recognises WebP data by its signature and decodes it into an RGBA Image, refusing a picture with
 * a bad or too large size from its header alone.
 */
#include "engine/gfx/image_webp.h"

#include <webp/decode.h>

#include <cstring>

namespace engine {

// Bytes 4 to 7 hold the RIFF size field, which varies, so the compares step over it.
bool is_webp(std::string_view bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

std::optional<Image> decode_webp(std::string_view bytes, int max_side) {
    if (!is_webp(bytes)) return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int w = 0, h = 0;
    // The header's size is checked before any pixel memory is taken.
    if (!WebPGetInfo(data, bytes.size(), &w, &h) || w <= 0 || h <= 0 || w > max_side || h > max_side)
        return std::nullopt;
    Image img(w, h);
    if (img.empty()) return std::nullopt;
    std::vector<uint8_t>& px = img.data();
    if (!WebPDecodeRGBAInto(data, bytes.size(), px.data(), px.size(), w * 4)) return std::nullopt;
    return img;
}

}  // namespace engine
