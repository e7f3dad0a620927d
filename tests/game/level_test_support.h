// A level's real scene file loaded into an engine with the whole game
// registered, for the engine-level tests of the level controllers: drop a
// held object at a world point as one follow frame of a drag does, and count
// the error lines.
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

class LevelFixture : public ::testing::Test {
protected:
    // Declared before the engine, which refers to them until it goes.
    std::vector<LogLine> lines;
    StepLog steps;
    BehaviourRegistry registry;
    Engine e;

    // Loads `scene` and runs its first frame, in which the level starts.
    void start_level(const std::string& scene, double dt = 1.0 / 60) {
        clear_drag_rules();
        GameManager::reset_for_tests();
        add_catalogue(e);
        register_behaviours(registry);
        e.set_scene_source(data::scene_source(std::string(KILN_SOURCE_DIR) + "/assets/scenes", registry));
        e.log().add_sink([this](const LogLine& l) { lines.push_back(l); });
        steps.engine = &e;
        e.set_trace(&steps);
        ASSERT_TRUE(e.load_scene_now(scene)) << e.scene_error();
        e.frame(dt);
    }
    void TearDown() override {
        clear_drag_rules();
        GameManager::reset_for_tests();
    }

    // Holds `name` at world (x, y) and runs the loaded level's drop rules for
    // it, as one follow frame of a drag does.
    void drop_at(const std::string& name, float x, float y) {
        SceneObject& o = *e.find(name);
        dg& d = e.attach<dg>(o);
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
