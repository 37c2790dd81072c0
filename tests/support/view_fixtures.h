#pragma once
// The saved built-map replies the views are tested on: the local backend's own replies for
// "dungeon", "cube_open", "prison" and "temple" at 32 x 32 and 64 x 64 (the stone views), and
// for "beach" at 32 x 32, 64 x 64 and 128 x 128 with the starter beach at its own size (the
// beach view), kept under tests/fixtures/maps/ so a change of the backend's builder does not
// move the views' goldens. tests/devserver checks that they are still what the builder makes
// and rewrites them when HOLLOWQUINCE_WRITE_FIXTURES=1 is set.
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/io/json.h"

namespace test_support {

struct ViewFixture {
    const char* map_id;
    int side;  // 0: the map's own size
    uint32_t seed;

    // "dungeon_32" and the like ("starter_beach" at its own size): the file's name without
    // ".json", and the case's name.
    std::string name() const { return side ? std::string(map_id) + "_" + std::to_string(side) : map_id; }
    std::string path() const { return std::string(HOLLOWQUINCE_FIXTURES_DIR) + "/maps/" + name() + ".json"; }
};

inline constexpr std::array<ViewFixture, 8> VIEW_FIXTURES = {{
    {"dungeon", 32, 11},
    {"dungeon", 64, 11},
    {"cube_open", 32, 11},
    {"cube_open", 64, 11},
    {"prison", 32, 11},
    {"prison", 64, 11},
    {"temple", 32, 11},
    {"temple", 64, 11},
}};

inline constexpr std::array<ViewFixture, 4> BEACH_FIXTURES = {{
    {"beach", 32, 11},
    {"beach", 64, 11},
    {"beach", 128, 11},
    {"starter_beach", 0, 11},
}};

// The saved reply; null when the file is missing or no JSON.
inline engine::json::Json load_view_fixture(const ViewFixture& f) {
    std::ifstream in(f.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return engine::json::parse_or_null(text.str());
}

}  // namespace test_support
