// The persistent integer store: a handful of named integers kept in one small
// file. Writes go to a temporary file that is flushed and renamed over the
// old one. A missing file reads as empty; a damaged one reads as empty, logs
// one error line and is moved aside so that it is never overwritten.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kiln {

class Log;

class Prefs {
public:
    // An in-memory store that never touches a file.
    Prefs() = default;
    // A store backed by `path`; reads it now.
    Prefs(std::string path, Log* log);

    int get_int(std::string_view key, int fallback = 0) const;
    bool has(std::string_view key) const;
    void set_int(std::string_view key, int value);
    // Writes the file (no-op in memory). False, with one error line, on failure.
    bool save();

    const std::map<std::string, int, std::less<>>& all() const { return values_; }
    const std::string& path() const { return path_; }
    // Called on every set, for the trace.
    std::function<void(const std::string&, int)> on_set;

private:
    void load();
    std::string path_;
    Log* log_ = nullptr;
    std::map<std::string, int, std::less<>> values_;
};

// The default store location: $XDG_DATA_HOME/kiln/prefs or ~/.local/share/kiln/prefs.
std::string default_prefs_path();

}  // namespace kiln
