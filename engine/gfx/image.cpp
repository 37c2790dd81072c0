/*
 * Holds pixels as four bytes each and converts to and from Color at the edges. decode() turns file
 * bytes into an Image, through the WebP decoder or stb_image, and load_resource() feeds it
 * packaged files. save_png() encodes in memory and then writes the result in one atomic step.
 * Failures come back as an empty image, nullopt or false. The size fields and _data are set
 * together, which the pixel offsets rely on.
 */
#include "engine/gfx/image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/gfx/image_webp.h"

// Both stb implementations live here, static to this file (the system's libstb carries its
// own copies). A file claiming a larger size than this is refused before any allocation.
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// Sizes an image built by code may take; beyond it (or for a size below 1) the image is empty.
constexpr int MAX_SIDE = 16384;

// Clamps to 0..1 and rounds to nearest, so 0.5 gives 127.5 and then 128. A byte read by to_unit()
// and written back keeps its value.
uint8_t to_byte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

float to_unit(uint8_t b) {
    return static_cast<float>(b) / 255.0f;
}

}  // namespace

Image::Image(int width, int height, Color fill) {
    if (width <= 0 || height <= 0) return;
    if (width > MAX_SIDE || height > MAX_SIDE) {
        log::warn(strformat("image: %dx%d is larger than %d on a side; left empty", width, height, MAX_SIDE));
        return;
    }
    _width = width;
    _height = height;
    // At the largest permitted size, 16384 x 16384 x 4, this is 1 GiB.
    _data.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The parameter hides the method of the same name, hence the explicit this.
    this->fill(fill);
}

void Image::set_pixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    // Four bytes per pixel, row by row: in an image 10 wide, pixel (3, 2) starts at (2 * 10 + 3) *
    // 4 = 92.
    uint8_t* p = &_data[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

Color Image::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color{0, 0, 0, 0};
    const uint8_t* p =
        &_data[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
    return Color{to_unit(p[0]), to_unit(p[1]), to_unit(p[2]), to_unit(p[3])};
}

void Image::fill(Color c) {
    const uint8_t px[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    // Testing i + 3 rather than subtracting from the size keeps the loop from running on an empty
    // image, where an unsigned subtraction would wrap.
    for (size_t i = 0; i + 3 < _data.size(); i += 4)
        std::copy(px, px + 4, _data.begin() + static_cast<long>(i));
}

std::optional<Image> Image::decode(const std::string& bytes) {
    // stb_image takes the length as an int, so longer input is refused before the cast below could
    // change it.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    // WebP is recognised first because stb_image does not read it; the same size limit is passed
    // on.
    if (is_webp(bytes)) return decode_webp(bytes, STBI_MAX_DIMENSIONS);
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so grey or RGB files also
    // arrive as RGBA. The channels value only reports what the file had.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    std::optional<Image> result;
    if (w > 0 && h > 0) {
        // Starts from an empty Image and fills the fields directly, which avoids clearing a buffer
        // that is about to be overwritten.
        Image img;
        img._width = w;
        img._height = h;
        const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        img._data.assign(pixels, pixels + n);
        result = std::move(img);
    }
    // The pixels were copied into the Image above, so stb's buffer can go on both paths.
    stbi_image_free(pixels);
    return result;
}

std::optional<Image> Image::load_resource(const std::string& path) {
    std::optional<std::string> bytes = resources::read_bytes(path);
    if (!bytes) {
        log::warn(strformat("image: no packaged file \"%s\"", path.c_str()));
        return std::nullopt;
    }
    std::optional<Image> img = decode(*bytes);
    if (!img) log::warn(strformat("image: \"%s\" is no image that can be read", path.c_str()));
    return img;
}

bool Image::save_png(const std::string& path) const {
    if (empty()) return false;
    int len = 0;
    // The fourth-from-last step here is the row stride in bytes, four per pixel with no padding,
    // matching how _data is laid out.
    unsigned char* png = stbi_write_png_to_mem(_data.data(), _width * 4, _width, _height, 4, &len);
    if (!png) return false;
    // Atomic like every other file we write: a crash never leaves half a PNG behind.
    const bool ok = files::write_text_atomic(
        path, std::string_view(reinterpret_cast<const char*>(png), static_cast<size_t>(len)));
    // The encoder's buffer is ours to free, whether or not the write succeeded.
    STBIW_FREE(png);
    if (!ok) log::warn(strformat("image: could not write \"%s\"", path.c_str()));
    return ok;
}

}  // namespace engine
