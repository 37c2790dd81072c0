// WebP files through the image loader: lossless pixels come back exactly, and damaged or
// oversized files are refused without decoding.
#include "engine/gfx/image_webp.h"

#include <webp/encode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/image.h"

namespace {

// Fills rgba with a pattern and returns it as a lossless WebP file, so the caller can compare the
// decoded bytes with the same buffer.
std::string lossless(int w, int h, std::vector<uint8_t>& rgba) {
    rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 17);
            p[1] = static_cast<uint8_t>(y * 29);
            p[2] = static_cast<uint8_t>((x + y) * 7);
            // Stays at 210 or more for the widths used here (255 - 15 * 3). The encoder may change
            // colours under fully transparent pixels, which would spoil an exact comparison.
            p[3] = static_cast<uint8_t>(255 - x * 3);
        }
    uint8_t* out = nullptr;
    const size_t n = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
    // Copies the bytes first, because the buffer belongs to the library and WebPFree() releases it
    // next.
    std::string bytes(reinterpret_cast<const char*>(out), n);
    WebPFree(out);
    return bytes;
}

TEST(ImageWebp, LosslessFileDecodesToItsPixels) {
    std::vector<uint8_t> rgba;
    const std::string file = lossless(13, 7, rgba);
    ASSERT_TRUE(engine::is_webp(file));
    const std::optional<engine::Image> img = engine::Image::decode(file);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width(), 13);
    EXPECT_EQ(img->height(), 7);
    EXPECT_EQ(img->data(), rgba);
}

TEST(ImageWebp, DamagedOrOversizedFilesAreRefused) {
    std::vector<uint8_t> rgba;
    const std::string file = lossless(16, 16, rgba);
    struct Case {
        std::string name, bytes;
        int max_side;
    };
    std::string flipped = file;
    // The first 20 bytes, the 12-byte file header and the 8-byte chunk header, stay intact, so the
    // file still presents itself as WebP and only its contents are damaged.
    for (size_t i = 20; i < flipped.size(); ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
    // The row with limit 8 uses the undamaged 16 x 16 file, so only its size can cause the
    // refusal.
    const std::vector<Case> cases = {
        {"truncated", file.substr(0, file.size() / 2), 64},
        {"header only", file.substr(0, 12), 64},
        {"scrambled body", flipped, 64},
        {"larger than allowed", file, 8},
        {"not webp", std::string("RIFF\0\0\0\0WAVEfmt ", 16), 64},
    };
    for (const Case& c : cases) EXPECT_FALSE(engine::decode_webp(c.bytes, c.max_side).has_value()) << c.name;
    EXPECT_FALSE(engine::Image::decode(file.substr(0, file.size() / 2)).has_value());
}

}  // namespace
