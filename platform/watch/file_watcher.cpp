// The two watchers and the batch. The inotify watcher reads its queue without
// waiting (the descriptor is non-blocking), the polling one looks at the
// files only every so often: a run that asks once a frame spends a system
// call or two on it.
#include "platform/watch/file_watcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/inotify.h>
#include <unistd.h>
// Gates both NotifyWatcher and the body of make_notify_watcher(); where it is not defined, that
// function sets an error and returns null.
#define KILN_HAS_INOTIFY 1
#endif

namespace kiln::watch {

namespace fs = std::filesystem;

namespace {

// Folders inside folders are followed this deep, and never through links.
constexpr int kMaxDepth = 8;

// "a" and "a/" joined with "b" both give "a/b". One spelling matters because the polling map and
// ChangeBatch compare paths as plain text.
std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Every folder under `root` (not `root` itself), down to kMaxDepth.
void subfolders(const std::string& root, int depth, std::vector<std::string>& out) {
    // The root is listed at depth 0 and the last listing happens at depth 7, so folders up to
    // eight levels below the root are found.
    if (depth >= kMaxDepth) return;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        // Links are tested first because is_directory() follows them. The separate e2 keeps a
        // failed query on one entry from ending the loop through ec.
        if (it->is_symlink(e2) || !it->is_directory(e2)) continue;
        std::string p = join(root, it->path().filename().string());
        out.push_back(p);
        subfolders(p, depth + 1, out);
    }
}

// The wanted files directly in `folder`.
void files_in(const std::string& folder, const std::vector<std::string>& suffixes, std::vector<std::string>& out) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        // This test follows links, so a link to a file counts as a file, unlike a link to a folder
        // above.
        if (!it->is_regular_file(e2)) continue;
        std::string p = join(folder, it->path().filename().string());
        if (wanted_name(p, suffixes)) out.push_back(p);
    }
}

double steady_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// --- Polling ----------------------------------------------------------------

class PollingWatcher : public FileWatcher {
public:
    // The first scan only fills seen_ and its list is dropped; otherwise the first call of
    // changes() would report every file already there.
    PollingWatcher(const WatchTargets& targets, double interval) : targets_(targets), interval_(interval) {
        std::vector<std::string> ignored;
        scan(ignored);
        last_scan_ = steady_now();
    }

    void changes(std::vector<std::string>& out) override {
        double now = steady_now();
        if (now - last_scan_ < interval_) return;
        last_scan_ = now;
        scan(out);
    }
    const char* kind() const override { return "polling"; }

private:
    // A difference in any field counts, not just a later time, so a file replaced by an older copy
    // is noticed too.
    struct Seen {
        long long mtime_ns = 0;
        long long size = 0;
        unsigned long long inode = 0;
        bool operator==(const Seen&) const = default;
    };

    // Builds a new map of all wanted files and compares it with the last one. New and differing
    // paths are reported, in path order and once each; a deleted file just drops out and is
    // reported if it comes back.
    void scan(std::vector<std::string>& out) {
        std::map<std::string, Seen> now;
        for (const WatchFolder& f : targets_.folders) {
            std::vector<std::string> folders{f.path};
            if (f.with_subfolders) subfolders(f.path, 0, folders);
            std::vector<std::string> files;
            for (const std::string& d : folders) files_in(d, targets_.suffixes, files);
            for (const std::string& p : files) {
                struct stat st{};
                // A file can vanish between the listing and this call; it then counts as absent.
                if (::stat(p.c_str(), &st) != 0) continue;
                now[p] = Seen{static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                              static_cast<long long>(st.st_size), static_cast<unsigned long long>(st.st_ino)};
            }
        }
        for (const auto& [path, seen] : now) {
            auto it = seen_.find(path);
            if (it == seen_.end() || !(it->second == seen)) out.push_back(path);
        }
        seen_ = std::move(now);
    }

    WatchTargets targets_;
    double interval_;
    double last_scan_ = 0;
    std::map<std::string, Seen> seen_;
};

// --- inotify ----------------------------------------------------------------

#ifdef KILN_HAS_INOTIFY

class NotifyWatcher : public FileWatcher {
public:
    // Takes over `fd`, which the destructor closes. Copying is deleted because two owners would
    // close the same descriptor twice.
    NotifyWatcher(int fd, const WatchTargets& targets) : fd_(fd), targets_(targets) {}
    ~NotifyWatcher() override { ::close(fd_); }
    NotifyWatcher(const NotifyWatcher&) = delete;
    NotifyWatcher& operator=(const NotifyWatcher&) = delete;

    // Watches `folder` (and, when asked, what is inside it). False when the
    // folder itself cannot be watched.
    bool add(const std::string& folder, bool with_subfolders, std::string& error) {
        // Only the folder itself decides the result; a subfolder that cannot be watched is left
        // out without a word.
        if (!add_one(folder, with_subfolders, error)) return false;
        if (with_subfolders) {
            std::vector<std::string> inside;
            subfolders(folder, 0, inside);
            std::string ignored;
            for (const std::string& d : inside) add_one(d, true, ignored);
        }
        return true;
    }

