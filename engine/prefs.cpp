// File format, one value a line after a header:
//   kiln-prefs 1
//   ConsentSet=1
#include "engine/prefs.h"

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
#include <unistd.h>

#include "engine/log.h"

namespace kiln {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kHeader = "kiln-prefs 1";

bool valid_key(std::string_view k) {
    if (k.empty() || k.size() > 128) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

bool parse_int(std::string_view s, int& out) {
    // The whole text must be the number: no spaces, no trailing bytes.
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return !s.empty() && ec == std::errc() && p == end;
}
}  // namespace

Prefs::Prefs(std::string path, Log* log) : path_(std::move(path)), log_(log) { load(); }

void Prefs::load() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;  // a first run: empty
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();

    std::map<std::string, int, std::less<>> read;
    std::string problem;
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (problem.empty() && std::getline(lines, line)) {
        ++n;
        if (n == 1) {
            if (line != kHeader) problem = "line 1: expected \"kiln-prefs 1\"";
            continue;
        }
        if (line.empty()) continue;
        auto eq = line.find('=');
        int v = 0;
        if (eq == std::string::npos || !valid_key(std::string_view(line).substr(0, eq)) ||
            !parse_int(std::string_view(line).substr(eq + 1), v))
            problem = "line " + std::to_string(n) + ": expected key=integer";
        else
            read[line.substr(0, eq)] = v;
    }
    if (n == 0) problem = "the file is empty";
    if (problem.empty()) {
        values_ = std::move(read);
        return;
    }
    // Keep the damaged file for inspection; the next save writes a fresh one.
    std::string aside = path_ + ".damaged";
    for (int i = 1; fs::exists(aside, ec); ++i) aside = path_ + ".damaged." + std::to_string(i);
    fs::rename(path_, aside, ec);
    if (log_)
        log_->error(LogItem::DamagedPrefs, "prefs file " + path_ + " is damaged (" + problem +
                                               "); starting empty, old file kept as " + aside);
}

int Prefs::get_int(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Prefs::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::set_int(std::string_view key, int value) {
    if (!valid_key(key)) {
        if (log_) log_->error(LogItem::PrefsWrite, "prefs key \"" + std::string(key) + "\" is not a plain name");
        return;
    }
    values_[std::string(key)] = value;
    if (on_set) on_set(std::string(key), value);
}

bool Prefs::save() {
    if (path_.empty()) return true;
    std::error_code ec;
    fs::path p(path_);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::string tmp = path_ + ".tmp";
    std::string body(kHeader);
    body += '\n';
    for (auto& [k, v] : values_) body += k + "=" + std::to_string(v) + "\n";

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = fd >= 0;
    std::size_t done = 0;
    while (ok && done < body.size()) {
        ssize_t w = ::write(fd, body.data() + done, body.size() - done);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) done += static_cast<std::size_t>(w);
    }
    if (ok) ok = ::fsync(fd) == 0;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok) ok = std::rename(tmp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        std::string why = std::strerror(errno);
        ::unlink(tmp.c_str());
        if (log_) log_->error(LogItem::PrefsWrite, "could not write prefs file " + path_ + ": " + why);
    }
    return ok;
}

std::string default_prefs_path() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/kiln/prefs";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/kiln/prefs";
    return "kiln-prefs";
}

}  // namespace kiln
