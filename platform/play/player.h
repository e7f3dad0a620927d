// The script player: runs the engine at a fixed step, plays an input script
// with a scripted finger and back key, and collects snapshots. Both backends
// use it: the headless run, and the window with --script, which shows every
// frame the player runs.
//
// Input conventions. The script's finger is touch finger id 0 (the device
// reports multi-touch). Each command that changes the finger takes frames:
//   press     one frame with the touch in phase Began
//   move      one frame per position, phase Moved, the last at the target
//   release   one frame with the touch in phase Ended; the frame after has no touch
//   tap       press, one frame Stationary, release (three frames)
//   drag      press, move over T, one frame Stationary, release
//   key back  back_held for T (at least one frame), back_went_down on the first
//   key NAME  the key goes down on the first frame and is held for T (at
//             least one frame); escape is the back key too, as in the window
// Between them the held finger is Stationary. Places are resolved through the
// camera when the command starts.
//
// Every `until` counts only what happens after it starts, and runs at least
// one frame.
#pragma once

#include <string>

#include "engine/engine.h"
#include "platform/play/allocations.h"
#include "platform/play/json_out.h"
#include "platform/play/script.h"
#include "platform/play/snapshot.h"
#include "platform/play/trace.h"

namespace kiln::play {

// Exit codes of a scripted run.
inline constexpr int kExitOk = 0, kExitUsage = 2, kExitTimeout = 3, kExitSceneFailed = 4, kExitOutput = 5;

// The device as a scripted run sees it: links are only traced, quit ends the
// run, reachability is what the options and the script say.
class ScriptedDevice : public Device {
public:
    void open_link(std::string_view) override {}
    void quit() override { quit_ = true; }
    bool network_reachable() override { return network_; }
    void set_fullscreen(bool) override {}
    void set_landscape() override {}

    bool network_ = true;
    bool quit_ = false;
};

// The scripted finger and back key, handed to the engine each frame.
class ScriptedInput : public InputSource {
public:
    void poll(InputState& state) override;

    bool finger_down = false;
    bool finger_shown = false;  // a touch is reported this frame
    Vec2 position{};
    TouchPhase phase = TouchPhase::Began;
    bool back_held = false;
    bool back_first = false;
    std::uint16_t keys_first = 0;    // keys going down this frame (InputState::keys_went_down)
    std::uint16_t keys_shifted = 0;
};

struct RunResult {
    int code = kExitOk;
    std::string message;  // empty when the run ended normally
};

class Player {
public:
    // The engine must already carry `trace` as its sink and have its first
    // scene. `extras` says what the snapshots add and which test ad network
    // the script's `ad close` reaches.
    Player(Engine& engine, TraceWriter& trace, ScriptedDevice& device, int fps, SnapshotExtras extras = {});

    // Plays the script, then `after_seconds` more; a quit ends the run early.
    RunResult run(const Script& script, double after_seconds);

    // Plays one command made outside a script (the monkey's), named `source`
    // in its messages. False when the run must stop: the command failed
    // (`result` says why), the game quit or the start scene failed.
    bool play(const Command& c, const std::string& source, RunResult& result);
    // Plays every command of `script`, without run()'s closing frames and
    // snapshot; false as above.
    bool play(const Script& script, RunResult& result);
    // Whether a quit or a failed start stopped the run; `resume` plays on
    // after a quit.
    bool ended() const { return ended_; }
    void resume();
    // Ends the command being played with the running frame, so that the
    // caller can start its script again (a designer's reload): play() returns
    // false with interrupted() true until clear_interrupt(), which also lifts
    // the finger and the back key.
    void interrupt() { interrupted_ = true; }
    bool interrupted() const { return interrupted_; }
    void clear_interrupt();

    // Snapshots taken so far; run() adds the final "end".
    const Json& snapshots() const { return snapshots_; }
    void add_snapshot(std::string_view label);
    // Whether a script's `dump` takes a snapshot (by default it does); a run
    // that writes no dump, and plays for long, can leave them out.
    void take_dumps(bool on) { take_dumps_ = on; }
    // Counts the heap allocations of every frame played from now on (null: none).
    void watch_allocations(AllocationWatch* watch) { allocations_ = watch; }
    // Times every frame played from now on (the engine's frame alone, on the
    // wall clock), for benchmarks that want a frame's cost without the
    // process's start and the scene's load.
    void time_frames(bool on) { time_frames_ = on; }
    long long frames_timed() const { return frames_timed_; }
    double frame_seconds() const { return frame_seconds_; }

private:
    enum class Flow { Go, Stop };
    Flow frames(long long n);
    Flow one_frame();
    Flow command(const Command& c, RunResult& result);
    bool resolve(const Place& p, const Script& s, const Command& c, Vec2& screen, RunResult& result);
    SceneObject* object_for(const std::string& name, const Command& c, RunResult& result);
    Flow fail(const Command& c, int code, std::string msg, RunResult& result);
    Flow move_to(Vec2 target, long long n);

    Engine& engine_;
    TraceWriter& trace_;
    ScriptedDevice& device_;
    SnapshotExtras extras_;
    ScriptedInput input_;
    int fps_;
    double dt_;
    const Script* script_ = nullptr;
    Json snapshots_ = Json::array();
    bool ended_ = false;  // a quit or a failed scene load stops the run
    bool interrupted_ = false;
    bool take_dumps_ = true;
    int current_line_ = 0;  // the script line being played, for messages
    AllocationWatch* allocations_ = nullptr;
    bool time_frames_ = false;
    long long frames_timed_ = 0;
    double frame_seconds_ = 0;
};

}  // namespace kiln::play
