// The monkey: a long run of random input, for finding what no script thought
// of. Each event is one of a child's (or a careless adult's) actions: a tap
// or a drag, mostly on something a finger can touch, sometimes anywhere; a
// hold; a rest; the back key; closing an ad; the network coming and going.
// Events are made one at a time from what is on screen, from a seed, so the
// same seed replays the same run.
//
// The run fails at the first engine error line (a missing object or part, a
// button step nobody answers, a scene that cannot load), or when the loading
// screen makes no progress for 60 game seconds. A quit (the exit dialog's
// yes) starts the game again at the start scene.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/engine.h"
#include "engine/random.h"
#include "platform/play/player.h"
#include "platform/play/trace.h"

namespace kiln::play {

inline constexpr int kExitMonkeyFailed = 6;

struct MonkeySummary {
    long long events = 0;
    std::set<std::string> scenes;             // every scene that started
    unsigned long long steps = 0;
    std::map<std::string, int> error_lines;   // by log item
    int restarts = 0;                         // quits played past
    std::string failure;                      // empty when the run passed
    long long failed_at = -1;                 // the event that failed it
};

class Monkey {
public:
    Monkey(Engine& engine, Player& player, TraceWriter& trace, std::uint64_t seed, std::string start_scene,
           std::string loading_scene);
    ~Monkey();

    // Plays `events` events, then returns what happened.
    MonkeySummary run(long long events);

    // One line for the terminal.
    static std::string describe(const MonkeySummary& s, std::uint64_t seed);

private:
    Command next_event();
    Place touchable_or_anywhere(bool prefer_touchable);
    Place anywhere();
    Place on_screen(Vec3 world) const;

    Engine& engine_;
    Player& player_;
    TraceWriter& trace_;
    Random random_;
    std::uint64_t seed_;
    std::string start_;
    std::string loading_;  // the loading screen, watched for a stall
    MonkeySummary summary_;
    std::string first_error_;
    int sink_ = -1;
};

}  // namespace kiln::play
