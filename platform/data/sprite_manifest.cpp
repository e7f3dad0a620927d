// Reading and writing the sprite and sound manifests. Every error names the
// file and the field so that a bad build output is easy to trace.
#include "platform/data/sprite_manifest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace kiln::data {

namespace {

using json = nlohmann::json;

// Reads the file byte for byte, since binary mode leaves line endings alone. An empty file still
// returns true with empty `text`; the JSON parser is what then turns it down.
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

// `file_name` is only a label for messages, as the text is already in memory. The top level must
// be an object because both callers go on to look up a member by key, and the check lets an array
// or a bare number be reported as such rather than as a missing field.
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

// False for a missing key, a value of another type and a number out of range alike, so the caller
// writes one message for them all. `out` is written only on success.
bool positive_int(const json& j, const char* key, int& out) {
    auto it = j.find(key);
    // A number written with a decimal point is stored as floating point, so 100.0 is refused where
    // 100 is accepted.
    if (it == j.end() || !it->is_number_integer()) return false;
    // An unsigned value too big for long long comes out negative here, so the lower bound below
    // refuses it as well.
    long long v = it->get<long long>();
    // The shift binds tighter than the comparison: the range is 1 to 1048576, which fits an int.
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

// The attributes of the root <svg> element, as raw text.
bool root_attributes(const std::string& text, std::string& attrs) {
    std::size_t pos = 0;
    // Walks from one '<' to the next. Comments, processing instructions and declarations may come
    // before the root; the first tag of any other kind decides the answer.
    while ((pos = text.find('<', pos)) != std::string::npos) {
        // Jumps to the end of the comment, so that an <svg> written inside one is not taken for
        // the root.
        if (text.compare(pos, 4, "<!--") == 0) {
            pos = text.find("-->", pos);
            if (pos == std::string::npos) return false;
            continue;
        }
        // One step past the '<' is enough, as the search then finds the next one; without it the
        // loop would stay on this tag for good. An <!ENTITY inside a DOCTYPE is passed over the
        // same way.
        if (text.compare(pos, 2, "<?") == 0 || text.compare(pos, 2, "<!") == 0) {
            ++pos;
            continue;
        }
        // The character after the name must end it, so "<svgx" is no match. If the text stops
        // right after "<svg", indexing at the string's size gives '\0' and the tag is refused.
        if (text.compare(pos, 4, "<svg") != 0 || !(std::isspace(static_cast<unsigned char>(text[pos + 4])) ||
                                                   text[pos + 4] == '>' || text[pos + 4] == '/'))
            return false;
        std::size_t end = text.find('>', pos);
        if (end == std::string::npos) return false;
        // Drops "<svg" and '>': for <svg width="8"> this leaves the text width="8" with its
        // leading space.
        attrs = text.substr(pos + 4, end - pos - 4);
        return true;
    }
    return false;
}

// The raw value of the attribute, in either kind of quotes, with entities left undecoded. Nothing
// is returned when the attribute is absent or its quote never closes.
std::optional<std::string> attribute(const std::string& attrs, const std::string& name) {
    std::size_t pos = 0;
    while ((pos = attrs.find(name, pos)) != std::string::npos) {
        // The name must follow white space or open the text, so looking for "width" passes over
        // "stroke-width".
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
        // A hit that was only part of another name, or had no quoted value, is skipped and the
        // search goes on behind it.
        pos += name.size();
    }
    return std::nullopt;
}

// A length in pixels: a plain number or one ending in "px".
bool pixel_length(const std::string& s, double& out) {
    // The number is read first, then the word after it: "64" leaves the unit empty and passes, "64
    // px" passes, and "50%" leaves "%" and is refused.
    std::istringstream in(s);
    in >> out;
    if (!in || !std::isfinite(out) || out <= 0) return false;
    std::string unit;
    in >> unit;
    return unit.empty() || unit == "px";
}

// Takes commas and white space as separators alike, so "0,0,24,24" and "0 0 24 24" give the same
// four values. Values are appended to `out`, and empty text succeeds with none, so callers pass an
// empty vector and check its size.
bool numbers(const std::string& s, std::vector<double>& out) {
    std::string t = s;
    std::replace(t.begin(), t.end(), ',', ' ');
    std::istringstream in(t);
    double v;
    while (in >> v) out.push_back(v);
    // The loop stops at the end of the text or at something that is no number. In "1 2 x" it stops
    // before the end, which makes the whole list invalid.
    return in.eof();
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
    // Members of a json object are held sorted by key, so collections are checked and later added
    // in name order, whatever their order in the file.
    for (auto& [cname, c] : cols->items()) {
        std::string where = file_name + ": collections." + cname;
        if (!c.is_object()) {
            error = where + ": expected an object";
            return false;
        }
        SpriteCollection col;
        col.name = cname;
        // Optional: without it the collection keeps the value a new SpriteCollection starts with.
        // A bad value may reach `col`, but `col` is local and dropped on the error return.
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
            // Compares with the sprites already accepted from this collection only; two
            // collections may use the same sprite name.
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
            // Appended in file order, which has to stay as it is because a sprite's id is its
            // index in this list.
            col.sprites.push_back(std::move(info));
        }
        parsed.push_back(std::move(col));
    }
    // No check is left that could fail from here on. A return with an error added to this loop
    // could leave the catalogue half filled.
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

// Writes the layout that parse_sprite_manifest reads. The outer levels are put together by hand to
// control the line breaks, while names, numbers and sprites go through the JSON library for
// quoting and escaping.
std::string sprite_manifest_json(const SpriteCatalog& catalog, const std::vector<std::string>& collections) {
    // One sprite per line, so that a change to one picture is a one-line diff.
    std::string out = "{\n \"version\": 1,\n \"collections\": {";
    bool first_col = true;
    for (const auto& name : collections) {
        const SpriteCollection* c = catalog.collection(name);
        // An unknown name is left out without an error. That is why the comma depends on
        // `first_col` and not on the position in `collections`.
        if (!c) continue;
        out += first_col ? "\n" : ",\n";
        first_col = false;
        // A float is widened to double before it is printed: 100 comes out as 100.0, and 0.1 with
        // extra digits that read back as the same float.
        out += "  " + json(name).dump() + ": {\"pixels_per_unit\": " + json(c->pixels_per_unit).dump() +
               ", \"sprites\": [";
        for (std::size_t i = 0; i < c->sprites.size(); ++i) {
            const SpriteInfo& s = c->sprites[i];
            // ordered_json keeps the fields in the order given here; plain json would sort them by
            // key.
            nlohmann::ordered_json j = {{"name", s.name},
                                        {"width", s.width_px},
                                        {"height", s.height_px},
                                        {"pivot", {s.pivot.x, s.pivot.y}}};
            out += (i ? ",\n   " : "\n   ") + j.dump();
        }
        // An empty collection closes on the same line, as "sprites": []}.
        out += c->sprites.empty() ? "]}" : "\n  ]}";
    }
    out += "\n }\n}\n";
    return out;
}

// Follows the same plan as the sprite manifest: every clip is checked and collected first, so a
// bad entry leaves the engine's clip lengths untouched. Only "seconds" is read from a clip.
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
        // A clip that is no object gets the end iterator, and so the same message as one without
        // "seconds".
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

// Errors leave out the path, so the caller has to add it. The size is stored before the pivot is
// checked, so `info` may be partly filled when this returns false.
bool read_svg_sprite(const std::string& path, SpriteInfo& info, std::string& error) {
    std::ifstream in(path, std::ios::binary);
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
    // One of the two is enough to rule out the viewBox: width="100%" or a width without a height
    // is an error, even when a viewBox is there.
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
        // A viewBox lists min-x, min-y, width and height, so the size is in the last two.
        w = v[2];
        h = v[3];
    } else {
        error = "needs width and height or a viewBox";
        return false;
    }
    // Rounded to whole pixels and never below 1: 63.5 gives 64, while 0.3 would round to 0 and
    // becomes 1.
    info.width_px = std::max(1, static_cast<int>(std::lround(w)));
    info.height_px = std::max(1, static_cast<int>(std::lround(h)));
    // Without the attribute `info.pivot` keeps what the caller put there. The values are not
    // limited to 0..1, so a pivot may lie outside the picture.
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

}  // namespace kiln::data
