// Scene files. A load has three parts, each in its own file: a pass over the
// raw text before it is parsed (scene_text), the checker that turns the parsed
// file into a plain description of the scene (scene_checker), and the builder
// that only creates objects from it (scene_builder). A bad file is refused
// with one message naming the file, the place (a path such as objects[3]
// ("truck").sprite.order, or a line and column for text that is not JSON) and
// what was expected.
#include "platform/data/scene_loader.h"

#include <cstdint>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/data/scene_builder.h"
#include "platform/data/scene_checker.h"
#include "platform/data/scene_text.h"

namespace kiln::data {

namespace {

using json = nlohmann::json;

// nlohmann's messages start with an id and "parse error at "; keep the rest.
std::string parse_message(const json::parse_error& e) {
    std::string w = e.what();
    constexpr std::string_view marker = "parse error at ";
    if (auto p = w.find(marker); p != std::string::npos) w.erase(0, p + marker.size());
    // "line L, column C: what" -> "line L, column C: not valid JSON: what"
    if (auto p = w.find(": "); p != std::string::npos) w.insert(p + 2, "not valid JSON: ");
    return w;
}

}  // namespace

std::shared_ptr<const SceneDesc> check_scene_text(const std::string& text, const std::string& file_name,
                                                  const BehaviourRegistry& registry, std::string& error,
                                                  std::string_view expected_scene) {
    error.clear();
    TextScan scan = scan_text(text);
    if (scan.too_deep) {
        error = file_name + ": " + line_col(text, scan.too_deep->pos) + ": " + scan.too_deep->what;
        return {};
    }
    auto text_issue = [&](const TextIssue& t) { return file_name + ": " + line_col(text, t.pos) + ": " + t.what; };
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // Report whichever problem comes first in the text.
        if (scan.first_issue && scan.first_issue->pos + 1 < e.byte)
            error = text_issue(*scan.first_issue);
        else
            error = file_name + ": " + parse_message(e);
        return {};
    } catch (const json::exception& e) {
        error = scan.first_issue ? text_issue(*scan.first_issue) : file_name + ": not valid JSON: " + e.what();
        return {};
    }
    if (scan.first_issue) {
        error = text_issue(*scan.first_issue);
        return {};
    }
    return check_scene(root, file_name, registry, expected_scene, error);
}

Engine::SceneFactory scene_factory(std::shared_ptr<const SceneDesc> desc) {
    return [desc = std::move(desc)](Engine& engine) { build_scene(engine, *desc); };
}

Engine::SceneFactory parse_scene(const std::string& text, const std::string& file_name,
                                 const BehaviourRegistry& registry, std::string& error,
                                 std::string_view expected_scene) {
    std::shared_ptr<const SceneDesc> desc = check_scene_text(text, file_name, registry, error, expected_scene);
    if (!desc) return {};
    return scene_factory(std::move(desc));
}

Engine::SceneFactory parse_scene(const std::string& text, const std::string& file_name,
                                 const BehaviourRegistry& registry, std::string& error) {
    return parse_scene(text, file_name, registry, error, {});
}

namespace {

// Scene names come from the catalogue, but a name that could leave the folder
// is refused all the same.
bool safe_scene_name(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    return true;
}

}  // namespace

Engine::SceneSource scene_source(std::string scenes_dir, const BehaviourRegistry& registry) {
    const BehaviourRegistry* reg = &registry;
    return [dir = std::move(scenes_dir), reg](Engine&, const SceneInfo& info, std::string& error) -> Engine::SceneFactory {
        if (!safe_scene_name(info.name)) {
            error = "refusing scene name " + quote_text(info.name) + ": expected a plain file name";
            return {};
        }
        std::string file = info.name + ".json";
        std::string path = dir.empty() ? file : dir + "/" + file;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot open " + path;
            return {};
        }
        std::string text;
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        if (size < 0) {
            error = "cannot read " + path;
            return {};
        }
        if (static_cast<std::uint64_t>(size) > kMaxSceneBytes) {
            error = file + ": " + std::to_string(size) + " bytes; expected at most " + std::to_string(kMaxSceneBytes);
            return {};
        }
        text.resize(static_cast<std::size_t>(size));
        in.seekg(0, std::ios::beg);
        if (!in.read(text.data(), size)) {
            error = "cannot read " + path;
            return {};
        }
        return parse_scene(text, file, *reg, error, info.name);
    };
}

}  // namespace kiln::data
