// Input scripts for the script player: one command per line, `#` starts a
// comment. The whole script is read and checked before the run starts, so a
// bad line never leaves a half-played run behind.
//
//   wait T                      until step NAME [T]     until scene NAME [T]
//   until log TEXT [T]          press (X Y | @OBJ)      move (X Y | @OBJ) [T]
//   release                     drag @OBJ (X Y | @TARGET) [T]
//   tap (X Y | @OBJ)            key NAME [T]            ad close
//   network on|off              spawn NAME [X Y Z]      dump LABEL
//   tween OBJ KIND [x=V] [y=V] [z=V] [space=world|local] [time=T | speed=S]
//         [delay=D] [ease=NAME] [loop=none|loop|pingPong] [then=STEP] [to=OBJ]
//   stop OBJ    pause OBJ    resume OBJ
//
// `key` names a key as SDL names it, in lower case (return, space, tab, left,
// right, up, down, escape), `shift+tab` with shift held, or `back`, the
// device's back key. Escape is the back key too, as in the window.
//
// A word may be written in double quotes to hold spaces or `#` ("Main Camera",
// @"Main Camera", until log "Ads Play"); inside quotes \" and \\ stand for
// themselves.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/tween.h"
#include "platform/data/options.h"

namespace kiln::play {

// A place on the screen as a script names it: world x y, or an object's position.
struct Place {
    std::string object;  // empty: the world point (x, y)
    float x = 0, y = 0;
};

enum class Op {
    Wait, UntilStep, UntilScene, UntilLog,
    Press, Move, Release, Drag, Tap, KeyBack, Key,
    AdClose, Network, Spawn, Tween, Stop, Pause, Resume, Dump,
};

struct Command {
    Op op = Op::Wait;
    int line = 0;
    std::optional<double> seconds;  // wait, until, move, drag, key
    std::string text;               // step, scene or log text; object; dump label; spawn name
    Place at, to;                   // press/move/tap/drag start: at; drag end: to
    bool on = false;                // network
    Key key = Key::Return;          // key (not back)
    bool shift = false;             // key: with shift held
    std::optional<Vec3> spawn_at;
    TweenRequest tween;
    std::string receiver;           // tween: to=OBJ; empty: the tweened object
};

struct Script {
    std::string file;  // as the messages name it
    std::vector<Command> commands;
};

// The largest script file: real scripts are a few kilobytes.
inline constexpr std::size_t kMaxScriptBytes = 1u << 20;

// Parses script text. On a bad line returns false with `error` as "FILE:LINE: what".
bool parse_script(std::string_view text, const std::string& file, Script& out, std::string& error);

// Frames that `seconds` of game time take at `fps`, rounded to the nearest frame.
long long frames_for(double seconds, int fps);

}  // namespace kiln::play
