#pragma once
// An RGBA8 image on the CPU: built by code or loaded from PNG or WebP, turned into a texture.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/color.h"

namespace engine {

class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = Color{0, 0, 0, 0});

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width <= 0 || _height <= 0; }
    const std::vector<uint8_t>& data() const { return _data; }  // row-major, top row first, RGBA
    std::vector<uint8_t>& data() { return _data; }

    // Out-of-range coordinates are ignored on write and read as transparent black.
    void set_pixel(int x, int y, Color c);
    Color get_pixel(int x, int y) const;
    void fill(Color c);

    // What one decoded image may take (16 Mpixel as RGBA8). No asset of ours comes near it,
    // while a file of a megabyte can declare 16384 x 16384 and so 1 GiB.
    static constexpr size_t MAX_DECODED_BYTES = 64u * 1024u * 1024u;

    // PNG, WebP (or any format stb_image reads) from bytes; nullopt when it does not decode. The size
    // the file declares is read first: over `max_decoded_bytes` (never more than
    // MAX_DECODED_BYTES) as RGBA8, it is refused with a log line before anything is decoded.
    static std::optional<Image> decode(std::string_view bytes, size_t max_decoded_bytes = MAX_DECODED_BYTES);
    // The width and height the bytes declare, without decoding them; nullopt when they are no
    // image that can be read.
    static std::optional<std::pair<int, int>> declared_size(std::string_view bytes);
    // A packaged image by resource path.
    static std::optional<Image> load_resource(const std::string& path);
    bool save_png(const std::string& path) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _data;
};

}  // namespace engine
