#include <gtest/gtest.h>

#include <string>

#include "engine/math/hash.h"

namespace {

TEST(StableHash, KnownFnv1aValues) {
    struct Case {
        std::string text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0x811c9dc5u},
        {"a", 0xe40c292cu},
        {"foobar", 0xbf9cf968u},
        {"\xC3\xA9", 0x1e9de8c1u},  // "é": bytes, not code points, and unsigned bytes
        {"forest_01", 0xbf0bac22u},
        {std::string("a\0b", 3), 0x10f3abd2u},  // a NUL byte is hashed, not an end
    };
    for (const Case& c : cases) EXPECT_EQ(engine::stable_hash(c.text), c.hash) << c.text;
    EXPECT_NE(engine::stable_hash(std::string("a\0b", 3)), engine::stable_hash("ab"));
}

}  // namespace
