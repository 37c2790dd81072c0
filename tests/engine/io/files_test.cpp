/*
 * Runs the helpers of engine::files on a real temporary folder: atomic writes, reads, listings,
 * lengths, renames and removals, and the choice of the user data folder. The FilesTest fixture
 * gives each test its own folder, which lets tests compare whole listings and so notice stray
 * files. The data folder test also changes environment variables and the current DataFolder, which
 * belong to the whole process, and relies on scoped objects to put them back.
 */
#include "engine/io/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. With an empty _dir,
        // path("plain") would mean /plain.
        ASSERT_FALSE(_tmp.path().empty());
        _dir = _tmp.path();
    }
    void TearDown() override {}
    std::string path(const std::string& name) const { return _dir + "/" + name; }

    test_support::TempDir _tmp{"files"};
    std::string _dir;
};

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : _name(name) {
        // The value is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* v = getenv(name)) _old = v;
    }
    ~EnvGuard() {
        // Unset and set-but-empty are restored differently: an empty value still counts as present
        // in _old and is written back as "".
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    // Only the pointer is kept, and the destructor uses it again, so the name must outlive the
    // guard; the string literals passed here do.
    const char* _name;
    std::optional<std::string> _old;
};

TEST_F(FilesTest, UserDataDirFollowsXdgThenHomeThenTheInstalledFolder) {
    // Both guards must exist before the first setenv, since they record the values found at
    // construction.
    EnvGuard xdg("XDG_DATA_HOME");
    EnvGuard home("HOME");
    engine::DataFolder named("testapp");
    engine::ScopedService<engine::DataFolder> app_scope(named);

    // With both variables set, XDG_DATA_HOME wins and HOME is not used.
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(engine::files::user_data_dir(), "/data/xdg/testapp");
    setenv("XDG_DATA_HOME", "", 1);  // set but empty counts as unset
    EXPECT_EQ(engine::files::user_data_dir(), "/home/someone/.local/share/testapp");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::files::user_data_dir(), "/home/someone/.local/share/testapp");
    EXPECT_EQ(engine::files::user_path("settings.cfg"), "/home/someone/.local/share/testapp/settings.cfg");

    {
        // A fixed folder bypasses the environment and the application name. Its trailing slashes
        // are dropped, so user_path() still joins with a single '/'.
        engine::DataFolder fixed = engine::DataFolder::fixed(_dir + "//");
        engine::ScopedService<engine::DataFolder> test_scope(fixed);
        EXPECT_EQ(engine::files::user_data_dir(), _dir);
        EXPECT_EQ(engine::files::user_path("a.txt"), _dir + "/a.txt");
    }
    // Leaving the block makes the named folder current again.
    EXPECT_EQ(engine::files::user_data_dir(), "/home/someone/.local/share/testapp");
}

TEST_F(FilesTest, AtomicWriteCreatesFoldersAndReplacesContent) {
    // Neither a nor a/b exists yet, so the first write has to create both.
    const std::string target = path("a/b/settings.cfg");
    ASSERT_TRUE(engine::files::write_text_atomic(target, "first"));
    EXPECT_EQ(engine::files::read_text(target), "first");
    ASSERT_TRUE(engine::files::write_text_atomic(target, "second, longer content"));
    EXPECT_EQ(engine::files::read_text(target), "second, longer content");
    // Going from long content to none shows that a write replaces the file whole and leaves no old
    // tail.
    ASSERT_TRUE(engine::files::write_text_atomic(target, ""));
    EXPECT_EQ(engine::files::read_text(target), "");
    // Binary content survives, and no temp file stays behind.
    const std::string binary("\0\xff\r\n\x01z", 6);
    // The content opens with a NUL and holds a CR LF pair, so stopping at a NUL or translating
    // line ends would change it.
    ASSERT_TRUE(engine::files::write_text_atomic(target, binary));
    EXPECT_EQ(engine::files::read_text(target), binary);
    EXPECT_EQ(engine::files::list_dir(path("a/b")), std::vector<std::string>{"settings.cfg"});
}

