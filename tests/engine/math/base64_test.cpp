/*
 * Tests base64_encode(), base64_decode() and read_int16_le() with fixed tables, round trips and
 * seeded random texts. The decoder is held to a strict form in which a byte sequence has a single
 * accepted text, so the table of valid texts is also run backwards through the encoder.
 * reference_decode() spells out the same rules in a plain way, and the random test requires both
 * decoders to agree on refusals as well as on bytes. The int16 cases cover byte order, sign and
 * offsets outside the buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/base64.h"
#include "engine/math/rng.h"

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
    // Inputs of one, two and three bytes end in two, one and no '='. In "+/+/" the symbols are 62,
    // 63, 62, 63, whose 24 bits regroup into fb ff bf.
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
    // In "Zh==" the h is 33, binary 100001, and just its top two bits belong to the byte; the low
    // four should be 0 but are 0001. Ignoring them would decode it to "f", the same as "Zg==". The
    // last entry has an explicit length so that its NUL is a fourth symbol; without it the text
    // would be refused for its length alone.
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
    // The bound is inclusive, so lengths 0 to 256 are tried, with each remainder modulo 3 and, at
    // the full length, all byte values.
    for (size_t len = 0; len <= all.size(); ++len) {
        const Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(len));
        const std::string text = engine::base64_encode(part);
        ASSERT_EQ(text.size() % 4, 0u);
        const auto back = engine::base64_decode(text);
        ASSERT_TRUE(back.has_value()) << len;
        EXPECT_EQ(*back, part);
    }
    // A null pointer is accepted together with a length of 0.
    EXPECT_EQ(engine::base64_encode(nullptr, 0), "");
}

// A plain decoder written from the rules alone: length a multiple of 4, the standard alphabet,
// '=' only as the text's last one or two symbols, and the last symbol's unused bits zero.
std::optional<Bytes> reference_decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    // Counts two trailing '=' at most. Any further one is left for the lookup below, which refuses
    // it: "Z===" has padding 2, and the loop then meets '=' at index 1.
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    std::vector<uint32_t> values;
    for (size_t i = 0; i + padding < text.size(); ++i) {
        const size_t v = alphabet.find(text[i]);
        if (v == std::string::npos) return std::nullopt;
        values.push_back(static_cast<uint32_t>(v));
    }
    // values.back() is valid here: padding means a text of at least four symbols, of which two or
    // more come before it. With two '=' the last symbol has four spare bits, with one it has two,
    // hence the masks.
    if (padding == 2 && (values.back() & 0x0F) != 0) return std::nullopt;
    if (padding == 1 && (values.back() & 0x03) != 0) return std::nullopt;
    Bytes out;
    // acc collects six bits per symbol and gives up eight at a time. For "Zg==" the values are 25
    // and 32: acc becomes 25 * 64 + 32 = 1632 with 12 bits, and 1632 >> 4 is 102, the letter f.
    uint32_t acc = 0;
    int bits = 0;
    for (uint32_t v : values) {
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            // Drops the bits already written out, so acc stays small however long the text is.
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

// Random texts, mostly near-valid (valid encodings with a byte changed, padding moved, the last
// symbol's spare bits set), must get exactly the plain decoder's answer.
TEST(Base64, AgreesWithAPlainDecoderOnRandomTexts) {
    const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string strays = "= \n\r-_*\xC3\xFF";
    // Appended separately because a string built from a literal stops at the first NUL.
    strays.push_back('\0');
    engine::MapRng rng(2024);
    int valid = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Even rounds start from a valid encoding of 0 to 14 bytes, odd rounds from random symbols
        // in whole groups of four, which are valid without padding.
        if (round % 2 == 0) {
            Bytes bytes(static_cast<size_t>(rng.randi_range(0, 14)));
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng.randi_range(0, 255));
            text = engine::base64_encode(bytes);
        } else {
            text.resize(static_cast<size_t>(rng.randi_range(0, 5)) * 4);
            for (char& c : text) c = symbols[static_cast<size_t>(rng.randi_range(0, 63))];
        }
        const int edits = static_cast<int>(rng.randi_range(0, 2));
        // An empty text has no position to edit: the upper bound for at would be -1, and
        // text.back() would be undefined.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const auto at = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(text.size()) - 1));
            switch (rng.randi_range(0, 4)) {
                case 0:
                    text[at] = strays[static_cast<size_t>(
                        rng.randi_range(0, static_cast<int64_t>(strays.size()) - 1))];
                    break;
                case 1:
                    text[at] = symbols[static_cast<size_t>(rng.randi_range(0, 63))];
                    break;
                // Often leaves spare bits set: "Zm9v" becomes "Zm9=", which has to be refused. The
                // insert and erase cases below change the length instead, and a second edit may
                // bring it back to a multiple of four.
                case 2:
                    text.back() = '=';
                    break;
                case 3:
                    text.insert(at, 1, '=');
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        const auto expected = reference_decode(text);
        const auto got = engine::base64_decode(text);
        // Compared first, because reading the value of an empty optional is undefined.
        ASSERT_EQ(got.has_value(), expected.has_value()) << "round " << round << ": " << text;
        if (expected) {
            ASSERT_EQ(*got, *expected) << text;
            ++valid;
        }
    }
    // If nearly all texts were valid, or nearly none, agreement would say little about the other
    // answer.
    EXPECT_GT(valid, 5000) << "the texts should exercise both answers";
    EXPECT_LT(valid, 15000);
}

TEST(Base64, ReadInt16LittleEndian) {
    // The low byte comes first: 34 12 reads as 0x1234, and 00 80 as 0x8000, which is -32768 once
    // signed.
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
        // The two-argument form gives 0 on failure, which a stored zero gives as well. This form
        // reports failure through its result and must leave out alone, so 77 has to remain.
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
