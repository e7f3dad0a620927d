// Noticing that files changed, for a designer's live reload: the operating
// system's file notifications (inotify on Linux) behind one small interface,
// and a watcher that compares the files' times now and then for systems that
// have none. Both watch folders rather than files, so an editor that saves by
// writing a new file and renaming it over the old one is seen as a change of
// the old name. Neither blocks: a run asks once a frame.
//
// A save rarely comes alone (an editor writes, renames and touches; a tool
// saves several files), so the changes are gathered into a batch that is
// handed on once the files have been quiet for a moment: a burst of saves
// makes one batch.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kiln::watch {

struct WatchFolder {
    std::string path;
    bool with_subfolders = false;  // also the folders inside it, and ones made later
};

struct WatchTargets {
    std::vector<WatchFolder> folders;
    // Only files whose names end in one of these count (".json", ".svg");
    // hidden files (an editor's swap files) never do.
    std::vector<std::string> suffixes;
};

class FileWatcher {
public:
    virtual ~FileWatcher() = default;
    // Adds the paths (folder + "/" + name) of the files written, made or
    // renamed into place since the last call. Never waits. An empty path
    // means that changes may have been missed (the system's queue ran over).
    virtual void changes(std::vector<std::string>& out) = 0;
    virtual const char* kind() const = 0;  // "inotify" or "polling"
};

// The system's notifications; null with `error` where there are none (or
// none left: the per-user limits).
std::unique_ptr<FileWatcher> make_notify_watcher(const WatchTargets& targets, std::string& error);
// Looks at the files' times, sizes and inodes at most every `interval` seconds.
std::unique_ptr<FileWatcher> make_polling_watcher(const WatchTargets& targets, double interval = 0.25);

// Whether `path`'s file name ends in one of `suffixes` and is not hidden.
bool wanted_name(const std::string& path, const std::vector<std::string>& suffixes);

// Changes gathered until the files have been quiet for `quiet` seconds, or
// at most `longest` seconds after the first, so that a file written over and
// over still shows. Times are seconds on any steady clock.
class ChangeBatch {
public:
    explicit ChangeBatch(double quiet = 0.1, double longest = 0.5) : quiet_(quiet), longest_(longest) {}

    void add(const std::string& path, double now);
    bool empty() const { return paths_.empty(); }
    bool ready(double now) const;
    // The changed paths, each once, in the order first seen; the batch is empty again.
    std::vector<std::string> take();

private:
    double quiet_, longest_;
    double first_ = 0, last_ = 0;
    std::vector<std::string> paths_;
};

}  // namespace kiln::watch
