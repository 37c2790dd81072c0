/*
 * Copies unreserved bytes and escapes the rest in a single pass. '%' is escaped too, so encoding
 * twice changes the text again: "%2F" becomes "%252F".
 */
#include "engine/math/uri.h"

namespace engine {

std::string uri_encode_segment(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so u >> 4 stays within 0 to 15 as an index for bytes from 0x80 up.
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                                u == '-' || u == '.' || u == '_' || u == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += HEX[u >> 4];
            out += HEX[u & 0x0F];
        }
    }
    return out;
}

}  // namespace engine
