/*
 * Runs an outside program, rsvg-convert, to turn one SVG into a PNG, and puts a rebuilt sprite's
 * details into the running catalogue. The converter writes to a temporary file that takes the
 * PNG's place only after an exit status of 0, so a failed conversion leaves the old picture as it
 * was. convert_svg blocks its caller while the child runs and hands back the child's complaint in
 * one line; update_sprite touches the catalogue alone.
 */
#include "platform/watch/sprite_build.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

namespace kiln::watch {

namespace fs = std::filesystem;

namespace {

// Found on the PATH, as the build finds it.
constexpr const char* kConverter = "rsvg-convert";

// A relative path that starts with "-" would be read as an option.
std::string as_argument(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

// Trims the end, cuts to 400 bytes plus three dots, and joins the lines with spaces so that the
// error stays on one log line.
std::string first_lines(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    if (s.size() > 400) s = s.substr(0, 400) + "...";
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

}  // namespace

bool convert_svg(const std::string& svg, const std::string& png, std::string& error) {
#if defined(__EMSCRIPTEN__)
    (void)png;
    error = svg + ": sprites cannot be rebuilt here";
    return false;
#else
    std::error_code ec;
    fs::create_directories(fs::path(png).parent_path(), ec);
    const std::string tmp = png + ".tmp";
    const std::string tool = kConverter;
    std::vector<std::string> args{tool, "--format=png", "--output", as_argument(tmp), as_argument(svg)};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not grow or go away before the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // What the converter says on its error output comes back through a pipe.
    int pipe_fd[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child, which holds just the copy
    // made on its stderr. Together with closing our write end after the spawn, this lets read see
    // the end when the child finishes.
    if (::pipe2(pipe_fd, O_CLOEXEC) != 0) {
        error = svg + ": cannot run " + tool + ": " + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 2);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fd[1]);
    if (rc != 0) {
        ::close(pipe_fd[0]);
        error = svg + ": cannot run " + tool + ": " + std::strerror(rc);
        return false;
    }

    std::string said;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool timed_out = false;
    for (;;) {
        // The time left is worked out anew on each pass, so output does not restart the limit:
        // after 15 seconds of chatter, poll waits 5 more at most.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{pipe_fd[0], POLLIN, 0};
        int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            timed_out = n == 0;
            break;
        }
        char buf[1024];
        ssize_t got = ::read(pipe_fd[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the converter closed it: it has ended
        // Past 4096 bytes the output is still read but dropped; a full pipe would block the
        // converter.
        if (said.size() < 4096) said.append(buf, static_cast<std::size_t>(got));
    }
    ::close(pipe_fd[0]);
    // Killed before the wait, which could otherwise last as long as a hung converter does.
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fs::remove(tmp, ec);
        error = svg + ": " + tool + " could not convert it";
        if (timed_out) error += " (no answer after 20 s)";
        else if (!said.empty()) error += ": " + first_lines(said);
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) error += " (is it installed?)";
        return false;
    }
    fs::rename(tmp, png, ec);
    if (ec) {
        fs::remove(tmp, ec);
        error = png + ": cannot write the picture: " + ec.message();
        return false;
    }
    return true;
#endif
}

void update_sprite(SpriteCatalog& catalog, const std::string& collection, const SpriteInfo& info) {
    const SpriteCollection* known = catalog.collection(collection);
    // A known collection passes its own scale back in; a new one starts at 100 pixels per unit.
    SpriteCollection& col = catalog.add_collection(collection, known ? known->pixels_per_unit : 100);
    for (SpriteInfo& s : col.sprites)
        if (s.name == info.name) {
            s = info;
            return;
        }
    col.sprites.push_back(info);
}

}  // namespace kiln::watch
