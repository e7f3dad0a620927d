// The trace of a scripted run: every event the engine reports, one JSON object per
// line, each starting with "t", "frame", "scene" and "ev". The same sink also
// watches for what a script's `until` waits for, and notes a quit and a scene
// that failed to load, so the player needs no second sink.
#pragma once

#include <ostream>
#include <string>

#include "engine/engine.h"
#include "platform/play/json_out.h"

namespace kiln::play {

enum class Await { Nothing, Step, Scene, Log };

class TraceWriter : public TraceSink {
public:
    explicit TraceWriter(const Engine& engine) : engine_(engine) {}

    // Where the lines go; null writes nothing and builds no lines (the watching goes on).
    void set_output(std::ostream* out) { out_ = out; }

    // Starts watching for one event; only events from now on count.
    void await(Await what, std::string text);
    bool awaited_seen() const { return seen_; }

    bool quit_seen() const { return quit_; }
    // Steps run so far, on any object.
    unsigned long long steps_seen() const { return steps_; }
    // The start scene failed to load (a bad or missing file, an unknown
    // name). A later load that fails is only an error line: the game goes on.
    bool scene_failed() const { return failed_; }
    const std::string& failure() const { return failure_; }

    void scene_started(const SceneInfo& s) override;
    void step(const SceneObject& o, const Behaviour& b, std::string_view step, const int* arg) override;
    void named_step(const SceneObject& o, const Behaviour& b, std::string_view step, std::string_view arg) override;
    void unanswered(const SceneObject& o, std::string_view step) override;
    void log(const LogLine& l) override;
    void sound(const SceneObject& o, std::string_view op) override;
    void particles(const SceneObject& o, std::string_view op) override;
    void tween(const SceneObject& o, TweenKind kind, TweenOp op) override;
    void ad(std::string_view op, std::string_view slot) override;
    void url(std::string_view url) override;
    void prefs(std::string_view key, int value) override;
    void hint(const SceneObject& object, const SceneObject* target, const Vec2* point) override;
    void focus(const SceneObject& object, const SceneObject* target, const Vec2* point) override;
    void quit() override;

private:
    Json line(const char* ev) const;
    // Counts a step, and notes it when a script awaits it.
    void note_step(std::string_view step);
    // A "step" line; notes the step.
    Json step_line(const SceneObject& o, const Behaviour& b, std::string_view step);
    void write(const Json& j);

    const Engine& engine_;
    std::ostream* out_ = nullptr;
    Await await_ = Await::Nothing;
    std::string await_text_;
    bool seen_ = false;
    bool quit_ = false;
    bool failed_ = false;
    unsigned long long steps_ = 0;
    bool started_ = false;  // a scene has started
    std::string failure_;
};

}  // namespace kiln::play
