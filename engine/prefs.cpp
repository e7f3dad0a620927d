// File format, one value a line after a header:
//   kiln-prefs 1
//   ConsentSet=1
#include "engine/prefs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/log.h"

namespace kiln {

namespace fs = std::filesystem;

namespace {
// The first line must equal this text exactly, once a byte-order mark and a trailing carriage
// return are gone; any other first line counts as damage.
constexpr std::string_view kHeader = "kiln-prefs 1";

// A key is 1 to 128 letters, digits, `_`, `-` or `.`. Leaving out `=` and line ends is what lets a
// saved line be split again at its first `=`.
bool valid_key(std::string_view k) {
    if (k.empty() || k.size() > 128) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// from_chars takes a minus sign but no plus, and reports a number that does not fit an int: "-5"
// passes, while "+5", "5x" and "2147483648" fail.
bool parse_int(std::string_view s, int& out) {
    // The whole text must be the number: no spaces, no trailing bytes.
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return !s.empty() && ec == std::errc() && p == end;
}
}  // namespace

Prefs::Prefs(std::string path, Log* log, PrefsCopy* copy) : path_(std::move(path)), log_(log), copy_(copy) { load(); }

// stat follows links, so a link to a regular file will do. The answers are sentence tails, which
// refuse() puts after the path.
std::optional<std::string> Prefs::unusable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;  // a first run
        return "cannot be read: " + std::string(std::strerror(errno));
    }
    if (S_ISREG(st.st_mode)) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "is a pipe, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
    return "is not a regular file";
}

// Nothing clears refused_ again, so after one refusal every later save() returns false before it
// touches the disk.
void Prefs::refuse(const std::string& why) {
    refused_ = why;
    not_kept_ = "the store " + why;
    if (log_)
        log_->error(LogItem::DamagedPrefs, "prefs file " + path_ + " " + why +
                                               "; it is left as it is, and nothing will be saved this run");
}

// The copy is brought in first, since it may replace or remove the file about to be read. After a
// refusal values_ stays empty and the store works from memory. loaded_ is set last because
// read_file() words its damage message by it.
void Prefs::load() {
    if (copy_) copy_->bring_in(path_);
    Values read;
    bool damaged = false;
    if (read_file(read, damaged)) values_ = std::move(read);
    loaded_ = true;
}