    void changes(std::vector<std::string>& out) override {
        // Large enough for many events at once; aligned as the kernel writes them.
        alignas(inotify_event) char buf[16384];
        // Reads until the queue is empty. A read returns whole events only, so no record is split
        // between two buffers.
        for (;;) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return;  // EAGAIN: nothing more now
            for (char* p = buf; p < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(p);
                // Moves on before any `continue` below, so that no branch can stay on the same
                // record. `len` counts the name with its padding zeros.
                p += sizeof(inotify_event) + ev->len;
                // Must come before the lookup: an overflow event belongs to no folder (its wd is
                // -1) and would be skipped there.
                if (ev->mask & IN_Q_OVERFLOW) {
                    out.emplace_back();
                    continue;
                }
                auto it = folders_.find(ev->wd);
                // Events without a name concern the watched folder itself, not a file in it.
                if (it == folders_.end() || ev->len == 0) continue;
                std::string path = join(it->second.path, ev->name);
                if (ev->mask & IN_ISDIR) {
                    // A folder made inside a watched one (a new sprite collection):
                    // watch it too, and count the files already in it.
                    if (it->second.with_subfolders && (ev->mask & (IN_CREATE | IN_MOVED_TO))) {
                        std::string ignored;
                        // The watch is set before the files are listed, so a file written in
                        // between is not lost. It may be reported twice, which ChangeBatch::add()
                        // evens out. The insertion can invalidate `it`, so only the copied `path`
                        // is used from here on.
                        add(path, true, ignored);
                        std::vector<std::string> inside{path};
                        subfolders(path, 0, inside);
                        for (const std::string& d : inside) files_in(d, targets_.suffixes, out);
                    }
                    continue;
                }
                if (wanted_name(path, targets_.suffixes)) out.push_back(path);
            }
        }
    }
    const char* kind() const override { return "inotify"; }

private:
    struct Folder {
        std::string path;
        bool with_subfolders;
    };

    bool add_one(const std::string& folder, bool with_subfolders, std::string& error) {
        // Written and closed, renamed into place, made, or touched.
        constexpr std::uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_ONLYDIR;
        int wd = inotify_add_watch(fd_, folder.c_str(), mask);
        if (wd < 0) {
            error = folder + ": cannot watch: " + std::strerror(errno);
            return false;
        }
        // The kernel gives the same descriptor for a folder already watched, so adding it again
        // replaces the entry.
        folders_[wd] = Folder{folder, with_subfolders};
        return true;
    }

    int fd_;
    WatchTargets targets_;
    // Keyed by watch descriptor: an event carries only that and a bare name, and the folder's path
    // comes from here.
    std::unordered_map<int, Folder> folders_;
};

#endif

}  // namespace

// For "scenes/room.json" and ".json" the name is "room.json", and its last five of nine characters
// are compared. Case matters, and a name must be longer than the suffix.
bool wanted_name(const std::string& path, const std::vector<std::string>& suffixes) {
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (name.empty() || name.front() == '.') return false;
    return std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& s) {
        return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    });
}

std::unique_ptr<FileWatcher> make_notify_watcher(const WatchTargets& targets, std::string& error) {
#ifdef KILN_HAS_INOTIFY
    // Without IN_NONBLOCK the read loop in changes() would hang on an empty queue. IN_CLOEXEC
    // keeps the descriptor out of programs started later.
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        error = std::string("inotify: ") + std::strerror(errno);
        return nullptr;
    }
    // The watcher owns the descriptor from here, so the early return below closes it too.
    auto w = std::make_unique<NotifyWatcher>(fd, targets);
    for (const WatchFolder& f : targets.folders)
        if (!w->add(f.path, f.with_subfolders, error)) return nullptr;
    return w;
#else
    (void)targets;
    error = "this system has no file notifications";
    return nullptr;
#endif
}

std::unique_ptr<FileWatcher> make_polling_watcher(const WatchTargets& targets, double interval) {
    return std::make_unique<PollingWatcher>(targets, interval);
}

// --- The batch ----------------------------------------------------------------

void ChangeBatch::add(const std::string& path, double now) {
    // A path already in the batch still moves last_, so repeated saves prolong the wait.
    if (paths_.empty()) first_ = now;
    last_ = now;
    if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) paths_.push_back(path);
}

// With quiet 0.1 and longest 0.5, changes at 0 and 0.05 are ready at 0.15; a file written every
// 0.05 seconds is ready at 0.5.
bool ChangeBatch::ready(double now) const {
    return !paths_.empty() && (now - last_ >= quiet_ || now - first_ >= longest_);
}

// The swap leaves paths_ empty, which makes the next add() start a new first_.
std::vector<std::string> ChangeBatch::take() {
    std::vector<std::string> out;
    out.swap(paths_);
    return out;
}

}  // namespace kiln::watch
