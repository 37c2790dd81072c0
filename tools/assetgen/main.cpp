// The asset generator: writes every generated model, texture, material and image into a
// resource folder. The same build of it writes the same bytes on every run.
//
//   assetgen --out DIR [--manifest FILE]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "tools/assetgen/characters.h"
#include "tools/assetgen/logo.h"
#include "tools/assetgen/prop_pack.h"
#include "tools/assetgen/textures.h"

int main(int argc, char** argv) {
    std::string out, manifest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc)
            manifest = argv[++i];
        else {
            std::fprintf(stderr, "usage: assetgen --out DIR [--manifest FILE]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: assetgen --out DIR [--manifest FILE]\n");
        return 2;
    }
    std::vector<std::string> files;
    std::vector<assetgen::CharacterInfo> characters;
    bool ok = assetgen::write_characters(out, characters, files);
    ok = assetgen::write_prop_pack(out, files) && ok;
    ok = assetgen::write_ground_textures(out, files) && ok;
    ok = assetgen::write_pack_materials(out, files) && ok;
    ok = assetgen::write_logo(out, files) && ok;
    if (!ok) return 1;

    // The manifest names every file with its size; the build takes it as the step's output.
    std::string list;
    uintmax_t total = 0;
    for (const std::string& f : files) {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(std::filesystem::path(out) / f, ec);
        total += ec ? 0 : size;
        list += f + " " + std::to_string(ec ? 0 : size) + "\n";
    }
    for (const assetgen::CharacterInfo& c : characters) {
        char line[160];
        std::snprintf(line, sizeof(line), "# %s height %.3f\n", c.path.c_str(),
                      static_cast<double>(c.height));
        list += line;
    }
    list += "# total " + std::to_string(total) + " bytes in " + std::to_string(files.size()) + " files\n";
    if (!manifest.empty() && !engine::files::write_text_atomic(manifest, list)) {
        std::fprintf(stderr, "assetgen: could not write %s\n", manifest.c_str());
        return 1;
    }
    std::printf("assetgen: %zu files, %ju bytes\n", files.size(), total);
    return 0;
}
