// Reading and writing the sprite and sound manifests. Every error names the
// file and the field so that a bad build output is easy to trace.
#include "platform/data/sprite_manifest.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kiln::data {

namespace {

using json = nlohmann::json;

bool read_file(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool parse_json(const std::string& text, const std::string& file_name, json& out, std::string& error) {
    try {
        out = json::parse(text);
    } catch (const json::parse_error& e) {
        error = file_name + ": not valid JSON (" + e.what() + ")";
        return false;
    }
    if (!out.is_object()) {
        error = file_name + ": expected an object at the top";
        return false;
    }
    return true;
}

bool positive_int(const json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    long long v = it->get<long long>();
    if (v <= 0 || v > 1 << 20) return false;
    out = static_cast<int>(v);
    return true;
}

bool finite_number(const json& j, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    if (!std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace

bool parse_sprite_manifest(const std::string& text, const std::string& file_name, SpriteCatalog& catalog,
                           std::string& error) {
    json root;
    if (!parse_json(text, file_name, root, error)) return false;
    auto cols = root.find("collections");
    if (cols == root.end() || !cols->is_object()) {
        error = file_name + ": collections: expected an object of collections";
        return false;
    }
    // Check everything before touching the catalogue.
    std::vector<SpriteCollection> parsed;
    for (auto& [cname, c] : cols->items()) {
        std::string where = file_name + ": collections." + cname;
        if (!c.is_object()) {
            error = where + ": expected an object";
            return false;
        }
        SpriteCollection col;
        col.name = cname;
        if (auto p = c.find("pixels_per_unit"); p != c.end()) {
            if (!finite_number(*p, col.pixels_per_unit) || col.pixels_per_unit <= 0) {
                error = where + ".pixels_per_unit: expected a positive number";
                return false;
            }
        }
        auto list = c.find("sprites");
        if (list == c.end() || !list->is_array()) {
            error = where + ".sprites: expected an array";
            return false;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& s = (*list)[i];
            std::string at = where + ".sprites[" + std::to_string(i) + "]";
            if (!s.is_object()) {
                error = at + ": expected an object";
                return false;
            }
            SpriteInfo info;
            auto n = s.find("name");
            if (n == s.end() || !n->is_string() || n->get<std::string>().empty()) {
                error = at + ".name: expected a non-empty string";
                return false;
            }
            info.name = n->get<std::string>();
            for (const auto& other : col.sprites)
                if (other.name == info.name) {
                    error = at + ".name: \"" + info.name + "\" appears twice";
                    return false;
                }
            if (!positive_int(s, "width", info.width_px)) {
                error = at + ".width: expected a positive whole number of pixels";
                return false;
            }
            if (!positive_int(s, "height", info.height_px)) {
                error = at + ".height: expected a positive whole number of pixels";
                return false;
            }
            if (auto p = s.find("pivot"); p != s.end()) {
                if (!p->is_array() || p->size() != 2 || !finite_number((*p)[0], info.pivot.x) ||
                    !finite_number((*p)[1], info.pivot.y)) {
                    error = at + ".pivot: expected two numbers [x, y]";
                    return false;
                }
            }
            col.sprites.push_back(std::move(info));
        }
        parsed.push_back(std::move(col));
    }
    for (auto& col : parsed) {
        SpriteCollection& dst = catalog.add_collection(col.name, col.pixels_per_unit);
        dst.sprites = std::move(col.sprites);
    }
    return true;
}

bool load_sprite_manifest(const std::string& path, SpriteCatalog& catalog, std::string& error) {
    std::string text;
    if (!read_file(path, text, error)) return false;
    return parse_sprite_manifest(text, path, catalog, error);
}

std::string sprite_manifest_json(const SpriteCatalog& catalog, const std::vector<std::string>& collections) {
    // One sprite per line, so that a change to one picture is a one-line diff.
    std::string out = "{\n \"version\": 1,\n \"collections\": {";
    bool first_col = true;
    for (const auto& name : collections) {
        const SpriteCollection* c = catalog.collection(name);
        if (!c) continue;
        out += first_col ? "\n" : ",\n";
        first_col = false;
        out += "  " + json(name).dump() + ": {\"pixels_per_unit\": " + json(c->pixels_per_unit).dump() +
               ", \"sprites\": [";
        for (std::size_t i = 0; i < c->sprites.size(); ++i) {
            const SpriteInfo& s = c->sprites[i];
            nlohmann::ordered_json j = {{"name", s.name},
                                        {"width", s.width_px},
                                        {"height", s.height_px},
                                        {"pivot", {s.pivot.x, s.pivot.y}}};
            out += (i ? ",\n   " : "\n   ") + j.dump();
        }
        out += c->sprites.empty() ? "]}" : "\n  ]}";
    }
    out += "\n }\n}\n";
    return out;
}

bool load_sound_manifest(const std::string& path, Engine& engine, std::string& error) {
    std::string text;
    if (!read_file(path, text, error)) return false;
    json root;
    if (!parse_json(text, path, root, error)) return false;
    auto clips = root.find("clips");
    if (clips == root.end() || !clips->is_object()) {
        error = path + ": clips: expected an object of clips";
        return false;
    }
    std::vector<std::pair<std::string, float>> lengths;
    for (auto& [name, c] : clips->items()) {
        float seconds = 0;
        auto s = c.is_object() ? c.find("seconds") : c.end();
        if (s == c.end() || !finite_number(*s, seconds) || seconds < 0) {
            error = path + ": clips." + name + ".seconds: expected a number of seconds, 0 or more";
            return false;
        }
        lengths.emplace_back(name, seconds);
    }
    for (auto& [name, seconds] : lengths) engine.set_clip_length(name, seconds);
    return true;
}

}  // namespace kiln::data
