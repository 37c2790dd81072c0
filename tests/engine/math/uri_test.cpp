/*
 * Compares the percent-encoding of one URI segment with a table, in which letters, digits and - .
 * _ ~ pass unchanged and the other bytes tried become % and two hex digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/math/uri.h"

namespace {

TEST(UriEncodeSegment, Table) {
    struct Case {
        // A std::string, not a char pointer, so that a row can hold a NUL byte.
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a/b c", "a%2Fb%20c"},
        {"100%", "100%25"},
        {"?#[]@!$&'()*+,;=:", "%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},  // UTF-8, byte by byte, upper-case hex
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
        {"..", ".."},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::uri_encode_segment(c.in), c.out) << c.in;
}

}  // namespace
