#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/base64.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

TEST(Base64, DecodesValidText) {
    struct Case {
        std::string text;
        Bytes bytes;
    };
    const Case cases[] = {
        {"", {}},
        {"Zg==", bytes_of("f")},
        {"Zm8=", bytes_of("fo")},
        {"Zm9v", bytes_of("foo")},
        {"Zm9vYg==", bytes_of("foob")},
        {"Zm9vYmE=", bytes_of("fooba")},
        {"Zm9vYmFy", bytes_of("foobar")},
        {"+/+/", {0xfb, 0xff, 0xbf}},
        {"AAAA", {0, 0, 0}},
        {"////", {0xff, 0xff, 0xff}},
    };
    for (const Case& c : cases) {
        const auto decoded = engine::base64_decode(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(*decoded, c.bytes) << c.text;
        EXPECT_EQ(engine::base64_encode(c.bytes), c.text);
    }
}

TEST(Base64, RejectsMalformedText) {
    const std::string cases[] = {
        // Length not a multiple of 4.
        "Z",
        "Zg",
        "Zg=",
        "Zm9vY",
        // Padding before the end, too much of it, or misplaced.
        "Zg==Zg==",
        "Zm9=Zm9v",
        "=Zm9",
        "Z===",
        "====",
        "Zm=v",
        "Z=g=",
        // Unused bits of the last symbol not zero.
        "Zh==",
        "Zm9=",
        // White space.
        "Zm9v\n",
        " Zm9",
        "Zm9v YmFy",
        "Zm\r\n9v",
        // Other alphabets and stray bytes.
        "Zm9-",
        "Zm9_",
        "Zm9*",
        "Zm9\xC3",
        std::string("Zm9\0", 4),
    };
    for (const std::string& text : cases) EXPECT_FALSE(engine::base64_decode(text).has_value()) << text;
}

TEST(Base64, EncodeRoundTripsEveryLengthAndByte) {
    Bytes all(256);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
    for (size_t len = 0; len <= all.size(); ++len) {
        const Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(len));
        const std::string text = engine::base64_encode(part);
        ASSERT_EQ(text.size() % 4, 0u);
        const auto back = engine::base64_decode(text);
        ASSERT_TRUE(back.has_value()) << len;
        EXPECT_EQ(*back, part);
    }
    EXPECT_EQ(engine::base64_encode(nullptr, 0), "");
}

TEST(Base64, ReadInt16LittleEndian) {
    const Bytes bytes = {0x34, 0x12, 0xff, 0xff, 0x00, 0x80, 0xff, 0x7f, 0x01};
    EXPECT_EQ(engine::read_int16_le(bytes, 0), 0x1234);
    EXPECT_EQ(engine::read_int16_le(bytes, 2), -1);
    EXPECT_EQ(engine::read_int16_le(bytes, 4), -32768);
    EXPECT_EQ(engine::read_int16_le(bytes, 6), 32767);
    EXPECT_EQ(engine::read_int16_le(bytes, 1), static_cast<int16_t>(0xff12));  // unaligned

    // Out of range: a lone last byte, the end, far past it, and offsets that would wrap.
    for (const size_t offset : {size_t{8}, size_t{9}, size_t{100}, std::numeric_limits<size_t>::max(),
                                std::numeric_limits<size_t>::max() - 1}) {
        EXPECT_EQ(engine::read_int16_le(bytes, offset), 0) << offset;
        int16_t out = 77;
        EXPECT_FALSE(engine::read_int16_le(bytes, offset, out)) << offset;
        EXPECT_EQ(out, 77);
    }
    EXPECT_EQ(engine::read_int16_le(Bytes{}, 0), 0);

    int16_t out = 0;
    EXPECT_TRUE(engine::read_int16_le(bytes, 4, out));
    EXPECT_EQ(out, -32768);
}

}  // namespace
