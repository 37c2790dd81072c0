/*
 * Saves one generated file under the root and records its relative path only after the write
 * succeeded, so a failed file is not listed.
 */
#include "tools/assetgen/output.h"

#include <cstdio>
#include <filesystem>

#include "engine/io/files.h"

namespace assetgen {

bool write_output(const std::string& root, const std::string& relative, std::string_view bytes,
                  std::vector<std::string>& files) {
    const std::filesystem::path full = std::filesystem::path(root) / relative;
    std::error_code ec;
    std::filesystem::create_directories(full.parent_path(), ec);
    // Empty content counts as a failure, which also catches the empty string GlbDocument::write
    // returns on error.
    if (bytes.empty() || !engine::files::write_text_atomic(full.string(), bytes)) {
        std::fprintf(stderr, "assetgen: could not write %s\n", full.string().c_str());
        return false;
    }
    files.push_back(relative);
    return true;
}

}  // namespace assetgen
