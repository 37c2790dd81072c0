#pragma once
// An RGBA8 image on the CPU: built by code or loaded from PNG or WebP, turned into a texture.
#include <cstdint>
#include <optional>
#include <string>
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

    // PNG, WebP (or any format stb_image reads) from bytes; nullopt when it does not decode.
    static std::optional<Image> decode(const std::string& bytes);
    // A packaged image by resource path.
    static std::optional<Image> load_resource(const std::string& path);
    bool save_png(const std::string& path) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _data;
};

}  // namespace engine
