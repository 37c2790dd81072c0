#pragma once
// A hash that never changes between runs, builds or platforms (unlike std::hash), for picking
// variants from names: FNV-1a, 32-bit, over the bytes of the UTF-8 text. Unsigned, so
// "hash % n" is always a valid index.
#include <cstdint>
#include <string_view>

namespace engine {

uint32_t stable_hash(std::string_view text);

}  // namespace engine
