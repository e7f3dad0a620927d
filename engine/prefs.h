// The persistent integer store: a handful of named integers kept in one small
// file. Each write goes to a temporary file of its own that is flushed and
// renamed over the old one, under an advisory lock, so two running games
// never tear it. A save reads the file again under that lock and writes back
// what it found with only the keys this run changed put over it: two running
// games (or two tabs of the page) never erase each other's choices, and the
// last to save a key wins that key.
// A missing file reads as empty; a damaged one (a NUL byte in it included)
// reads as empty, logs one error line and is moved aside so that it is never
// overwritten. The store touches only a regular file: a folder, device or
// pipe in its place, or a file it cannot read, is reported and left exactly
// as it is, and the run keeps its values in memory.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kiln {

class Log;

// A copy of the store kept outside its file, as the page keeps one in the
// browser's storage: the store brings it into the file before each read and
// hands it each file it writes.
class PrefsCopy {
public:
    virtual ~PrefsCopy() = default;
    // Writes the copy's text to the store's file at `path`, or removes the
    // file when the copy holds none.
    virtual void bring_in(const std::string& path) = 0;
    // Keeps the file just written at `path`; why not, when nothing of it could be kept.
    virtual std::optional<std::string> keep(const std::string& path) = 0;
    // The store's file was damaged and now lies at `aside`.
    virtual void set_aside(const std::string& aside) = 0;
};

class Prefs {
public:
    // An in-memory store that never touches a file.
    Prefs() = default;
    // A store backed by `path` (and `copy`, when there is one, which must
    // outlive the store); reads it now.
    Prefs(std::string path, Log* log, PrefsCopy* copy = nullptr);

    int get_int(std::string_view key, int fallback = 0) const;
    bool has(std::string_view key) const;
    void set_int(std::string_view key, int value);
    // Reads the file again and writes it back with the keys this run set since
    // its last save put over it; the values in memory then are the file's.
    // A no-op in memory. False, with one error line, on failure.
    bool save();

    const std::map<std::string, int, std::less<>>& all() const { return values_; }
    const std::string& path() const { return path_; }
    // Why the file is left alone this run (nothing is saved), if it is.
    const std::optional<std::string>& refused() const { return refused_; }
    // Why the player's choices are not being kept, since the file was refused
    // or the last save failed; nothing once a save succeeds.
    const std::optional<std::string>& not_kept() const { return not_kept_; }

    // Why `path` cannot serve as a store ("is a folder, not a file", ...), or
    // nothing when it is a regular file or does not exist yet.
    static std::optional<std::string> unusable(const std::string& path);

    // Limits that no real store comes near.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr std::size_t kMaxKeys = 256;
    // Called on every set, for the trace.
    std::function<void(const std::string&, int)> on_set;

private:
    using Values = std::map<std::string, int, std::less<>>;
    void load();
    // Reads the file into `out`: false when the file cannot serve (refused);
    // a damaged file is moved aside, reads as empty and sets `damaged`.
    bool read_file(Values& out, bool& damaged);
    void refuse(const std::string& why);
    void remove_stale_temporaries() const;
    std::string path_;
    std::optional<std::string> refused_;
    std::optional<std::string> not_kept_;
    Log* log_ = nullptr;
    PrefsCopy* copy_ = nullptr;
    bool loaded_ = false;  // the first read is done: later ones are a save's
    Values values_;
    std::set<std::string, std::less<>> changed_;  // set since the last save
};

// The default store location: $XDG_DATA_HOME/kiln/prefs or ~/.local/share/kiln/prefs.
std::string default_prefs_path();

}  // namespace kiln
