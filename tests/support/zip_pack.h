#pragma once
// Real zip files for pack tests, made from files written under a scratch folder: with the zip
// tool, or with the build's own cmake (`cmake -E tar --format=zip`, HOLLOWQUINCE_CMAKE_BIN).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/files.h"

namespace test_support {

// Zips `files` (path, content) into `dir`/`name` and returns the zip's path.
inline std::string make_zip(const std::string& dir, const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string src = dir + "/zipsrc-" + name;
    for (const auto& [path, content] : files) {
        EXPECT_TRUE(engine::files::write_text_atomic(src + "/" + path, content));
    }
    const std::string zip = dir + "/" + name;
    const std::string command = "cd '" + src + "' && zip -q -r '" + zip + "' . >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return zip;
}

#ifdef HOLLOWQUINCE_CMAKE_BIN
// As make_zip, with cmake's archiver: the files are stored under the names given.
inline std::string make_cmake_zip(const std::string& dir, const std::string& name,
                                  const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string src = dir + "/cmakezip-" + name;
    std::string names;
    for (const auto& [path, content] : files) {
        EXPECT_TRUE(engine::files::write_text_atomic(src + "/" + path, content));
        names += " '" + path + "'";
    }
    const std::string zip = dir + "/" + name;
    const std::string command = "cd '" + src + "' && '" HOLLOWQUINCE_CMAKE_BIN "' -E tar cf '" + zip +
                                "' --format=zip" + names + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return zip;
}
#endif

}  // namespace test_support
