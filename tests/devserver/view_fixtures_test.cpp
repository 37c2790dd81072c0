// The stone views' saved replies are the builder's own: a builder change that moves them shows
// here first (rewrite them with HOLLOWQUINCE_WRITE_FIXTURES=1, then review the views' goldens).
#include "support/view_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "game/dungeon/dungeon_map.h"
#include "tools/devserver/map_builder.h"

namespace {

using engine::json::Json;

bool rewriting() {
    const char* v = std::getenv("HOLLOWQUINCE_WRITE_FIXTURES");
    return v && *v && std::string(v) != "0";
}

TEST(ViewFixtures, AreTheBuildersReplies) {
    for (const test_support::ViewFixture& f : test_support::VIEW_FIXTURES) {
        SCOPED_TRACE(f.name());
        const std::optional<Json> built =
            devserver::build_map(f.map_id, f.seed, "fixture", devserver::MapSize{f.side, f.side});
        ASSERT_TRUE(built.has_value());
        if (rewriting()) {
            std::ofstream out(f.path(), std::ios::binary | std::ios::trunc);
            out << engine::json::dump(*built, 1) << "\n";
            ASSERT_TRUE(out.good()) << f.path();
        }
        const Json saved = test_support::load_view_fixture(f);
        EXPECT_EQ(saved, *built) << "rewrite with HOLLOWQUINCE_WRITE_FIXTURES=1";
        game::DungeonMap map;
        EXPECT_TRUE(map.load_built(saved));
        EXPECT_EQ(map.cols(), f.side);
        EXPECT_EQ(map.rows(), f.side);
    }
}

}  // namespace
