/*
 * Tests engine::resources, which looks files up in a packaged folder and in zip packs mounted over
 * it. SetUp writes a small assets tree plus one file outside it and calls init(); TearDown calls
 * shutdown(), because the mounts live outside the fixture and would reach the next test. The tests
 * mount and unmount packs and read the same names again to see which copy wins. Failed lookups are
 * expected to give nullopt or false.
 */
#include "engine/io/resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "support/temp_dir.h"
#include "support/zip_pack.h"

namespace fs = std::filesystem;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_tmp.path().empty());
        _dir = _tmp.path();
        _assets = _dir + "/assets";
        // White space at both ends separates the two readers: read_text_trimmed() strips it,
        // read_bytes() keeps it.
        ASSERT_TRUE(engine::files::write_text_atomic(_assets + "/version.txt", " \t1.2.3\r\n\n"));
        ASSERT_TRUE(engine::files::write_text_atomic(_assets + "/models/x.glb", _model));
        // Lies beside assets, so "../secret.txt" points at a file that does exist and a refusal
        // cannot be explained by a missing one.
        ASSERT_TRUE(engine::files::write_text_atomic(_dir + "/secret.txt", "outside"));
        // init() fails for a missing folder, so the writes that create assets have to come first.
        ASSERT_TRUE(engine::resources::init(_assets));
    }
    // Runs before the members are destroyed, so nothing stays mounted from _tmp when it goes. A
    // test may already have called shutdown() itself; a second call does no harm.
    void TearDown() override { engine::resources::shutdown(); }

    std::string make_zip(const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& files) {
        return test_support::make_zip(_dir, name, files);
    }

    test_support::TempDir _tmp{"res"};
    std::string _dir;
    std::string _assets;
    // The explicit length of 9 carries the bytes past the NUL. The space and newline at the end
    // would reveal a reader that trims.
    const std::string _model = std::string("glTF\0\x01\x02 \n", 9);
};

TEST_F(ResourcesTest, ReadsPackagedFiles) {
    EXPECT_TRUE(engine::resources::is_ready());
    EXPECT_EQ(engine::resources::read_text_trimmed("version.txt"), "1.2.3");
    // A leading slash is accepted and names the same file, but "/" alone names no file.
    EXPECT_EQ(engine::resources::read_text_trimmed("/version.txt"), "1.2.3");
    EXPECT_EQ(engine::resources::read_bytes("version.txt"), " \t1.2.3\r\n\n");
    EXPECT_EQ(engine::resources::read_bytes("models/x.glb"), _model);  // bytes kept whole, NULs included
    EXPECT_TRUE(engine::resources::exists("models/x.glb"));
    EXPECT_FALSE(engine::resources::exists("models/y.glb"));
    EXPECT_EQ(engine::resources::read_bytes("models/y.glb"), std::nullopt);
    EXPECT_EQ(engine::resources::read_bytes("models"), std::nullopt);  // a folder is not a file
    EXPECT_EQ(engine::resources::read_bytes(""), std::nullopt);
    EXPECT_EQ(engine::resources::read_bytes("/"), std::nullopt);
}

TEST_F(ResourcesTest, PackFilesWinOverPackagedOnes) {
    // One name also exists in assets and the other does not, so the pack both overrides and adds.
    const std::string pack = make_zip("pack.zip", {{"version.txt", "9.9.9\n"}, {"extra/new.txt", "new"}});
    ASSERT_TRUE(engine::resources::mount_pack(pack));
    EXPECT_EQ(engine::resources::read_text_trimmed("version.txt"), "9.9.9");
    EXPECT_EQ(engine::resources::read_bytes("extra/new.txt"), "new");
    EXPECT_EQ(engine::resources::read_bytes("models/x.glb"), _model);  // not in the pack: packaged

    // A later pack wins over an earlier one.
    const std::string second = make_zip("second.zip", {{"version.txt", "10.0"}});
    ASSERT_TRUE(engine::resources::mount_pack(second));
    EXPECT_EQ(engine::resources::read_text_trimmed("version.txt"), "10.0");
    // Unmounting uncovers the layer below: version.txt goes from 10.0 back to 9.9.9, and to 1.2.3
    // once the first pack is gone too.
    ASSERT_TRUE(engine::resources::unmount_pack(second));
    EXPECT_EQ(engine::resources::read_text_trimmed("version.txt"), "9.9.9");

    ASSERT_TRUE(engine::resources::unmount_pack(pack));
    EXPECT_EQ(engine::resources::read_text_trimmed("version.txt"), "1.2.3");
    EXPECT_FALSE(engine::resources::exists("extra/new.txt"));
    // The pack is no longer mounted, so a second unmount reports false.
    EXPECT_FALSE(engine::resources::unmount_pack(pack));
    EXPECT_FALSE(engine::resources::unmount_pack(_assets));  // the packaged folder is not a pack
    EXPECT_EQ(engine::resources::read_text_trimmed("version.txt"), "1.2.3");
}

