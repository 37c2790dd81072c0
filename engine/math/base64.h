#pragma once
// Base64 (RFC 4648, standard alphabet, '=' padding) and little-endian readers for the binary
// blobs the server sends inside JSON.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Strict: the length is a multiple of 4, '=' only as the last one or two symbols, no white
// space, and the unused low bits of the last symbol are zero. Anything else gives nullopt, so
// one blob has exactly one text form. "" decodes to an empty vector.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);
std::string base64_encode(const uint8_t* data, size_t size);
inline std::string base64_encode(const std::vector<uint8_t>& bytes) {
    return base64_encode(bytes.data(), bytes.size());
}

// The signed 16-bit little-endian value at offset; 0 when the two bytes are not both there.
int16_t read_int16_le(const std::vector<uint8_t>& bytes, size_t offset);
// The same, telling a missing value apart from a real 0: false (out untouched) when out of range.
bool read_int16_le(const std::vector<uint8_t>& bytes, size_t offset, int16_t& out);

}  // namespace engine
