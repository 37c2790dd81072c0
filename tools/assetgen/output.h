#pragma once
// Writing generated files: folders made as needed, every file written atomically.
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// Writes `bytes` to root/relative, records `relative` in `files`; false (with a message on
// stderr) when it cannot.
bool write_output(const std::string& root, const std::string& relative, std::string_view bytes,
                  std::vector<std::string>& files);

}  // namespace assetgen
