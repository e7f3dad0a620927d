/*
 * Gives log items their fixed names, sorts game faults from the rest and hands each written line
 * to the attached sinks. Sinks run inside write itself, in the order they were added, and are
 * taken off by the handle add_sink gave.
 */
#include "engine/log.h"

#include <algorithm>

namespace kiln {

const char* log_item_name(LogItem item) {
    switch (item) {
        case LogItem::Game: return "game";
        case LogItem::MissingObject: return "missing-object";
        case LogItem::MissingPart: return "missing-part";
        case LogItem::UnknownStep: return "unknown-step";
        case LogItem::BadSceneFile: return "bad-scene-file";
        case LogItem::UnknownScene: return "unknown-scene";
        case LogItem::DamagedPrefs: return "damaged-prefs";
        case LogItem::PrefsWrite: return "prefs-write";
        case LogItem::ButtonConfig: return "button-config";
        case LogItem::Audio: return "audio";
        case LogItem::Ads: return "ads";
        case LogItem::PlayRule: return "play-rule";
    }
    // Reached only by a value outside the enum; with no default case above, a compiler can warn
    // when a new item lacks a name.
    return "?";
}

bool is_game_fault(LogItem item) {
    switch (item) {
        case LogItem::MissingObject:
        case LogItem::MissingPart:
        case LogItem::UnknownStep:
        case LogItem::BadSceneFile:
        case LogItem::UnknownScene:
        case LogItem::ButtonConfig:
        case LogItem::PlayRule: return true;
        // A new item counts as no game fault until it is listed above.
        default: return false;
    }
}

int Log::add_sink(Sink sink) {
    sinks_.emplace_back(next_, std::move(sink));
    // Handles count up and are not handed out again after a removal, so an old handle cannot take
    // off a later sink.
    return next_++;
}

void Log::remove_sink(int handle) {
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(),
                                [&](const auto& s) { return s.first == handle; }),
                 sinks_.end());
}

void Log::write(LogLevel level, LogItem item, std::string_view msg) {
    LogLine line{level, item, std::string(msg)};
    for (auto& [h, sink] : sinks_) sink(line);
}

}  // namespace kiln
