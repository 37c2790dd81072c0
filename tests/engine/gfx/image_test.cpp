/*
 * Takes images from pixels to PNG files and back, and checks the textures made from them. Pixels
 * mostly come from pattern(), encode() turns them into PNG bytes by way of a temporary file, and
 * Image::decode() returns an image or nothing. Bad input is made by cutting or patching such
 * bytes, while black_png() writes a whole valid file by hand so that its declared size can be
 * huge. Log messages are checked through a LogCapture, which has to exist before the call it
 * watches.
 */
#include "engine/gfx/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/texture.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "support/process_memory.h"
#include "support/temp_dir.h"

namespace {

// Whether some line of that level holds `fragment`.
bool logged(const engine::LogCapture& capture, engine::LogLevel level, const std::string& fragment) {
    for (const auto& line : capture.lines())
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

using engine::Color;
using engine::Image;

// A 5x3 image where every pixel differs in every channel, alpha included.
Image pattern() {
    Image img(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The divisors keep each channel within 0 to 1, so nothing is clamped. Alpha runs from
            // 1/16 to 15/16 with a different value for each pixel, so swapped pixels show up and
            // none is fully transparent.
            img.set_pixel(x, y, Color{x / 4.0f, y / 2.0f, (x + y) / 6.0f, (1 + x * 3 + y) / 16.0f});
        }
    }
    return img;
}

std::string encode(const Image& img, const std::string& dir) {
    const std::string path = dir + "/img.png";
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. If the
    // file cannot be read, the result is an empty string and the caller's own checks fail.
    EXPECT_TRUE(img.save_png(path));
    return engine::files::read_text(path).value_or("");
}

TEST(Image, PngRoundTripKeepsEveryByteAndTheRowOrder) {
    test_support::TempDir tmp("image");
    ASSERT_FALSE(tmp.path().empty());
    const Image original = pattern();
    const std::optional<Image> back = Image::decode(encode(original, tmp.path()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width(), 5);
    EXPECT_EQ(back->height(), 3);
    // Compares the stored bytes, so an error of a single step in one channel is enough to fail.
    EXPECT_EQ(back->data(), original.data());
    // Top-left stays top-left.
    EXPECT_EQ(back->get_pixel(0, 0), original.get_pixel(0, 0));
    EXPECT_EQ(back->get_pixel(4, 2), original.get_pixel(4, 2));
    // Shows that the first and last row differ in the pattern; if they were alike, the corner
    // checks could not notice an upside-down image.
    EXPECT_NE(back->get_pixel(0, 0), back->get_pixel(0, 2));
}

TEST(Image, SavingAnEmptyImageOrIntoAnUnwritablePlaceFails) {
    test_support::TempDir tmp("image");
    engine::LogCapture capture;
    EXPECT_FALSE(Image().save_png(tmp.path() + "/empty.png"));
    EXPECT_FALSE(engine::files::exists(tmp.path() + "/empty.png"));
    // A plain file now stands where the next path needs a directory, so that save must fail
    // whatever rights the user has.
    ASSERT_TRUE(engine::files::write_text_atomic(tmp.path() + "/file", "x"));
    EXPECT_FALSE(pattern().save_png(tmp.path() + "/file/under-a-file.png"));
}

TEST(Image, OutOfRangePixelsAreIgnoredOnWriteAndTransparentOnRead) {
    struct Case {
        int x, y;
    };
    // Has the first index outside each edge, then the extreme integers, for which an offset
    // computed before the range check could overflow.
    const Case cases[] = {{-1, 0},
                          {0, -1},
                          {5, 0},
                          {0, 3},
                          {5, 3},
                          {std::numeric_limits<int>::min(), 1},
                          {1, std::numeric_limits<int>::max()}};
    Image img = pattern();
    // A copy of all the bytes, because a bad write may land on a valid pixel: in a 5-wide image
    // (5, 0) has the same offset as (0, 1).
    const std::vector<uint8_t> before = img.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        img.set_pixel(c.x, c.y, Color{1, 1, 1, 1});
        EXPECT_EQ(img.get_pixel(c.x, c.y), (Color{0, 0, 0, 0}));
    }
    EXPECT_EQ(img.data(), before);
    // The last pixel is still in range: an off-by-one would miss it.
    img.set_pixel(4, 2, Color{1, 0, 0, 1});
    EXPECT_EQ(img.get_pixel(4, 2), (Color{1, 0, 0, 1}));
}

TEST(Image, ChannelsClampAndRoundToBytes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in;
        uint8_t byte;
    };
    // 0.5 * 255 = 127.5 rounds up to 128, while 0.499 * 255 = 127.245 gives 127. NaN needs a
    // defined result of its own, since converting it to an integer is undefined in C++.
    const Case cases[] = {{0.0f, 0},     {1.0f, 255},        {-0.5f, 0},
                          {7.0f, 255},   {nan, 0},           {0.5f, 128},
                          {0.499f, 127}, {1.0f / 255.0f, 1}, {std::numeric_limits<float>::infinity(), 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Image img(1, 1);
        img.set_pixel(0, 0, Color{c.in, c.in, c.in, c.in});
        EXPECT_EQ(img.data(), (std::vector<uint8_t>{c.byte, c.byte, c.byte, c.byte}));
        // Reading returns the stored step, not the value written: 0.5 comes back as 128 / 255,
        // about 0.502.
        EXPECT_FLOAT_EQ(img.get_pixel(0, 0).r, c.byte / 255.0f);
    }
}

TEST(Image, SizesAndFill) {
    struct Case {
        int w, h;
        bool empty;
    };
    engine::LogCapture capture;
    // A zero, negative or far too large side gives an empty image; it is not clamped to some
    // usable size.
    const Case cases[] = {{0, 4, true},      {4, 0, true},      {-3, 4, true}, {4, -3, true},
                          {100000, 2, true}, {2, 100000, true}, {1, 1, false}, {3, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Image img(c.w, c.h, Color{0.2f, 0.4f, 0.6f, 0.8f});
        EXPECT_EQ(img.empty(), c.empty);
        // The product is evaluated only for the non-empty rows, so negative or huge sides never
        // enter it.
        EXPECT_EQ(img.data().size(), c.empty ? 0u : static_cast<size_t>(c.w * c.h * 4));
        if (!c.empty) {
            // The last pixel equals the first, so the fill reached the end of the buffer.
            EXPECT_EQ(img.get_pixel(c.w - 1, c.h - 1), img.get_pixel(0, 0));
        }
        EXPECT_EQ(img.get_pixel(0, 0),
                  c.empty ? Color(0, 0, 0, 0) : Color(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 204 / 255.0f));
    }
    EXPECT_TRUE(logged(capture, engine::LogLevel::WARNING, "100000x2"));
}

// A PNG whose header claims a size far beyond what is allowed: refused before allocating.
std::string png_claiming(uint32_t w, uint32_t h, const std::string& valid) {
    std::string bytes = valid;
    // IHDR data starts after the 8-byte signature, 4-byte length and "IHDR".
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers with the highest byte first, so 1 << 20 becomes the bytes 00 10 00
        // 00. The input must have at least 24 bytes, which the caller checks.
        bytes[16 + i] = static_cast<char>((w >> (24 - 8 * i)) & 0xFF);
        bytes[20 + i] = static_cast<char>((h >> (24 - 8 * i)) & 0xFF);
    }
    return bytes;
}

TEST(Image, BytesThatAreNoImageDecodeToNothing) {
    test_support::TempDir tmp("image");
    const std::string valid = encode(pattern(), tmp.path());
    ASSERT_GT(valid.size(), 40u);
    // Confirms the layout that png_claiming() relies on when it overwrites bytes 16 to 23.
    ASSERT_EQ(valid.substr(12, 4), "IHDR");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The last row uses the count constructor, as a literal made of zero bytes would end at the
    // first one.
    const Case cases[] = {
        {"empty", ""},
        {"text", "definitely not an image"},
        {"signature only", valid.substr(0, 8)},
        {"cut in half", valid.substr(0, valid.size() / 2)},
        {"huge claimed size", png_claiming(1u << 20, 1u << 20, valid)},
        {"zero width", png_claiming(0, 3, valid)},
        {"bytes of zero", std::string(64, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Image::decode(c.bytes).has_value());
    }
}

// A valid grayscale PNG of w x h black pixels, deflated by hand: after one literal zero every
// 258 zeros are one back-reference of 13 bits, so 16384 x 16384 (1 GiB once decoded to RGBA)
// fits in about 1.7 MB, like a decompression bomb would.
std::string black_png(uint32_t w, uint32_t h) {
    std::string zlib = {'\x78', '\x01'};
    uint32_t bits = 0;
    int nbits = 0;
    // Deflate packs from the lowest bit; Huffman codes go in from their highest bit.
    const auto put = [&](uint32_t value, int count) {
        bits |= value << nbits;
        nbits += count;
        while (nbits >= 8) {
            zlib.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            nbits -= 8;
        }
    };
    const auto put_code = [&](uint32_t code, int count) {
        for (int i = count - 1; i >= 0; --i) put((code >> i) & 1u, 1);
    };
    // Widened before the addition and the product so that neither wraps. A 64 x 64 image gives 64
    // * 65 = 4160 bytes.
    const uint64_t raw = uint64_t{h} * (uint64_t{w} + 1);  // each row: filter byte 0, then w zeros
    put(1, 1);                                             // the last block
    put(1, 2);                                             // fixed Huffman codes
    put_code(0x30, 8);                                     // literal 0
    // The first zero went out as a literal because a back-reference needs an earlier byte to copy.
    // The height must be at least 1, or raw would be 0 and this would wrap around.
    uint64_t left = raw - 1;
    // For 64 x 64 the 4159 zeros left become 16 references covering 4128 bytes, and the loop below
    // writes the other 31 as literals.
    for (; left >= 258; left -= 258) {
        put_code(0xC5, 8);  // length 258 (code 285)
        put_code(0, 5);     // distance 1
    }
    for (; left > 0; --left) put_code(0x30, 8);
    put_code(0, 7);  // end of block
    // Fills the last partial byte with zero bits, since put() only stores whole bytes and would
    // otherwise keep the tail.
    if (nbits > 0) put(0, 8 - nbits);
    // Adler-32 keeps two sums. Zero bytes leave the first at 1, and each adds that 1 to the
    // second, so the second is the byte count modulo 65521; 4160 bytes give 0x10400001.
    const uint32_t adler = (static_cast<uint32_t>(raw % 65521u) << 16) | 1u;  // a stays 1 over zeros

    const auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    zlib += be32(adler);
    const auto chunk = [&](const std::string& type, const std::string& data) {
        uint32_t crc = 0xFFFFFFFFu;
        for (const char c : type + data) {
            crc ^= static_cast<uint8_t>(c);
            // The subtraction yields all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        // The checksum covers the type and the data but not the length in front of them.
        return be32(static_cast<uint32_t>(data.size())) + type + data + be32(~crc);
    };
    std::string ihdr = be32(w) + be32(h);
    ihdr += std::string{8, 0, 0, 0, 0};  // 8 bits, grayscale, deflate, no filter set, no interlace
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zlib) +
           chunk("IEND", "");
}

// An image's decoded size is budgeted from what its header declares, before anything is
// decoded: a small file that declares a huge image costs neither the time nor the memory.
TEST(Image, DecodingKeepsToItsBudgetFromTheDeclaredSize) {
    constexpr size_t MiB = 1024 * 1024;
    struct Case {
        const char* name;
        uint32_t w, h;
        size_t budget;
        bool decodes;
    };
    // The limit is inclusive: 64 * 64 * 4 = 16384 bytes pass with a budget of 16384 and fail with
    // 16383. A caller's budget can lower the full limit but not raise it.
    const Case cases[] = {
        {"small, within a small budget", 64, 64, 64 * 64 * 4, true},
        {"small, a byte over a small budget", 64, 64, 64 * 64 * 4 - 1, false},
        {"at the full budget", 4096, 4096, Image::MAX_DECODED_BYTES, true},
        {"a row over the full budget", 4096, 4097, Image::MAX_DECODED_BYTES, false},
        {"a larger budget asked for still stops at the full one", 4096, 4097, 4 * Image::MAX_DECODED_BYTES,
         false},
        {"decompression bomb", 16384, 16384, Image::MAX_DECODED_BYTES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = black_png(c.w, c.h);
        // Must work for the refused files as well, because the size is read from the header
        // without decoding.
        const auto declared = Image::declared_size(png);
        ASSERT_TRUE(declared.has_value()) << "the test's PNG is well formed";
        EXPECT_EQ(declared->first, static_cast<int>(c.w));
        EXPECT_EQ(declared->second, static_cast<int>(c.h));

        engine::LogCapture capture;
        // Reset after the PNG has been built and right before decoding, so that memory used by
        // black_png() does not count towards the peak.
        ASSERT_TRUE(test_support::reset_peak_resident());
        const size_t resident_before = test_support::resident_bytes();
        const std::optional<Image> img = Image::decode(png, c.budget);
        // Uses the peak and not the current size, so a buffer that was allocated, filled and freed
        // again before the refusal still shows.
        const size_t grew = test_support::peak_resident_bytes() - resident_before;
        ASSERT_EQ(img.has_value(), c.decodes);
        if (img) {
            EXPECT_EQ(img->width(), static_cast<int>(c.w));
            EXPECT_EQ(img->height(), static_cast<int>(c.h));
            // Grayscale has no alpha channel, so black must come out fully opaque.
            EXPECT_EQ(img->get_pixel(static_cast<int>(c.w) - 1, static_cast<int>(c.h) - 1),
                      Color(0, 0, 0, 1));
            EXPECT_TRUE(capture.lines().empty());
        } else {
            EXPECT_TRUE(logged(capture, engine::LogLevel::WARNING,
                               std::to_string(c.w) + "x" + std::to_string(c.h) + " would take"));
            EXPECT_LT(grew, 4 * MiB) << "refused only after decoding";
        }
    }
}

TEST(Image, LoadResourceReadsPackagedFilesAndLogsMissingOrBadOnes) {
    test_support::TempDir tmp("image");
    const std::string assets = tmp.path() + "/assets";
    ASSERT_TRUE(pattern().save_png(assets + "/icons/p.png"));
    // Exists but holds no image, so an unreadable file is tested apart from a missing one. Both
    // return nothing and leave a warning that names the resource.
    ASSERT_TRUE(engine::files::write_text_atomic(assets + "/icons/bad.png", "garbage"));
    ASSERT_TRUE(engine::resources::init(assets));
    engine::LogCapture capture;
    const std::optional<Image> img = Image::load_resource("icons/p.png");
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->data(), pattern().data());
    EXPECT_FALSE(Image::load_resource("icons/none.png").has_value());
    EXPECT_FALSE(Image::load_resource("icons/bad.png").has_value());
    EXPECT_TRUE(logged(capture, engine::LogLevel::WARNING, "icons/none.png"));
    EXPECT_TRUE(logged(capture, engine::LogLevel::WARNING, "icons/bad.png"));
    // Undoes init(), so that tests running later in this process do not start with this asset
    // root.
    engine::resources::shutdown();
}

TEST(Texture, IdsAreUniqueAndChangesBumpTheRevision) {
    auto a = engine::Texture::create(Image(2, 2));
    auto b = engine::Texture::create(Image(2, 2), engine::TextureFilter::NEAREST, true);
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(b->filter(), engine::TextureFilter::NEAREST);
    EXPECT_TRUE(b->repeat());
    uint64_t r = a->revision();
    a->replace(Image(4, 1));
    EXPECT_GT(a->revision(), r);
    EXPECT_EQ(a->width(), 4);
    // Read again before each change, so every kind of change has to raise the revision by itself.
    r = a->revision();
    a->edit_image().set_pixel(0, 0, Color{1, 0, 0, 1});
    EXPECT_GT(a->revision(), r);
    r = a->revision();
    a->set_filter(engine::TextureFilter::NEAREST);
    EXPECT_GT(a->revision(), r);
}

TEST(Texture, DyingWithoutAContextQueuesNothing) {
    ASSERT_FALSE(engine::gl::context_current());
    // Compared with the earlier count and not with zero, as the queue is shared and may hold
    // entries from before this test.
    const int before = engine::gl::pending_deletes();
    {
        auto t = engine::Texture::create(Image(1, 1));
        // A non-zero name gives the destructor something to release; with no current context it
        // must still leave the queue as it was.
        t->gl_name = 7;  // as if uploaded under a context that is gone
    }
    engine::gl::queue_delete_texture(9);
    engine::gl::flush_deletes();  // harmless headless
    EXPECT_EQ(engine::gl::pending_deletes(), before);
}

}  // namespace
