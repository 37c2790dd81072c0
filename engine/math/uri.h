#pragma once
// Percent-encoding for one path segment of a URL (RFC 3986), e.g. a name put into a request path.
#include <string>
#include <string_view>

namespace engine {

// Letters, digits and "-._~" stay; every other byte (UTF-8 multibyte characters byte by
// byte) becomes '%' and two upper-case hex digits: "a/b c" -> "a%2Fb%20c".
std::string uri_encode_segment(std::string_view text);

}  // namespace engine
