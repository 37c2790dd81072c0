#pragma once
// What a release store holds, made for a test: SHA-256 digests, packs as real zips (made with
// `cmake -E tar --format=zip`), and the records of a version's "patch.json".
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/zip_pack.h"

namespace test_support {

// Lower-case hex.
inline std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* HEX = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += HEX[digest[i] >> 4];
        out += HEX[digest[i] & 15];
    }
    return out;
}

// The bytes of the file at `path` ("" when it cannot be read).
inline std::string file_bytes(const std::string& path) {
    return engine::files::read_text(path).value_or("");
}

#ifdef HOLLOWQUINCE_CMAKE_BIN
// A pack: a zip at `dir`/`name` holding `files` (path inside, content); returns its bytes.
inline std::string make_pack(const std::string& dir, const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& files) {
    return file_bytes(make_cmake_zip(dir, name, files));
}
#endif

// A file record of a manifest: {"file", "sha256", "size"} for `bytes` under the name `file`.
inline engine::json::Json file_record(const std::string& file, std::string_view bytes) {
    return engine::json::Json{{"file", file}, {"sha256", sha256_hex(bytes)}, {"size", bytes.size()}};
}

// A pack's platform record: its file record with the runtime and the base it was made for.
inline engine::json::Json pack_record(const std::string& file, std::string_view bytes,
                                      const std::string& engine, const std::string& base) {
    engine::json::Json record = file_record(file, bytes);
    record["engine"] = engine;
    record["base"] = base;
    return record;
}

// "patch.json" of `version` with one platform record under `os`.
inline engine::json::Json manifest(const std::string& version, const std::string& os,
                                   engine::json::Json record) {
    return engine::json::Json{{"version", version},
                              {"platforms", engine::json::Json{{os, std::move(record)}}}};
}

}  // namespace test_support
