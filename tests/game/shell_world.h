// A small world for shell and ad tests: an engine with the test ad network,
// a recording device and trace, and scenes built in code by name.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/test_network.h"
#include "engine/engine.h"
#include "game/ads/mob_ads_network.h"
#include "game/game.h"
#include "game/shell/game_state.h"

namespace kiln::test {

// Gives shell and ad tests an engine whose surroundings record instead of act. The device and
// trace sinks append what the engine reports to plain vectors, and ShellWorld wires them, the log
// and the test ad network to one engine. Scenes come from a map of builder functions looked up at
// load time. Tests step time by hand with frame, seconds or until, then count or search the
// recordings.
class RecordingDevice : public Device {
public:
    void open_link(std::string_view url) override { links.emplace_back(url); }
    void quit() override { ++quits; }
    bool network_reachable() override { return reachable; }
    void set_fullscreen(bool on) override { fullscreen_calls.push_back(on); }
    void set_landscape() override { ++landscape_calls; }

    std::vector<std::string> links;
    int quits = 0;
    bool reachable = true;
    std::vector<bool> fullscreen_calls;
    int landscape_calls = 0;
};

class RecordingTrace : public TraceSink {
public:
    void scene_started(const SceneInfo& s) override { scenes.push_back(s.name); }
    // Steps are stored as "Object.step". steps and step_times grow together and share an index,
    // which time_of relies on.
    void step(const SceneObject& o, const Behaviour&, std::string_view step, const int*) override {
        steps.push_back(o.name() + "." + std::string(step));
        // Without an engine set the time is recorded as 0; ShellWorld sets it in its constructor.
        step_times.push_back(engine ? engine->time() : 0);
    }
    // Game time of the first run of a step ("Logo.AnimHat"); -1 when it never ran.
    double time_of(const std::string& s) const {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i] == s) return step_times[i];
        return -1;
    }
    void sound(const SceneObject& o, std::string_view what) override {
        sounds.push_back(o.name() + " " + std::string(what));
    }
    void tween(const SceneObject& o, TweenKind k, TweenOp op) override {
        tweens.push_back(o.name() + " " + kind_name(k) + " " + op_name(op));
    }
    // Matches whole entries, so the text must be complete, as in "click oneshot".
    int count(const std::vector<std::string>& v, const std::string& s) const {
        int n = 0;
        for (auto& x : v) n += x == s;
        return n;
    }
    std::vector<std::string> scenes, steps, sounds, tweens;
    std::vector<double> step_times;
    const Engine* engine = nullptr;
};

struct ShellWorld {
    using Builder = std::function<void(Engine&)>;

    ads::TestAdNetwork net;  // outlives the engine, as in the real runs
    Engine engine;
    RecordingDevice device;
    RecordingTrace trace;
    std::map<std::string, Builder> scenes;
    std::set<std::string> broken;  // scenes whose file fails to load
    std::vector<LogLine> lines;
    // Log lines and ad client operations as they happened, in one order.
    std::vector<std::string> journal;
    float dt = 1.0f / 60.0f;

    ShellWorld() {
        // GameManager is one instance shared by the whole process, so its state is reset before
        // and after each world; otherwise counters such as addcount would carry over into the next
        // test.
        game::GameManager::reset_for_tests();
        engine.set_ads(&net);
        engine.set_device(&device);
        engine.set_trace(&trace);
        trace.engine = &engine;
        // The callbacks capture this and the engine keeps addresses of members, so a ShellWorld
        // must stay where it was built and not be copied or moved.
        engine.log().add_sink([this](const LogLine& l) {
            lines.push_back(l);
            journal.push_back("log " + l.msg);
        });
        net.set_observer([this](std::string_view what, std::string_view detail) {
            journal.push_back("ad " + std::string(what) + (detail.empty() ? "" : " " + std::string(detail)));
        });
        game::add_catalogue(engine);
        engine.set_scene_source([this](Engine&, const SceneInfo& info, std::string& error) -> Engine::SceneFactory {
            // Looked up at each load, so a test may mark a scene as broken at any time before
            // asking for it. The error text and the null factory together report the failure.
            if (broken.contains(info.name)) {
                error = "assets/scenes/" + info.name + ".json:1:1: broken for the test";
                return nullptr;
            }
            auto it = scenes.find(info.name);
            // A scene with no builder loads as an empty one; it is not treated as a failure.
            if (it == scenes.end()) return [](Engine&) {};
            return it->second;
        });
    }
    ~ShellWorld() { game::GameManager::reset_for_tests(); }

    // Must come before the menu scene is loaded, whose first-run check reads this key.
    void consent() { engine.prefs().set_int("FirstTimeGamePlay", 1); }

    void frame() {
        engine.frame(dt);
        // The ad network follows the engine's clock and is updated after the frame, so what it
        // finishes here is seen by the engine's behaviours in the next frame.
        net.update(engine.time());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The 0.5 rounds to the nearest frame. As a float, dt is slightly more than 1/60, so 0.5 s
    // gives 29.99999 frames, which would be cut to 29 instead of 30.
    void seconds(double s) { frames(static_cast<int>(s / dt + 0.5)); }
    // Frames until `done` holds; false after `limit` frames.
    bool until(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            // Tested before the frame, so a condition that already holds costs no time; the call
            // after the loop catches one that came true in the last frame.
            if (done()) return true;
            frame();
        }
        return done();
    }

    int count_log(const std::string& msg) const {
        int n = 0;
        for (auto& l : lines) n += l.msg == msg;
        return n;
    }
    bool logged_starting(const std::string& prefix, LogLevel level) const {
        for (auto& l : lines)
            if (l.level == level && l.msg.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Matches by prefix, unlike count_log, since ad calls are recorded with their details behind
    // the name.
    int count_calls(const std::string& prefix) const {
        int n = 0;
        for (auto& c : net.calls()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    int index_in_journal(const std::string& entry) const {
        for (std::size_t i = 0; i < journal.size(); ++i)
            if (journal[i] == entry) return static_cast<int>(i);
        // -1 for a missing entry sorts before all real positions, so a test comparing two
        // positions should first check that both were found.
        return -1;
    }
    int objects_named(const std::string& name) const {
        int n = 0;
        for (auto* o : engine.hierarchy()) n += o->name() == name;
        return n;
    }
    // Needs a scene with the ad manager to have been loaded, as the instance pointer is
    // dereferenced unchecked.
    game::MobAdsNetwork& ads() { return *game::MobAdsNetwork::instance; }
    // Returns copies, so the result keeps the state of this moment while the network moves on.
    std::vector<ads::TestAdNetwork::BannerState> drawn_banners() const {
        std::vector<ads::TestAdNetwork::BannerState> out;
        for (auto& b : net.banners())
            if (b.drawn()) out.push_back(b);
        return out;
    }
};

}  // namespace kiln::test
