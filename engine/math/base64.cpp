#include "engine/math/base64.h"

#include <cstdint>

namespace engine {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A symbol's six bits already shifted to its place in the quad's 24 bits, one table per place;
// bytes outside the alphabet (and '=') set BAD, which no valid entry touches, so one OR over a
// quad's four entries tells whether any was invalid.
constexpr uint32_t BAD = 0xFF000000u;

struct DecodeTables {
    uint32_t place[4][256];
};

constexpr DecodeTables make_tables() {
    DecodeTables t{};
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 256; ++c) t.place[k][c] = BAD;
        for (int v = 0; v < 64; ++v) {
            t.place[k][static_cast<unsigned char>(ALPHABET[v])] = static_cast<uint32_t>(v) << (18 - 6 * k);
        }
    }
    return t;
}

constexpr DecodeTables TABLES = make_tables();

}  // namespace

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::vector<uint8_t>{};
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const size_t quads = text.size() / 4;
    // Padding may only stand in the last quad: as its last symbol, or as its last two.
    const unsigned char* tail = in + (quads - 1) * 4;
    const size_t padding = tail[3] != '=' ? 0 : tail[2] == '=' ? 2 : 1;
    std::vector<uint8_t> out(quads * 3 - padding);
    uint8_t* o = out.data();

    // Every quad but the last holds four symbols; '=' among them is refused like any stray byte.
    uint32_t bad = 0;
    for (size_t q = 0; q + 1 < quads; ++q, in += 4, o += 3) {
        const uint32_t bits =
            TABLES.place[0][in[0]] | TABLES.place[1][in[1]] | TABLES.place[2][in[2]] | TABLES.place[3][in[3]];
        bad |= bits;
        o[0] = static_cast<uint8_t>(bits >> 16);
        o[1] = static_cast<uint8_t>(bits >> 8);
        o[2] = static_cast<uint8_t>(bits);
    }
    uint32_t bits = TABLES.place[0][tail[0]] | TABLES.place[1][tail[1]];
    if (padding < 2) bits |= TABLES.place[2][tail[2]];
    if (padding < 1) bits |= TABLES.place[3][tail[3]];
    bad |= bits;
    if ((bad & BAD) != 0) return std::nullopt;
    // The unused low bits of the last symbol must be zero, so one blob has one text form.
    if (padding == 2 && (bits & 0xFFFFu) != 0) return std::nullopt;
    if (padding == 1 && (bits & 0xFFu) != 0) return std::nullopt;
    o[0] = static_cast<uint8_t>(bits >> 16);
    if (padding < 2) o[1] = static_cast<uint8_t>(bits >> 8);
    if (padding < 1) o[2] = static_cast<uint8_t>(bits);
    return out;
}

std::string base64_encode(const uint8_t* data, size_t size) {
    std::string out;
    if (!data || size == 0) return out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t bits = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += ALPHABET[(bits >> 18) & 63];
        out += ALPHABET[(bits >> 12) & 63];
        out += ALPHABET[(bits >> 6) & 63];
        out += ALPHABET[bits & 63];
    }
    const size_t rest = size - i;
    if (rest == 1) {
        const uint32_t bits = uint32_t{data[i]} << 16;
        out += ALPHABET[(bits >> 18) & 63];
        out += ALPHABET[(bits >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const uint32_t bits = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
        out += ALPHABET[(bits >> 18) & 63];
        out += ALPHABET[(bits >> 12) & 63];
        out += ALPHABET[(bits >> 6) & 63];
        out += '=';
    }
    return out;
}

bool read_int16_le(const std::vector<uint8_t>& bytes, size_t offset, int16_t& out) {
    if (offset >= bytes.size() || bytes.size() - offset < 2) return false;
    const auto u = static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    out = static_cast<int16_t>(u);  // two's complement conversion, defined since C++20
    return true;
}

int16_t read_int16_le(const std::vector<uint8_t>& bytes, size_t offset) {
    int16_t value = 0;
    read_int16_le(bytes, offset, value);
    return value;
}

}  // namespace engine
