#include "platform/data/game_setup.h"
#include "platform/data/text_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/data/scene_loader.h"
#include "platform/data/sprite_manifest.h"

namespace kiln::data {

namespace {

// The one line a window without its pictures says: what is missing and the
// command that makes it. The built assets are `assets/` in the build folder.
std::string missing_pictures(const std::string& built) {
    std::filesystem::path dir(built);
    if (dir.filename().empty()) dir = dir.parent_path();
    std::string build = dir.filename() == "assets" && dir.has_parent_path() ? dir.parent_path().string()
                                                                            : "<the build folder>";
    return "the game's pictures are not built (no " + built + "/sprites/manifest.json); build them with: cmake --build " +
           build + " --target kiln_assets";
}

}  // namespace

bool prepare_game(Engine& engine, const BehaviourRegistry& registry, const GameDescription& game, const Options& options,
                  const GameSetup& setup, std::string& start, std::string& error) {
    if (game.add_catalogue) game.add_catalogue(engine);

    // Sprite sizes and clip lengths, so that colliders and timed sounds agree
    // between the window and headless runs.
    std::error_code ec;
    std::string sprites = setup.built_assets + "/sprites/manifest.json";
    std::string sounds = setup.assets + "/sounds/manifest.json";
    std::string problem;
    if (!std::filesystem::exists(sprites, ec)) {
        if (setup.require_sprites) {
            error = missing_pictures(setup.built_assets);
            return false;
        }
    } else if (!load_sprite_manifest(sprites, engine.sprites(), problem)) {
        engine.log().error(LogItem::Game, problem);
    }
    problem.clear();
    if (std::filesystem::exists(sounds, ec) && !load_sound_manifest(sounds, engine, problem))
        engine.log().error(LogItem::Audio, problem);
    if (game.apply_settings) game.apply_settings(engine);
    // Any step of any behaviour may end a tween: the tween service learns
    // their names now, so that a request naming one in play allocates nothing.
    for (const auto& [type, cls] : registry.all())
        for (const StepDef& step : cls->steps) engine.tweens().learn(step.name);

    Engine::SceneSource from_catalogue = scene_source(setup.assets + "/scenes", registry);
    start = options.scene.empty() ? game.start_scene : options.scene;
    if (!options.scene_file.empty()) {
        // A scene file run directly, for tests and designers: it plays as the catalogue scene "test".
        engine.add_scene("test", 99);
        start = "test";
        engine.set_scene_source([from_catalogue, file = options.scene_file, &registry](
                                    Engine& e, const SceneInfo& info, std::string& err) -> Engine::SceneFactory {
            if (info.name != "test") return from_catalogue(e, info, err);
            std::string text;
            if (!read_text_file(file, text, err, kMaxSceneBytes)) return {};
            return parse_scene(text, file, registry, err);
        });
    } else {
        engine.set_scene_source(from_catalogue);
    }
    if (!engine.scene_info(start)) {
        std::string names;
        for (const auto& s : engine.catalogue()) names += (names.empty() ? "" : ", ") + s.name;
        error = "option --scene: no scene named \"" + start + "\" (the catalogue: " + names + ")";
        return false;
    }
    return true;
}

}  // namespace kiln::data
