// A level's real scene file loaded into an engine with the whole game
// registered, for the engine-level tests of the level controllers (one
// fixture for every level): drop a held object at a world point as one
// follow frame of a drag does, and count the error lines.
//
//     class Scene4Test : public test::LevelFixture {
//         void SetUp() override { start_level("Scene4"); }
//     };
//
// `prepare` and `load_level` are the two halves of `start_level`, for a test
// that needs the built sprites, a trace sink of its own, or the level loaded
// again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/game.h"
#include "game/interaction/drag.h"
#include "game/shell/game_state.h"
#include "platform/data/scene_loader.h"
#include "platform/data/sprite_manifest.h"

namespace kiln::game::test {

// Records the steps that run, with the game time they ran at.
class StepLog : public TraceSink {
public:
    struct Entry {
        std::string step;
        double t;
    };
    const Engine* engine = nullptr;
    std::vector<Entry> steps;
    void step(const SceneObject&, const Behaviour&, std::string_view name, const int*) override {
        steps.push_back({std::string(name), engine->time()});
    }
    int count(std::string_view name) const {
        int n = 0;
        for (const auto& s : steps) n += s.step == name;
        return n;
    }
};

// What `LevelFixture::prepare` adds to the engine beside the game.
struct Preparation {
    TraceSink* trace = nullptr;  // null: the fixture's `steps`
    bool sprites = false;        // the sprite manifest the build made (names and sizes)
};

class LevelFixture : public ::testing::Test {
protected:
    // Declared before the engine, which refers to them until it goes.
    std::vector<LogLine> lines;
    StepLog steps;
    BehaviourRegistry registry;
    Engine e;

    // The engine with the game's catalogue, behaviours and scene files, the
    // error lines collected and a trace sink.
    void prepare(const Preparation& p = {}) {
        clear_drag_rules();
        GameManager::reset_for_tests();
        add_catalogue(e);
        register_behaviours(registry);
        e.set_scene_source(data::scene_source(std::string(KILN_SOURCE_DIR) + "/assets/scenes", registry));
        e.log().add_sink([this](const LogLine& l) { lines.push_back(l); });
        steps.engine = &e;
        e.set_trace(p.trace ? p.trace : &steps);
        if (p.sprites) {
            std::string binary = KILN_BINARY, error;
            const std::string manifest = binary.substr(0, binary.rfind('/')) + "/assets/sprites/manifest.json";
            ASSERT_TRUE(data::load_sprite_manifest(manifest, e.sprites(), error)) << error;
        }
    }
    // Loads `scene` and runs its first frame, in which the level starts.
    void load_level(const std::string& scene, double dt = 1.0 / 60) {
        ASSERT_TRUE(e.load_scene_now(scene)) << e.scene_error();
        e.frame(dt);
    }
    void start_level(const std::string& scene, double dt = 1.0 / 60) {
        prepare();
        load_level(scene, dt);
    }
    void TearDown() override {
        // A sink of the test's own goes before the engine does.
        e.set_trace(nullptr);
        clear_drag_rules();
        GameManager::reset_for_tests();
    }

    // Whose latches a drop reads: a drag controller attached for it, or the
    // one the object already has (attached when it has none).
    enum class Controller { Fresh, Existing };

    // Holds `name` at world (x, y) and runs the loaded level's drop rules for
    // it, as one follow frame of a drag does.
    void drop_at(const std::string& name, float x, float y, Controller c = Controller::Fresh) {
        SceneObject& o = *e.find(name);
        dg* existing = c == Controller::Existing ? o.get<dg>() : nullptr;
        dg& d = existing ? *existing : e.attach<dg>(o);
        o.set_position({x, y, -1});
        for (const DragRule& r : level_drag_rules(e, e.level_index())->drop)
            for (const auto& n : r.names)
                if (n == name) r.action(d);
    }

    int errors() const {
        int n = 0;
        for (const auto& l : lines) n += l.level == LogLevel::Error;
        return n;
    }
};

}  // namespace kiln::game::test
