// Self-update against a real static release store on 127.0.0.1: what `fetch` offers, what
// `download` installs, and what every failure leaves behind (nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/process.h"
#include "tests/integration/patch_fixture.h"

namespace patch_test {
namespace {

using game::Patch::patch_entry;

class PatchStore : public PatchFixture {};

TEST_F(PatchStore, AFittingPackIsFetchedDownloadedVerifiedAndRecorded) {
    const std::string pack = put("1.1.0", "hq-1.1.0.pck", pack_bytes("1.1.0"));
    put_manifest("1.1.0", pack_record("hq-1.1.0.pck", pack));

    const patch_entry entry = fetch("1.1.0");
    ASSERT_EQ(entry.kind, "pack");
    EXPECT_EQ(entry.version, "1.1.0");
    EXPECT_EQ(entry.url, server->url() + "/1.1.0/hq-1.1.0.pck");
    EXPECT_EQ(entry.sha256, sha256_hex(pack));
    EXPECT_EQ(entry.size, static_cast<int64_t>(pack.size()));
    EXPECT_EQ(entry.build_url, "");
    EXPECT_EQ(entry.target, "");

    const Outcome out = download(entry);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.done_calls, 1);
    ASSERT_FALSE(out.progress.empty());
    EXPECT_DOUBLE_EQ(out.progress.back(), 1.0);
    EXPECT_EQ(pack_files(), std::vector<std::string>{"1.1.0.pck"}) << "named from the version, not the file";
    EXPECT_EQ(engine::files::read_text(packs() + "/1.1.0.pck").value_or(""), pack);
    const engine::ConfigFile cfg = record();
    EXPECT_EQ(cfg.get_string("patch", "version", ""), "1.1.0");
    EXPECT_EQ(cfg.get_string("patch", "file", ""), packs() + "/1.1.0.pck");
    EXPECT_EQ(cfg.get_string("patch", "sha256", ""), sha256_hex(pack));
    EXPECT_TRUE(stray_files().empty());
}

TEST_F(PatchStore, RestartAsksForTheSameProgramWithTheSameArguments) {
    engine::clear_restart_request();
    engine::quit_request().clear();
    game::Patch::restart(&tree, "");
    auto request = engine::restart_request();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->program, exe);
    EXPECT_EQ(request->args, platform_info.args);
    EXPECT_TRUE(engine::quit_request().requested());
    engine::clear_restart_request();
    engine::quit_request().clear();
}

}  // namespace
}  // namespace patch_test