// False comes only after refuse(), so a caller may then read refused_. A missing or damaged file
// gives true with `out` empty, and `out` is filled only once every line has passed: one bad line
// discards the good ones too.
bool Prefs::read_file(Values& out, bool& damaged) {
    out.clear();
    damaged = false;
    if (auto why = unusable(path_)) {
        refuse(*why);
        return false;
    }
    // Opened without blocking, and checked again once open, so that nothing
    // but a regular file (no pipe or device swapped in meanwhile) is read.
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // The file can vanish between the check above and the open.
        if (errno == ENOENT || errno == ENOTDIR) return true;  // a first run: empty
        refuse("cannot be read: " + std::string(std::strerror(errno)));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse("is not a regular file");
        return false;
    }
    std::string text;
    // Two kinds of failure part here: a read error refuses the store and leaves the file in place,
    // while anything noted in `problem` is damage and gets the file moved aside.
    std::string problem;
    if (st.st_size > static_cast<off_t>(kMaxFileBytes)) {
        problem = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else {
        char buf[4096];
        for (;;) {
            ssize_t r = ::read(fd, buf, sizeof buf);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                // Copied before the close, which may change errno.
                std::string why = std::strerror(errno);
                ::close(fd);
                refuse("cannot be read: " + why);
                return false;
            }
            if (r == 0) break;
            text.append(buf, static_cast<std::size_t>(r));
            // The file can grow after fstat, so the limit is also held against the bytes really
            // read; `text` passes it by at most one buffer.
            if (text.size() > kMaxFileBytes) {
                problem = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
                break;
            }
        }
    }
    ::close(fd);

    Values read;
    // A NUL byte is damage like any other: no editor writes one, and a crash
    // mid-write can leave a block of them.
    if (problem.empty())
        if (auto nul = text.find('\0'); nul != std::string::npos)
            problem = "a NUL byte at line " +
                      std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
    // A byte-order mark and CRLF line ends come from editors, not from damage.
    if (problem.empty() && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (problem.empty() && std::getline(lines, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n == 1) {
            if (line != kHeader) problem = "line 1: expected \"kiln-prefs 1\"";
            continue;
        }
        // Blank lines are skipped but counted, so that a reported line number matches what an
        // editor shows.
        if (line.empty()) continue;
        // "ConsentSet=1" splits at index 10 into the key and "1". A second `=` lands in the value
        // and fails there as no integer. A repeated key is accepted, even at the key limit, and
        // its last line wins.
        auto eq = line.find('=');
        int v = 0;
        if (eq == std::string::npos || !valid_key(std::string_view(line).substr(0, eq)) ||
            !parse_int(std::string_view(line).substr(eq + 1), v))
            problem = "line " + std::to_string(n) + ": expected key=integer";
        else if (read.size() >= kMaxKeys && !read.contains(line.substr(0, eq)))
            problem = "line " + std::to_string(n) + ": more than " + std::to_string(kMaxKeys) + " keys";
        else
            read[line.substr(0, eq)] = v;
    }
    // An existing file of no bytes is damage, unlike a missing one: getline fails at once and n
    // stays 0.
    if (problem.empty() && n == 0) problem = "the file is empty";
    if (problem.empty()) {
        out = std::move(read);
        return true;
    }
    // Keep the damaged file for inspection; the next save writes a fresh one.
    std::error_code ec;
    std::string aside = path_ + ".damaged";
    // Takes the first unused name: ".damaged", then ".damaged.1", ".damaged.2". The link test
    // catches a dangling link, which exists() reports as absent and the rename would replace.
    for (int i = 1; fs::exists(aside, ec) || fs::is_symlink(aside, ec); ++i)
        aside = path_ + ".damaged." + std::to_string(i);
    // If the damaged file cannot be moved, the store is refused, or the next save would overwrite
    // it.
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
        refuse("is damaged (" + problem + ") and could not be moved aside (" + std::strerror(errno) + ")");
        return false;
    }
    damaged = true;
    if (log_)
        log_->error(LogItem::DamagedPrefs, "prefs file " + path_ + " is damaged (" + problem + "); " +
                                               (loaded_ ? "writing what this run holds" : "starting empty") +
                                               ", old file kept as " + aside);
    if (copy_) copy_->set_aside(aside);
    return true;
}

