#pragma once
// Real zip files for pack tests, made with the zip tool from files written under a scratch
// folder.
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

}  // namespace test_support
