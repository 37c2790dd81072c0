#include "engine/math/base64.h"

namespace engine {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int symbol_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::string_view quad = text.substr(i, 4);
        size_t padding = 0;
        if (last) {
            if (quad[3] == '=') padding = quad[2] == '=' ? 2 : 1;
        }
        int v[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < 4 - padding; ++k) {
            v[k] = symbol_value(quad[k]);
            if (v[k] < 0) return std::nullopt;  // also catches '=' anywhere but the tail
        }
        const uint32_t bits = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                              (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
        out.push_back(static_cast<uint8_t>(bits >> 16));
        if (padding == 2) {
            if ((v[1] & 0x0F) != 0) return std::nullopt;
            continue;
        }
        out.push_back(static_cast<uint8_t>(bits >> 8));
        if (padding == 1) {
            if ((v[2] & 0x03) != 0) return std::nullopt;
            continue;
        }
        out.push_back(static_cast<uint8_t>(bits));
    }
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
