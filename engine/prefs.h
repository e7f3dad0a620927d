// The persistent integer store: a handful of named integers kept in one small
// file. Each write goes to a temporary file of its own that is flushed and
// renamed over the old one, under an advisory lock, so two running games
// never tear it. A missing file reads as empty; a damaged one reads as empty,
// logs one error line and is moved aside so that it is never overwritten.
// The store touches only a regular file: a folder, device or pipe in its
// place, or a file it cannot read, is reported and left exactly as it is,
// and the run keeps its values in memory.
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
    // Why the file is left alone this run (nothing is saved), if it is.
    const std::optional<std::string>& refused() const { return refused_; }

    // Why `path` cannot serve as a store ("is a folder, not a file", ...), or
    // nothing when it is a regular file or does not exist yet.
    static std::optional<std::string> unusable(const std::string& path);

    // Limits that no real store comes near.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr std::size_t kMaxKeys = 256;
    // Called on every set, for the trace.
    std::function<void(const std::string&, int)> on_set;

private:
    void load();
    void refuse(const std::string& why);
    void remove_stale_temporaries() const;
    std::string path_;
    std::optional<std::string> refused_;
    Log* log_ = nullptr;
    std::map<std::string, int, std::less<>> values_;
};

// The default store location: $XDG_DATA_HOME/kiln/prefs or ~/.local/share/kiln/prefs.
std::string default_prefs_path();

}  // namespace kiln
