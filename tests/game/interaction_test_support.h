// Shared pieces of the interaction and effect tests: an engine with a camera,
// a receiver that records the steps it is sent, pointer helpers in world
// coordinates, and log and sound collectors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace kiln::game::test {

inline constexpr float kDt = 1.0f / 60;

// Answers the level steps the interaction code sends, and records them.
class StepRecorder : public Behaviour {
    KILN_BEHAVIOUR(StepRecorder)
public:
    std::vector<std::string> calls;
    void rec(const std::string& s) { calls.push_back(s); }
    void moveitem() { rec("moveitem"); }
    void objectmove() { rec("objectmove"); }
    void checkobject() { rec("checkobject"); }
    void pressed() { rec("pressed"); }
    void pressed_n(int n) { rec("pressed " + std::to_string(n)); }
    void down() { rec("down"); }
    void down_n(int n) { rec("down " + std::to_string(n)); }
    void hideme() {
        rec("hideme");
        if (SceneObject* b = engine().find("btn")) b->set_active(false);
    }
};

inline const BehaviourClass& StepRecorder::klass() {
    static const BehaviourClass c = BehaviourClass::of<StepRecorder>(
        "StepRecorder", {step("moveitem", &StepRecorder::moveitem), step("objectmove", &StepRecorder::objectmove),
                         step("checkobject", &StepRecorder::checkobject), step("pressed", &StepRecorder::pressed),
                         step("pressedn", &StepRecorder::pressed_n), step("down", &StepRecorder::down),
                         step("downn", &StepRecorder::down_n), step("hideme", &StepRecorder::hideme)});
    return c;
}

// Counts sounds by object and kind ("oneshot", "play").
class SoundTrace : public TraceSink {
public:
    std::vector<std::string> sounds;
    void sound(const SceneObject& o, std::string_view what) override {
        sounds.push_back(o.name() + ":" + std::string(what));
    }
    int count(const std::string& s) const {
        int n = 0;
        for (const auto& x : sounds) n += x == s;
        return n;
    }
};

// A real-time clock the test moves by hand.
class HandClock : public RealClock {
public:
    double t = 0;
    double now() override { return t; }
};

class EngineFixture : public ::testing::Test {
protected:
    // Declared before the engine, which refers to them until it goes.
    std::vector<LogLine> lines;
    SoundTrace trace;
    Engine e;

    void SetUp() override {
        e.add_scene("Scene2", 1);
        e.add_scene("Scene3", 2);
        e.add_scene("Scene4", 3);
        e.add_scene("Scene5", 4);
        e.add_scene("Scene7", 6);
        e.log().add_sink([this](const LogLine& l) { lines.push_back(l); });
        e.set_trace(&trace);
    }

    // Loads an empty scene of that name (the level index comes with it) and
    // gives it a camera at z -10 showing 10 units of height.
    void scene(const std::string& name) {
        ASSERT_TRUE(e.load_scene_now(name));
        SceneObject& cam = e.create(std::string(kCameraName));
        cam.add_camera().half_height = 5;
        cam.set_position({0, 0, -10});
    }

    SceneObject& sprite_object(const std::string& name, Vec3 pos, int order = 0, SceneObject* parent = nullptr) {
        SceneObject& o = e.create(name, parent);
        o.add_sprite().order = order;
        o.set_position(pos);
        return o;
    }

    SceneObject& receiver(const std::string& name) {
        SceneObject& o = e.create(name);
        e.attach<StepRecorder>(o);
        return o;
    }
    std::vector<std::string>& calls(const std::string& name) { return e.find(name)->get<StepRecorder>()->calls; }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(kDt);
    }

    // The mouse as the pointer, placed at world points.
    void mouse_down(Vec3 w) {
        auto& in = e.input_mut();
        in.touches.clear();
        in.mouse = e.world_to_screen(w);
        in.mouse_held = true;
        in.mouse_went_down = true;
        in.mouse_went_up = false;
        frames();
        in.mouse_went_down = false;
    }
    void mouse_move(Vec3 w) {
        e.input_mut().mouse = e.world_to_screen(w);
        frames();
    }
    void mouse_up() {
        auto& in = e.input_mut();
        in.mouse_held = false;
        in.mouse_went_up = true;
        frames();
        in.mouse_went_up = false;
    }

    int errors(LogItem item) const {
        int n = 0;
        for (const auto& l : lines) n += l.level == LogLevel::Error && l.item == item;
        return n;
    }
    int info(const std::string& msg) const {
        int n = 0;
        for (const auto& l : lines) n += l.level == LogLevel::Info && l.msg == msg;
        return n;
    }
};

inline void expect_near(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace kiln::game::test
