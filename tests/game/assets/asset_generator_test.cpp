// The asset generator's output is the same, byte for byte, from run to run, and is what the
// build packaged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Keys are paths relative to the root, so two trees compare equal wherever they sit. A root that
// cannot be opened puts its error in ec and gives an empty map instead of throwing.
std::map<std::string, std::string> read_tree(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(e.path(), root).string()] = bytes.str();
    }
    return files;
}

// Returns what std::system gives, 0 for a clean exit. The paths are quoted so that spaces in them
// survive the shell. The manifest goes inside the output folder, so read_tree picks it up and it
// is compared like any other file.
int run_generator(const std::string& out) {
    const std::string cmd = std::string("\"") + HOLLOWQUINCE_ASSETGEN_BIN + "\" --out \"" + out +
                            "\" --manifest \"" + out + "/assetgen.manifest\" > /dev/null";
    return std::system(cmd.c_str());
}

TEST(AssetGenerator, TwoRunsWriteIdenticalFilesAndMatchThePackagedOnes) {
    test_support::TempDir a{"assetgen-a"}, b{"assetgen-b"};
    ASSERT_EQ(run_generator(a.path()), 0);
    ASSERT_EQ(run_generator(b.path()), 0);
    const std::map<std::string, std::string> first = read_tree(a.path()), second = read_tree(b.path());
    // Without this floor, two runs that wrote nothing would agree.
    ASSERT_GT(first.size(), 100u);
    // Equal counts, with every path of the first run found in the second, mean that neither run
    // has a file the other lacks.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) {
        auto it = second.find(path);
        ASSERT_NE(it, second.end()) << path;
        EXPECT_TRUE(it->second == bytes) << path << " differs between runs";
    }
    // The build's resource folder holds the same generated files.
    for (const auto& [path, bytes] : first) {
        // Checked one way only: the resource folder may hold more than the generator writes.
        std::ifstream in(fs::path(HOLLOWQUINCE_ASSETS_DIR) / path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path << " is not packaged";
        std::ostringstream packaged;
        packaged << in.rdbuf();
        EXPECT_TRUE(packaged.str() == bytes) << path << " is stale in the build's resources";
    }
}

TEST(AssetGenerator, RefusesToRunWithoutAnOutputFolder) {
    const std::string cmd = std::string("\"") + HOLLOWQUINCE_ASSETGEN_BIN + "\" > /dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