// Answers from memory: what another running game saved shows here only after save() has merged it
// in.
int Prefs::get_int(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Prefs::has(std::string_view key) const { return values_.find(key) != values_.end(); }

// Changes memory and marks the key for save(). Setting a key to the value it already has marks it
// too, so this run's choice then goes over another game's.
void Prefs::set_int(std::string_view key, int value) {
    if (!valid_key(key)) {
        if (log_) log_->error(LogItem::PrefsWrite, "prefs key \"" + std::string(key) + "\" is not a plain name");
        return;
    }
    if (values_.size() >= kMaxKeys && !values_.contains(key)) {
        if (log_) log_->error(LogItem::PrefsWrite, "prefs key \"" + std::string(key) + "\" not kept: the store holds " +
                                                       std::to_string(kMaxKeys) + " keys already");
        return;
    }
    values_[std::string(key)] = value;
    changed_.insert(std::string(key));
    // Called last, so a callback that reads the store finds the new value.
    if (on_set) on_set(std::string(key), value);
}

// Each step runs only while `ok` holds, and a failure falls through to the cleanup instead of
// returning, so the temporary file and the lock are let go on every path. changed_ is cleared only
// on success, which lets a later save try again.
bool Prefs::save() {
    if (path_.empty()) {
        changed_.clear();
        return true;
    }
    if (refused_) {
        if (log_) log_->error(LogItem::PrefsWrite, "prefs not saved: " + path_ + " " + *refused_);
        return false;
    }
    std::error_code ec;
    fs::path p(path_);
    // An error here is not looked at: without the folder, opening the lock file fails and gives
    // the reason.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);

    std::string why;
    // Keeps the first reason only, and must follow the failing call directly while errno is still
    // its own.
    auto fail = [&](const std::string& what) {
        if (why.empty()) why = what + ": " + std::strerror(errno);
        return false;
    };
    // Another running game may share the store: one writer at a time, each
    // with a temporary file of its own, so a reader sees the old store or the
    // new one and never a mix.
    int lock = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // The lock sits on a file of its own because the rename puts a new file under the store's
    // name; a lock on the store itself would stay with the old one.
    bool ok = lock >= 0 || fail("cannot open the lock file");
    while (ok && ::flock(lock, LOCK_EX) != 0)
        if (errno != EINTR) ok = fail("cannot lock");
    // Only the lock holder writes, so any temporary file still here is what a
    // writer killed mid-write left behind.
    if (ok) remove_stale_temporaries();
    // What another running game saved meanwhile stays; this run's own changes
    // go over it.
    Values merged;
    bool damaged = false;
    if (ok && copy_) copy_->bring_in(path_);
    if (ok && !read_file(merged, damaged)) {
        ok = false;
        why = *refused_;
    }
    if (damaged) merged = values_;  // damaged meanwhile: what this run read and set is the best left
    // If the file held A=1 and B=2 at the start, this run set B=3 and another game saved A=5, the
    // result is A=5 and B=3.
    for (const auto& k : changed_) {
        if (!ok) break;
        // Two runs can each be within the limit and pass it together, so it is checked again on
        // the merged keys.
        if (merged.size() >= kMaxKeys && !merged.contains(k)) {
            if (log_) log_->error(LogItem::PrefsWrite, "prefs key \"" + k + "\" not kept: the store holds " +
                                                           std::to_string(kMaxKeys) + " keys already");
            continue;
        }
        merged[k] = values_.at(k);
    }
    // At most 13 header bytes and 256 lines of 141 bytes (key 128, `=`, an 11-character number,
    // line end), 36109 in all: under kMaxFileBytes, so the next read accepts the size.
    std::string body(kHeader);
    body += '\n';
    for (auto& [k, v] : merged) body += k + "=" + std::to_string(v) + "\n";
    // Made beside the store, as a rename works only within one file system. mkstemp writes the
    // name it chose over the X's.
    std::string tmp = path_ + ".tmp.XXXXXX";
    int fd = ok ? ::mkstemp(tmp.data()) : -1;
    if (ok && fd < 0) ok = fail("cannot create a temporary file");
    // mkstemp gives access to the owner alone.
    if (ok && ::fchmod(fd, 0644) != 0) ok = fail("cannot set the temporary file's mode");
    std::size_t done = 0;
    // A write may take only part of the bytes, so `done` marks where the next one starts.
    while (ok && done < body.size()) {
        ssize_t w = ::write(fd, body.data() + done, body.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ok = fail("cannot write");
        else done += static_cast<std::size_t>(w);
    }
    // Flushed before the rename, or a crash could leave the store's name on a file whose contents
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) ok = fail("cannot flush");
    if (fd >= 0 && ::close(fd) != 0 && ok) ok = fail("cannot close");
    if (ok && std::rename(tmp.c_str(), path_.c_str()) != 0) ok = fail("cannot replace the old file");
    if (!ok && fd >= 0) ::unlink(tmp.c_str());
    if (ok) {
        // The rename itself is made durable through the folder.
        int dir = ::open(p.has_parent_path() ? p.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    if (lock >= 0) ::close(lock);  // releases the lock
    if (!ok) {
        if (log_) log_->error(LogItem::PrefsWrite, "could not write prefs file " + path_ + ": " + why);
        not_kept_ = why;
        return false;
    }
    values_ = std::move(merged);
    if (copy_) {
        if (auto lost = copy_->keep(path_)) {
            // This run's changes stay marked, so that a later save tries them again.
            if (log_) log_->error(LogItem::PrefsWrite, "prefs not kept: " + *lost);
            not_kept_ = *lost;
            return false;
        }
    }
    changed_.clear();
    not_kept_.reset();
    return true;
}

// Call only with the lock held, or it could delete a file another game is still writing. For a
// store named "prefs" it matches "prefs.tmp" and "prefs.tmp.a1B2c3" but not "prefs.tmpl". Errors
// are ignored.
void Prefs::remove_stale_temporaries() const {
    std::error_code ec;
    fs::path p(path_);
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string prefix = p.filename().string() + ".tmp";
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && (name.size() == prefix.size() || name[prefix.size()] == '.') &&
            it->is_regular_file(ec))
            fs::remove(it->path(), ec);
    }
}

// A variable set to nothing counts as unset. With neither one, the store lies in the working
// folder.
std::string default_prefs_path() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/kiln/prefs";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/kiln/prefs";
    return "kiln-prefs";
}

}  // namespace kiln
