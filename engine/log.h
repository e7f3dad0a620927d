// The log: information and error lines, sent to every attached sink. Engine
// errors are an enumerated list so that tests can assert which one fired.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kiln {

enum class LogLevel { Info, Error };

// Engine-side problems. Game lines carry LogItem::Game.
enum class LogItem {
    Game,
    MissingObject,      // a step named an object the scene lacks
    MissingPart,        // a step needed a part (sprite, audio source, ...) that an object lacks
    UnknownStep,        // a button's step that no behaviour answered
    BadSceneFile,       // a scene file could not be read
    UnknownScene,       // a load asked for a scene the catalogue lacks
    DamagedPrefs,       // the persistent store could not be read
    PrefsWrite,         // the persistent store could not be written
    ButtonConfig,       // a touch button set up wrongly
    Audio,              // no audio device, or a sound that would not load
    Ads,                // the ad client reported an error
    PlayRule,           // a play rule was broken (headless runs with --rules)
};

const char* log_item_name(LogItem item);

// Error lines that mean the game itself went wrong (a missing object or part,
// a button step nobody answers, a scene that cannot load); the others speak
// of the machine around it (the store, audio, ads).
bool is_game_fault(LogItem item);

struct LogLine {
    LogLevel level;
    LogItem item;
    std::string msg;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;
    // Returns a handle for remove_sink.
    int add_sink(Sink sink);
    void remove_sink(int handle);

    void info(std::string_view msg) { write(LogLevel::Info, LogItem::Game, msg); }
    void error(LogItem item, std::string_view msg) { write(LogLevel::Error, item, msg); }
    void write(LogLevel level, LogItem item, std::string_view msg);

private:
    std::vector<std::pair<int, Sink>> sinks_;
    int next_ = 1;
};

}  // namespace kiln