TEST_F(ResourcesTest, BadPacksAreRefused) {
    engine::LogCapture capture;
    EXPECT_FALSE(engine::resources::mount_pack(_dir + "/missing.zip"));
    // The text begins with the two letters that open a zip signature, so looking at those alone
    // would not be enough to refuse it.
    ASSERT_TRUE(engine::files::write_text_atomic(_dir + "/broken.zip", "PK not really a zip"));
    EXPECT_FALSE(engine::resources::mount_pack(_dir + "/broken.zip"));
    EXPECT_FALSE(engine::resources::mount_pack(""));
    // The failed mounts leave the packaged files readable as before.
    EXPECT_EQ(engine::resources::read_text_trimmed("version.txt"), "1.2.3");
}

TEST_F(ResourcesTest, DotDotSegmentsAreRefused) {
    // Two of these, "models/../version.txt" and "../assets/version.txt", would resolve to a real
    // file inside assets. The rule is therefore about the ".." segment itself, not about where the
    // path ends.
    for (const std::string path : {"../secret.txt", "/../secret.txt", "models/../version.txt", "..",
                                   "models/..", "../assets/version.txt"}) {
        EXPECT_EQ(engine::resources::read_bytes(path), std::nullopt) << path;
        EXPECT_EQ(engine::resources::read_text_trimmed(path), std::nullopt) << path;
        EXPECT_FALSE(engine::resources::exists(path)) << path;
    }
    // Names that merely contain dots are ordinary files.
    ASSERT_TRUE(engine::files::write_text_atomic(_assets + "/a..b/..c", "dots"));
    // The check compares whole segments, and neither "a..b" nor "..c" equals "..". The file was
    // written after init(), so a mounted folder is not limited to the files it held at mount time.
    EXPECT_EQ(engine::resources::read_bytes("a..b/..c"), "dots");
}

TEST_F(ResourcesTest, InitAgainReplacesTheMounts) {
    const std::string pack = make_zip("pack.zip", {{"version.txt", "9.9.9"}});
    ASSERT_TRUE(engine::resources::mount_pack(pack));
    // The write also creates the folder other, which the init() below needs.
    ASSERT_TRUE(engine::files::write_text_atomic(_dir + "/other/only-here.txt", "other"));
    ASSERT_TRUE(engine::resources::init(_dir + "/other"));
    EXPECT_EQ(engine::resources::read_bytes("only-here.txt"), "other");
    EXPECT_FALSE(engine::resources::exists("version.txt"));  // neither the old folder nor its pack
}

TEST_F(ResourcesTest, EverythingIsSafeWhenNotInitialised) {
    // SetUp has already called init(), so the uninitialised state has to be made first.
    engine::resources::shutdown();
    engine::resources::shutdown();  // twice is harmless
    EXPECT_FALSE(engine::resources::is_ready());
    EXPECT_FALSE(engine::resources::exists("version.txt"));
    EXPECT_EQ(engine::resources::read_bytes("version.txt"), std::nullopt);
    EXPECT_EQ(engine::resources::read_text_trimmed("version.txt"), std::nullopt);
    // _assets is an existing folder, so the refusal comes from the missing init() and not from the
    // path.
    EXPECT_FALSE(engine::resources::mount_pack(_assets));
    EXPECT_FALSE(engine::resources::unmount_pack(_assets));

    engine::LogCapture capture;
    // A failed init() leaves the module not ready, but does not stop a later init() with a good
    // folder from working.
    EXPECT_FALSE(engine::resources::init(_dir + "/missing"));
    EXPECT_FALSE(engine::resources::is_ready());
    EXPECT_EQ(engine::resources::read_bytes("version.txt"), std::nullopt);
    EXPECT_TRUE(engine::resources::init(_assets));
    EXPECT_EQ(engine::resources::read_text_trimmed("version.txt"), "1.2.3");
}

}  // namespace
