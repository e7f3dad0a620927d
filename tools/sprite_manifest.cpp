// Build-time tool: reads every assets/sprites/<collection>/*.svg, takes each
// picture's size from the root element's width and height (or its viewBox)
// and its pivot from an optional data-pivot="x y" attribute (fractions from
// the bottom-left corner), and writes the sprite manifest.
//
//   kiln_sprite_manifest <sprites source dir> <manifest out>
//
// Any SVG it cannot read fails the run with the file's name.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sprites.h"
#include "platform/data/sprite_manifest.h"

namespace fs = std::filesystem;

namespace {

// The attributes of the root <svg> element, as raw text.
bool root_attributes(const std::string& text, std::string& attrs) {
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos) {
        if (text.compare(pos, 4, "<!--") == 0) {
            pos = text.find("-->", pos);
            if (pos == std::string::npos) return false;
            continue;
        }
        if (text.compare(pos, 2, "<?") == 0 || text.compare(pos, 2, "<!") == 0) {
            ++pos;
            continue;
        }
        if (text.compare(pos, 4, "<svg") != 0 || !(std::isspace(static_cast<unsigned char>(text[pos + 4])) ||
                                                   text[pos + 4] == '>' || text[pos + 4] == '/'))
            return false;
        std::size_t end = text.find('>', pos);
        if (end == std::string::npos) return false;
        attrs = text.substr(pos + 4, end - pos - 4);
        return true;
    }
    return false;
}

std::optional<std::string> attribute(const std::string& attrs, const std::string& name) {
    std::size_t pos = 0;
    while ((pos = attrs.find(name, pos)) != std::string::npos) {
        bool starts = pos == 0 || std::isspace(static_cast<unsigned char>(attrs[pos - 1]));
        std::size_t p = pos + name.size();
        while (p < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[p]))) ++p;
        if (starts && p < attrs.size() && attrs[p] == '=') {
            ++p;
            while (p < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[p]))) ++p;
            if (p < attrs.size() && (attrs[p] == '"' || attrs[p] == '\'')) {
                char q = attrs[p];
                std::size_t e = attrs.find(q, p + 1);
                if (e == std::string::npos) return std::nullopt;
                return attrs.substr(p + 1, e - p - 1);
            }
        }
        pos += name.size();
    }
    return std::nullopt;
}

// A length in pixels: a plain number or one ending in "px".
bool pixel_length(const std::string& s, double& out) {
    std::istringstream in(s);
    in >> out;
    if (!in || !std::isfinite(out) || out <= 0) return false;
    std::string unit;
    in >> unit;
    return unit.empty() || unit == "px";
}

bool numbers(const std::string& s, std::vector<double>& out) {
    std::string t = s;
    std::replace(t.begin(), t.end(), ',', ' ');
    std::istringstream in(t);
    double v;
    while (in >> v) out.push_back(v);
    return in.eof();
}

bool read_svg(const fs::path& file, kiln::SpriteInfo& info, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string attrs;
    if (!root_attributes(ss.str(), attrs)) {
        error = "no <svg> root element";
        return false;
    }
    double w = 0, h = 0;
    auto wa = attribute(attrs, "width"), ha = attribute(attrs, "height");
    if (wa || ha) {
        if (!wa || !ha || !pixel_length(*wa, w) || !pixel_length(*ha, h)) {
            error = "width and height must both be given in px";
            return false;
        }
    } else if (auto vb = attribute(attrs, "viewBox")) {
        std::vector<double> v;
        if (!numbers(*vb, v) || v.size() != 4 || v[2] <= 0 || v[3] <= 0) {
            error = "viewBox must be four numbers with a positive width and height";
            return false;
        }
        w = v[2];
        h = v[3];
    } else {
        error = "needs width and height or a viewBox";
        return false;
    }
    info.width_px = std::max(1, static_cast<int>(std::lround(w)));
    info.height_px = std::max(1, static_cast<int>(std::lround(h)));
    if (auto p = attribute(attrs, "data-pivot")) {
        std::vector<double> v;
        if (!numbers(*p, v) || v.size() != 2 || !std::isfinite(v[0]) || !std::isfinite(v[1])) {
            error = "data-pivot must be two numbers \"x y\"";
            return false;
        }
        info.pivot = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    }
    return true;
}

}  // namespace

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
            if (!read_svg(f, info, error)) {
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
