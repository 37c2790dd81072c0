/*
 * Checks where the game's version text comes from: a packaged version.txt first, then git's output
 * in debug builds, otherwise nothing. The fixture points resources at a temporary assets directory
 * and puts a scripted git first on PATH, so results don't depend on the machine's own repository.
 * That script logs its runs, letting a test check how often git was launched as well as what text
 * came back. The revision is remembered between calls, so it is cleared around each test.
 */
#include "game/version.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/core/node.h"
#include "engine/core/platform.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "support/temp_dir.h"

namespace {

// Packaged resources of our own, and a fake "git" first on PATH that counts its runs.
class VersionText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.path().empty());
        assets = tmp.path() + "/assets";
        ASSERT_TRUE(engine::files::make_dirs(assets));
        ASSERT_TRUE(engine::resources::init(assets));
        bin = tmp.path() + "/bin";
        ASSERT_TRUE(engine::files::write_text_atomic(
            bin + "/git", "#!/bin/sh\necho run >> '" + tmp.path() + "/git-runs'\necho ' abc1234 '\n"));
        ::chmod((bin + "/git").c_str(), 0755);
        const char* path = std::getenv("PATH");
        // Copied before setenv, which may invalidate the pointer; getenv also returns null when
        // PATH is unset, and a std::string can't be built from that.
        old_path = path ? path : "";
        ::setenv("PATH", (bin + ":" + old_path).c_str(), 1);
        game::Version::forget_revision();
    }
    void TearDown() override {
        ::setenv("PATH", old_path.c_str(), 1);
        game::Version::forget_revision();
        engine::resources::shutdown();
    }
    // A missing log means git never ran, so it counts as zero.
    int git_runs() const {
        const auto text = engine::files::read_text(tmp.path() + "/git-runs");
        if (!text) return 0;
        int n = 0;
        for (char c : *text) n += c == '\n';
        return n;
    }
    void write_version(const std::string& text) {
        ASSERT_TRUE(engine::files::write_text_atomic(assets + "/version.txt", text));
    }

    // GoogleTest builds a new fixture for each test, so the log starts absent every time.
    test_support::TempDir tmp{"version"};
    std::string assets;
    std::string bin;
    std::string old_path;
};

TEST_F(VersionText, ThePackagedFileWinsAndGitIsAskedOnceOnlyInDevelopmentBuilds) {
    write_version("  2.3.4\n");
    EXPECT_EQ(game::Version::text(), "2.3.4");
    EXPECT_EQ(git_runs(), 0);

    // A file holding only whitespace counts as no version, so the lookup moves on to git.
    write_version(" \n\t");
    if (engine::is_debug_build()) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(game::Version::text(), "abc1234");
        EXPECT_EQ(git_runs(), 1) << "the revision is asked for once, not on every call";
    } else {
        EXPECT_EQ(game::Version::text(), "");
        EXPECT_EQ(git_runs(), 0) << "a shipped build never runs git";
    }
}

TEST_F(VersionText, AFailingGitGivesNoVersion) {
    // The script prints text before exiting with 128, so the exit status must reject it, not empty
    // output.
    ASSERT_TRUE(engine::files::write_text_atomic(bin + "/git",
                                                 "#!/bin/sh\necho fatal: not a repository\nexit 128\n"));
    ::chmod((bin + "/git").c_str(), 0755);
    EXPECT_EQ(game::Version::text(), "");
}

TEST_F(VersionText, TheCornerLabelShowsTheVersionOrNothing) {
    write_version("5.6");
    engine::Control screen("Screen");
    game::Version::add_corner(screen);
    auto* label = dynamic_cast<engine::Label*>(screen.find_child(game::Version::CORNER_NAME));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "5.6");
    EXPECT_EQ(label->mouse_filter(), engine::MouseFilter::IGNORE);
    EXPECT_EQ(label->horizontal_alignment(), engine::HorizontalAlignment::RIGHT);
    screen.set_size({1280, 720});
    screen.layout_from_anchors();
    const engine::Rect2 r = label->rect();
    // With margins of 18 and 12, the label spans x 1060 to 1262 and y 684 to 708.
    EXPECT_FLOAT_EQ(r.end().x, 1280 - 18);
    EXPECT_FLOAT_EQ(r.end().y, 720 - 12);
    EXPECT_FLOAT_EQ(r.size.x, 202);
    EXPECT_FLOAT_EQ(r.size.y, 24);

    // No version at all: no label.
    ASSERT_TRUE(engine::files::write_text_atomic(bin + "/git", "#!/bin/sh\nexit 1\n"));
    ::chmod((bin + "/git").c_str(), 0755);
    write_version("");
    game::Version::forget_revision();
    engine::Control bare("Bare");
    game::Version::add_corner(bare);
    EXPECT_EQ(bare.child_count(), 0u);
}

}  // namespace
