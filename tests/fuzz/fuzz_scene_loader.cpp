// libFuzzer target for scene files: any bytes go through the loader's checks,
// and whatever it accepts is built into a fresh engine, with every behaviour
// class of the game (and a probe with one field of each kind), and run for a
// few frames. Run it with scripts/fuzz; the seeds are the files under
// assets/scenes, the game's own scenes among them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/game.h"
#include "platform/data/scene_loader.h"

namespace {

using namespace kiln;

// One field of every kind, under the names the test scenes use.
class Probe : public Behaviour {
    KILN_BEHAVIOUR(Probe)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec3 offset{};
    Color tint{};
    ObjectRef target;

    void start() override {
        // Follow the reference the way game code would, missing objects included.
        if (!target.empty()) (void)find(target.name);
    }
};

const BehaviourClass& Probe::klass() {
    static const BehaviourClass c = BehaviourClass::of<Probe>(
        "Probe", {},
        {field("flag", &Probe::flag), field("count", &Probe::count), field("speed", &Probe::speed),
         field("label", &Probe::label), field("offset", &Probe::offset), field("tint", &Probe::tint),
         field("target", &Probe::target)});
    return c;
}

const BehaviourRegistry& registry() {
    static const BehaviourRegistry r = [] {
        BehaviourRegistry reg;
        game::register_behaviours(reg);
        reg.add<Probe>();
        return reg;
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    Engine::SceneFactory factory = data::parse_scene(text, "fuzz.json", registry(), error);
    if (!factory) {
        if (error.empty()) __builtin_trap();  // a refusal must say why
        return 0;
    }
    Engine engine;
    engine.sprites().add_collection("test").sprites.push_back({"square", 100, 100, {0.5f, 0.5f}});
    game::add_catalogue(engine);
    engine.add_scene("fuzz", 99);
    // Any scene the fuzzed one asks for loads as an empty one.
    engine.set_scene_source([&](Engine&, const SceneInfo& info, std::string&) -> Engine::SceneFactory {
        if (info.name == "fuzz") return factory;
        return [](Engine&) {};
    });
    if (!engine.load_scene_now("fuzz")) __builtin_trap();  // an accepted file always builds
    for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60);
    (void)engine.hierarchy();
    return 0;
}
