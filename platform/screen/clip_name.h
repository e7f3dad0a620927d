// Which sound clip names a backend plays: clip names come from scene files,
// so only plain file names, or a voice line's language folder and a plain
// name ("de/random3"), never another path.
#pragma once

#include <algorithm>
#include <string_view>

namespace kiln::screen {

inline bool plain_clip_part(std::string_view s) {
    if (s.empty() || s.size() > 128 || s.front() == '.') return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ' ';
    });
}

// The clips the backends play are the build's compressed copies of the
// committed sounds: <built assets>/sounds/<clip>.mp3 (cmake/assets.cmake).
inline constexpr std::string_view kClipExtension = ".mp3";

inline bool safe_clip_name(std::string_view s) {
    auto slash = s.find('/');
    if (slash == std::string_view::npos) return plain_clip_part(s);
    return plain_clip_part(s.substr(0, slash)) && plain_clip_part(s.substr(slash + 1));
}

}  // namespace kiln::screen
