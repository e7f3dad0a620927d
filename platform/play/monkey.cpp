/*
 * Plays a seeded run of random commands and stops at the first fault. run() takes one command at a
 * time from next_event(), hands it to the player, and inspects the engine once the command's
 * frames are over. Meanwhile a log sink, installed by the constructor, gathers error lines into
 * the summary and keeps the first game fault for run() to find. Each choice draws from the one
 * generator, so adding, dropping or reordering a draw changes what a given seed plays from there
 * on.
 */
#include "platform/play/monkey.h"

#include <sstream>
#include <vector>

namespace kiln::play {

namespace {

// Measured in engine time, not wall time. The failure message in run() spells the number out, so
// change both together.
constexpr double kStallSeconds = 60;

}  // namespace

// The generator starts from the seed mixed with a constant, while seed_ keeps the number as given,
// because messages must name the seed a user can pass again.
Monkey::Monkey(Engine& engine, Player& player, TraceWriter& trace, std::uint64_t seed, std::string start_scene,
               std::string loading_scene)
    : engine_(engine), player_(player), trace_(trace), random_(seed ^ 0x6d6f6e6b6579ull), seed_(seed),
      start_(std::move(start_scene)), loading_(std::move(loading_scene)) {
    // The sink captures this, so the destructor has to remove it. Every error line is counted, but
    // only a game fault can fail the run, and later faults do not replace the first.
    sink_ = engine_.log().add_sink([this](const LogLine& l) {
        if (l.level != LogLevel::Error) return;
        ++summary_.error_lines[log_item_name(l.item)];
        if (is_game_fault(l.item) && first_error_.empty()) first_error_ = l.msg;
    });
}

Monkey::~Monkey() { engine_.log().remove_sink(sink_); }

// Braces evaluate left to right, so x is drawn before y on every compiler, which replay depends
// on.
Place Monkey::anywhere() {
    return on_screen(engine_.screen_to_world({random_.range(0.0f, kScreenWidth), random_.range(0.0f, kScreenHeight)}, 0));
}

// The world point a finger would touch aiming at `w`: the nearest on the
// screen, as the window and the page clamp every touch.
Place Monkey::on_screen(Vec3 w) const {
    // Goes to screen space, clamps there, and comes back at the same depth as w.
    Vec3 on = engine_.screen_to_world(clamp_to_screen(engine_.world_to_screen(w)), w.z);
    return Place{{}, on.x, on.y};
}

Place Monkey::touchable_or_anywhere(bool prefer_touchable) {
    if (prefer_touchable) {
        // What a finger can touch: live colliders that lie on the screen.
        std::vector<const SceneObject*> touchable;
        // The pick below is an index into this list, so replay also relies on the hierarchy being
        // walked in the same order.
        for (const SceneObject* o : engine_.hierarchy()) {
            if (o->destroyed || !o->active_in_hierarchy() || !o->collider() || !o->collider()->enabled) continue;
            Vec2 s = engine_.world_to_screen(o->position());
            if (s.x >= 0 && s.x <= kScreenWidth && s.y >= 0 && s.y <= kScreenHeight) touchable.push_back(o);
        }
        if (!touchable.empty()) {
            // The index range ends at size - 1, so the list must not be empty here.
            const SceneObject* o = touchable[static_cast<std::size_t>(random_.range(0, static_cast<int>(touchable.size()) - 1))];
            Vec3 p = o->position();
            // Aims up to 0.15 world units off the object's centre on each axis. That can push a
            // point near the edge off the screen, so on_screen() pulls it back.
            float dx = random_.range(-0.15f, 0.15f), dy = random_.range(-0.15f, 0.15f);
            return on_screen({p.x + dx, p.y + dy, 0});
        }
    }
    return anywhere();
}

// The roll is cut into bands, tested from low to high, whose widths are the percentages: 42 tap,
// 28 drag, 8 tap anywhere, 6 wait, 4 hold, 1 back key, 7 ad close, 4 network. A roll of 75 fails
// the first two tests and becomes a tap anywhere. Widening one band narrows the next.
Command Monkey::next_event() {
    Command c;
    int roll = random_.range(1, 100);
    if (roll <= 42) {
        c.op = Op::Tap;
        c.at = touchable_or_anywhere(true);
    } else if (roll <= 70) {
        c.op = Op::Drag;
        c.at = touchable_or_anywhere(true);
        c.to = touchable_or_anywhere(random_.range(0, 1) == 0);
        c.seconds = random_.range(0.05f, 1.5f);
    } else if (roll <= 78) {
        c.op = Op::Tap;
        c.at = anywhere();
    } else if (roll <= 84) {
        c.op = Op::Wait;
        c.seconds = random_.range(0.2f, 4.0f);
    } else if (roll <= 88) {
        // A hold: pressed, resting, then lifted (three events).
        c.op = Op::Press;
        c.at = touchable_or_anywhere(true);
    } else if (roll <= 89) {
        c.op = Op::KeyBack;
        c.seconds = random_.range(0.0f, 0.3f);
    } else if (roll <= 96) {
        c.op = Op::AdClose;
    } else {
        c.op = Op::Network;
        c.on = random_.range(0, 3) != 0;
    }
    return c;
}

MonkeySummary Monkey::run(long long events) {
    summary_.scenes.insert(engine_.scene().name);
    std::string scene = engine_.scene().name;
    double entered = engine_.time();
    const std::string source = "monkey seed " + std::to_string(seed_);
    for (long long i = 1; i <= events; ++i) {
        summary_.events = i;
        Command c = next_event();
        RunResult r;
        bool go = player_.play(c, source, r);
        // The player refuses a press, tap or drag while the finger is down, so the hold is
        // finished here, within the same event.
        if (go && c.op == Op::Press) {
            Command rest, lift;
            rest.op = Op::Wait;
            rest.seconds = random_.range(0.1f, 2.0f);
            lift.op = Op::Release;
            go = player_.play(rest, source, r) && player_.play(lift, source, r);
        }
        if (engine_.scene().name != scene) {
            scene = engine_.scene().name;
            entered = engine_.time();
            summary_.scenes.insert(scene);
        }
        // A game fault is tested first, so an event that both logs one and quits fails instead of
        // restarting.
        if (!first_error_.empty()) {
            summary_.failure = "engine error: " + first_error_;
        } else if (!go && player_.ended() && engine_.quit_requested()) {
            // The exit dialog's yes: a child starts the game again.
            player_.resume();
            ++summary_.restarts;
            if (!engine_.load_scene_now(start_)) summary_.failure = "the start scene could not load again";
            scene = engine_.scene().name;
            // Restarts the stall clock, or time spent before the quit would count against the new
            // scene.
            entered = engine_.time();
            go = true;
        } else if (!go) {
            summary_.failure = r.message.empty() ? "the run stopped" : r.message;
        } else if (scene == loading_ && engine_.time() - entered > kStallSeconds) {
            // Checked only between events: a loading scene entered at 100 s fails after the first
            // event that ends later than 160 s.
            summary_.failure = "the loading screen made no progress for 60 game seconds";
        }
        if (!summary_.failure.empty()) {
            // Events are numbered from 1, so this is also the event count that replays the run up
            // to its failure.
            summary_.failed_at = i;
            break;
        }
    }
    summary_.steps = trace_.steps_seen();
    return summary_;
}

std::string Monkey::describe(const MonkeySummary& s, std::uint64_t seed) {
    std::ostringstream out;
    out << "monkey: seed " << seed << ": " << s.events << " events, " << s.steps << " steps, scenes";
    for (const auto& n : s.scenes) out << " " << n;
    out << "; " << s.restarts << " restarts; error lines:";
    if (s.error_lines.empty()) out << " none";
    for (const auto& [item, n] : s.error_lines) out << " " << item << " " << n;
    if (!s.failure.empty())
        out << "\nmonkey: FAILED at event " << s.failed_at << " (replay: --monkey " << s.failed_at << " --seed " << seed
            << "): " << s.failure;
    return out.str();
}

}  // namespace kiln::play
