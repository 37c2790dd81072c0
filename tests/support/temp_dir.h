#pragma once
// A fresh folder under the system temp folder for one test, removed with everything in it.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

class TempDir {
public:
    explicit TempDir(const std::string& tag = "test") {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / ("hollowquince-" + tag + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) _path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when no folder could be made.
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

}  // namespace test_support
