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
            img.set_pixel(x, y, Color{x / 4.0f, y / 2.0f, (x + y) / 6.0f, (1 + x * 3 + y) / 16.0f});
        }
    }
    return img;
}

std::string encode(const Image& img, const std::string& dir) {
    const std::string path = dir + "/img.png";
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
    EXPECT_EQ(back->data(), original.data());
    // Top-left stays top-left.
    EXPECT_EQ(back->get_pixel(0, 0), original.get_pixel(0, 0));
    EXPECT_EQ(back->get_pixel(4, 2), original.get_pixel(4, 2));
    EXPECT_NE(back->get_pixel(0, 0), back->get_pixel(0, 2));
}

TEST(Image, SavingAnEmptyImageOrIntoAnUnwritablePlaceFails) {
    test_support::TempDir tmp("image");
    engine::LogCapture capture;
    EXPECT_FALSE(Image().save_png(tmp.path() + "/empty.png"));
    EXPECT_FALSE(engine::files::exists(tmp.path() + "/empty.png"));
    ASSERT_TRUE(engine::files::write_text_atomic(tmp.path() + "/file", "x"));
    EXPECT_FALSE(pattern().save_png(tmp.path() + "/file/under-a-file.png"));
}

TEST(Image, OutOfRangePixelsAreIgnoredOnWriteAndTransparentOnRead) {
    struct Case {
        int x, y;
    };
    const Case cases[] = {{-1, 0},
                          {0, -1},
                          {5, 0},
                          {0, 3},
                          {5, 3},
                          {std::numeric_limits<int>::min(), 1},
                          {1, std::numeric_limits<int>::max()}};
    Image img = pattern();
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
    const Case cases[] = {{0.0f, 0},     {1.0f, 255},        {-0.5f, 0},
                          {7.0f, 255},   {nan, 0},           {0.5f, 128},
                          {0.499f, 127}, {1.0f / 255.0f, 1}, {std::numeric_limits<float>::infinity(), 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Image img(1, 1);
        img.set_pixel(0, 0, Color{c.in, c.in, c.in, c.in});
        EXPECT_EQ(img.data(), (std::vector<uint8_t>{c.byte, c.byte, c.byte, c.byte}));
        EXPECT_FLOAT_EQ(img.get_pixel(0, 0).r, c.byte / 255.0f);
    }
}

TEST(Image, SizesAndFill) {
    struct Case {
        int w, h;
        bool empty;
    };
    engine::LogCapture capture;
    const Case cases[] = {{0, 4, true},      {4, 0, true},      {-3, 4, true}, {4, -3, true},
                          {100000, 2, true}, {2, 100000, true}, {1, 1, false}, {3, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Image img(c.w, c.h, Color{0.2f, 0.4f, 0.6f, 0.8f});
        EXPECT_EQ(img.empty(), c.empty);
        EXPECT_EQ(img.data().size(), c.empty ? 0u : static_cast<size_t>(c.w * c.h * 4));
        if (!c.empty) {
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
        bytes[16 + i] = static_cast<char>((w >> (24 - 8 * i)) & 0xFF);
        bytes[20 + i] = static_cast<char>((h >> (24 - 8 * i)) & 0xFF);
    }
    return bytes;
}

TEST(Image, BytesThatAreNoImageDecodeToNothing) {
    test_support::TempDir tmp("image");
    const std::string valid = encode(pattern(), tmp.path());
    ASSERT_GT(valid.size(), 40u);
    ASSERT_EQ(valid.substr(12, 4), "IHDR");
    struct Case {
        const char* name;
        std::string bytes;
    };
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

TEST(Image, LoadResourceReadsPackagedFilesAndLogsMissingOrBadOnes) {
    test_support::TempDir tmp("image");
    const std::string assets = tmp.path() + "/assets";
    ASSERT_TRUE(pattern().save_png(assets + "/icons/p.png"));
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
    r = a->revision();
    a->edit_image().set_pixel(0, 0, Color{1, 0, 0, 1});
    EXPECT_GT(a->revision(), r);
    r = a->revision();
    a->set_filter(engine::TextureFilter::NEAREST);
    EXPECT_GT(a->revision(), r);
}

TEST(Texture, DyingWithoutAContextQueuesNothing) {
    ASSERT_FALSE(engine::gl::context_current());
    const int before = engine::gl::pending_deletes();
    {
        auto t = engine::Texture::create(Image(1, 1));
        t->gl_name = 7;  // as if uploaded under a context that is gone
    }
    engine::gl::queue_delete_texture(9);
    engine::gl::flush_deletes();  // harmless headless
    EXPECT_EQ(engine::gl::pending_deletes(), before);
}

}  // namespace
