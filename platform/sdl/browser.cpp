/*
 * Hands a link to the system's browser in one of two ways, chosen at compile time. On Unix other
 * than Apple's, `open` spawns the opener and records its pid, and `finished_failures` later
 * collects the exit status. That call must be made regularly, or ended openers stay as zombies and
 * still count in `running()`. Elsewhere SDL does the job and no process is tracked.
 */
#include "platform/sdl/browser.h"

#include <SDL.h>

#if defined(__unix__) && !defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;
#define KILN_SPAWN_OPENER 1
#endif

namespace kiln::sdl {

Browser::Browser(std::vector<std::string> command) : command_(std::move(command)) {}

std::vector<std::string> Browser::default_command() { return {"xdg-open"}; }

#if KILN_SPAWN_OPENER

bool Browser::open(const std::string& url, std::string& error) {
    if (command_.empty()) {
        error = "no program to open links with";
        return false;
    }
    std::vector<std::string> args = command_;
    args.push_back(url);
    std::vector<char*> argv;
    // The pointers lead into `args`, so they are taken only after the link is added: growing the
    // vector would move the strings. The list must end in a null.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attr);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // A spawned program inherits blocked and ignored signals. The empty mask and the default
    // actions undo whatever the game has set for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 means a new group numbered after the child's own pid.
    posix_spawnattr_setpgroup(&attr, 0);
    // Without these flags the group, mask and defaults set above would have no effect.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno, hence strerror(rc) below.
    int rc = posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
        error = command_[0] + " could not be started: " + std::strerror(rc);
        return false;
    }
    running_.push_back({pid, url});
    return true;
}

std::vector<Browser::Failure> Browser::finished_failures() {
    std::vector<Failure> failures;
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        // With WNOHANG, 0 means still running, the pid means ended and now reaped, and -1 means
        // there is no such child to wait for.
        pid_t r = waitpid(it->pid, &status, WNOHANG);
        if (r == 0) {
            ++it;
            continue;
        }
        if (r < 0)
            failures.push_back({it->url, command_[0] + " was lost: " + std::strerror(errno)});
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            failures.push_back({it->url, command_[0] + " ended with status " +
                                             std::to_string(WEXITSTATUS(status)) + " (no browser started)"});
        else if (WIFSIGNALED(status))
            failures.push_back({it->url, command_[0] + " was stopped by signal " + std::to_string(WTERMSIG(status))});
        // An opener that exited with status 0 also leaves the list here, without a report.
        it = running_.erase(it);
    }
    return failures;
}

#else

// Elsewhere SDL asks the system, which starts the browser without a terminal.
bool Browser::open(const std::string& url, std::string& error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

std::vector<Browser::Failure> Browser::finished_failures() { return {}; }

#endif

}  // namespace kiln::sdl
