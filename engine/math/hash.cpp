/*
 * Mixes the bytes in order into one 32-bit value; empty text gives the starting constant.
 */
#include "engine/math/hash.h"

namespace engine {

uint32_t stable_hash(std::string_view text) {
    uint32_t hash = 0x811C9DC5u;
    for (const char c : text) {
        // The cast keeps bytes from 0x80 up from sign-extending where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

}  // namespace engine
