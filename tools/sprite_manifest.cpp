// Build-time tool: reads every assets/sprites/<collection>/*.svg (its size and
// pivot, data::read_svg_sprite) and writes the sprite manifest.
//
//   kiln_sprite_manifest <sprites source dir> <manifest out>
//
// Any SVG it cannot read fails the run with the file's name.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sprites.h"
#include "platform/data/sprite_manifest.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sprites source dir> <manifest out>\n", argv[0]);
        return 2;
    }
    fs::path root = argv[1];
    std::error_code ec;
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(root, ec))
        if (e.is_directory()) dirs.push_back(e.path());
    if (ec) {
        std::fprintf(stderr, "%s: cannot read the sprites folder: %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(dirs.begin(), dirs.end());
    kiln::SpriteCatalog catalog;
    std::vector<std::string> names;
    for (const auto& dir : dirs) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        auto& col = catalog.add_collection(dir.filename().string());
        names.push_back(col.name);
        for (const auto& f : files) {
            kiln::SpriteInfo info;
            info.name = f.stem().string();
            std::string error;
            if (!kiln::data::read_svg_sprite(f.string(), info, error)) {
                std::fprintf(stderr, "%s: %s\n", f.c_str(), error.c_str());
                return 1;
            }
            col.sprites.push_back(info);
        }
    }
    fs::path out = argv[2];
    fs::create_directories(out.parent_path(), ec);
    std::string text = kiln::data::sprite_manifest_json(catalog, names);
    // Write beside and rename, so a failed run never leaves half a manifest.
    fs::path tmp = out;
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary);
        o << text;
        if (!o.flush()) {
            std::fprintf(stderr, "%s: cannot write the manifest\n", tmp.c_str());
            return 1;
        }
    }
    fs::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot write the manifest: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