TEST_F(FilesTest, FailedWriteReportsFalseAndLeavesNoTempFiles) {
    engine::LogCapture capture;
    // The target is a folder: the rename cannot happen.
    ASSERT_TRUE(engine::files::make_dirs(path("target/inner")));
    EXPECT_FALSE(engine::files::write_text_atomic(path("target"), "x"));
    // A temp file left beside the target would show up here, and one left inside it in the next
    // listing.
    EXPECT_EQ(engine::files::list_dir(_dir), std::vector<std::string>{"target"});
    EXPECT_EQ(engine::files::list_dir(path("target")), std::vector<std::string>{"inner"});

    // The parent is a file: no folder can be made there; the file is untouched.
    ASSERT_TRUE(engine::files::write_text_atomic(path("plain"), "keep"));
    EXPECT_FALSE(engine::files::write_text_atomic(path("plain/child.txt"), "x"));
    EXPECT_EQ(engine::files::read_text(path("plain")), "keep");
    // The extra parentheses keep the macro from splitting its arguments at the comma in the
    // braces. Names come back sorted: plain was made after target but is listed first.
    EXPECT_EQ(engine::files::list_dir(_dir), (std::vector<std::string>{"plain", "target"}));

    EXPECT_FALSE(engine::files::write_text_atomic("", "x"));
}

TEST_F(FilesTest, ReadTextMissingOrFolderIsNullopt) {
    EXPECT_EQ(engine::files::read_text(path("missing.txt")), std::nullopt);
    // On POSIX systems a folder can be opened for reading and fail only at the read; that must not
    // pass for an empty file.
    EXPECT_EQ(engine::files::read_text(_dir), std::nullopt);
    EXPECT_EQ(engine::files::read_text(""), std::nullopt);
}

TEST_F(FilesTest, FolderAndFileOperations) {
    // A missing folder lists like an empty one, so the result alone does not tell the two apart.
    EXPECT_EQ(engine::files::list_dir(path("nope")), std::vector<std::string>{});
    ASSERT_TRUE(engine::files::make_dirs(path("x/y/z")));
    EXPECT_TRUE(engine::files::make_dirs(path("x/y/z")));  // already there is fine
    ASSERT_TRUE(engine::files::write_text_atomic(path("x/b.txt"), "12345"));
    ASSERT_TRUE(engine::files::write_text_atomic(path("x/a.txt"), ""));
    // Files and folders are listed together, as bare names and not deeper than one level: z inside
    // y is absent.
    EXPECT_EQ(engine::files::list_dir(path("x")), (std::vector<std::string>{"a.txt", "b.txt", "y"}));

    EXPECT_EQ(engine::files::length(path("x/b.txt")), 5u);
    // An empty file has a length of 0, which callers must keep apart from the nullopt of a missing
    // file or a folder.
    EXPECT_EQ(engine::files::length(path("x/a.txt")), 0u);
    EXPECT_EQ(engine::files::length(path("x/missing")), std::nullopt);
    EXPECT_EQ(engine::files::length(path("x/y")), std::nullopt);

    EXPECT_TRUE(engine::files::rename(path("x/b.txt"), path("x/c.txt")));
    EXPECT_FALSE(engine::files::exists(path("x/b.txt")));
    EXPECT_EQ(engine::files::read_text(path("x/c.txt")), "12345");
    EXPECT_FALSE(engine::files::rename(path("x/missing"), path("x/d.txt")));

    EXPECT_TRUE(engine::files::remove(path("x/c.txt")));
    EXPECT_FALSE(engine::files::remove(path("x/c.txt")));  // nothing left to remove
    EXPECT_FALSE(engine::files::remove(path("x/y")));      // not empty: kept
    EXPECT_TRUE(engine::files::exists(path("x/y/z")));
    EXPECT_FALSE(engine::files::exists(""));
}

}  // namespace
